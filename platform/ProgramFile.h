#pragma once

#include <string>

// What the environment of both hosts shares (Environment.cpp on Linux,
// WinEnvironment.cpp on Windows): the program's file and the folders named
// after it.
namespace platform {

// The host path of the running executable; "" where the host does not tell.
// Each host's own.
std::string ExecutablePath();

// C:\NUVIK\<program name>, or the folder that UseInstalledFolder named.
std::string InstalledProgramFolder();

// `path` without trailing "\" or "/", a drive's root ("C:\") kept.
std::string WithoutTrailingSeparator(std::string path);

}  // namespace platform
