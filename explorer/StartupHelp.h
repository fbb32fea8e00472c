#pragma once

#include <exception>
#include <string>

namespace explorer {

// What the user reads when the start-up fails: the failure and, where a
// folder that the start-up writes into is missing (the folder that
// "Temporary path" in C:\FileLoc names, the program folder), which one it is
// and how to mend it, with the commands to type.
std::string StartupFailureText(const std::exception& failure);

}  // namespace explorer
