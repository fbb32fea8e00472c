#pragma once

#include <string>
#include <vector>

#include "tests/RunProgram.h"
#include "tests/World.h"

// A fresh world in which the tests run the nuvik binary itself.
class Nuvik : public World {
 protected:
  ProgramResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return RunProgram(NUVIK_BINARY, arguments, input);
  }
};
