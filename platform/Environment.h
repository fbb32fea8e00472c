#pragma once

#include <string>

namespace platform {

// The folder that holds the program, in Windows form without a trailing "\":
// NUVIK_PROGRAM_DIR when set (a Windows path, or a host path); else the folder
// of the running executable when the user may write there and it is no system
// folder; else C:\NUVIK\<program name> (or the folder UseInstalledFolder
// named), created on first use with a link to the executable.
std::string ProgramDirectory();

// Names the folder under C:\NUVIK that an installed program takes as its
// program directory, in place of its program name; to be called before the
// program directory is first asked for. Programs that share it (the tools
// nuvik and vesk share "nuvik") resolve a name without a drive to one file,
// and keep their logs in one folder.
void UseInstalledFolder(const std::string& name);

// Whether a host folder is a system folder, which never serves as a program
// directory (even where root may write): /usr, /bin, /sbin, /lib, /opt, /etc,
// /var, /snap and every folder below them.
bool IsSystemFolder(const std::string& host_folder);

// The executable's file name without its extension.
std::string ProgramName();

// An environment variable as the system reads it: a value that begins with
// "/" is a host path and is given in Windows form. Unset reads as "".
std::string EnvironmentValue(const std::string& name);

}  // namespace platform
