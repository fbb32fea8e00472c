#pragma once

#include <string>

// The STATUS client's state.
namespace STATUS {

struct ModuleState {
  std::string StatusDatabank;  // the path of the STATUS databank
};

ModuleState& State();

}  // namespace STATUS
