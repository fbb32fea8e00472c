#pragma once

#include <string>

namespace platform {

// The folder that holds the program, in Windows form without a trailing "\":
// NUVIK_PROGRAM_DIR when set (a Windows path, or a host path); else the folder
// of the running executable when the user may write there; else
// C:\NUVIK\<program name>, created on first use with a link to the executable.
std::string ProgramDirectory();

// The executable's file name without its extension.
std::string ProgramName();

// An environment variable as the system reads it: a value that begins with
// "/" is a host path and is given in Windows form. Unset reads as "".
std::string EnvironmentValue(const std::string& name);

}  // namespace platform
