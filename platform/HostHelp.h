#pragma once

#include <string>

// What the tools' help tells of the host they run on, each host its own.
namespace platform {

// How a program that StartProgram starts learns its window style.
std::string WindowStyleHandOverHelp();

// Where drives and the program directory are, and which arguments are
// host paths.
std::string DrivesHelp();

}  // namespace platform
