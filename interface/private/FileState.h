#pragma once

#include <random>
#include <string>

#include "interface/File.h"

// The interface-file module's state and its path rules.
namespace File {

struct ModuleState {
  std::string tempdir;        // the module's own temporary directory
  bool Initialising = false;  // on while InitInterfaceFiles runs
  std::string LastFileName;   // memory of ResolveFilePath
  std::string LastFilePath;
  std::mt19937 random;          // swap file names; seeded from the time of day
  std::string LastSourcedText;  // the last text PrefixSource composed
  SourceSetting LastSplit;      // the last record SplitSource returned
};

// The one instance for the program; tests reset it by assigning {}.
ModuleState& State();

}  // namespace File
