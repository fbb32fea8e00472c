/*
 * Turns the path arguments a person types at a terminal into the drive form the library takes, and
 * words warnings for arguments that look mistyped. TakePathArgument runs both warning checks
 * before DrivePath, so a warning is written even when DrivePath then raises. Arguments that are
 * not host paths pass through DrivePath unchanged.
 */
#include "cli/PathArguments.h"

#include "platform/Error.h"
#include "platform/Paths.h"

namespace cli {

bool IsHostPath(const std::string& argument) {
  return argument.starts_with('/') || argument.starts_with("./") || argument.starts_with("../") ||
         argument == "." || argument == "..";
}

std::string DrivePath(const std::string& argument) {
  if (!IsHostPath(argument)) return argument;
  std::string host = platform::SettledHostPath(argument);
  std::string windows = platform::ToWindows(host);
  // Z: is a folder of its own: only what lies below it has a Z: form.
  std::string z_folder = platform::DriveFolder('Z');
  // ToWindows can name Z: for a host path outside the Z: folder; such a path has no drive form, so
  // it is refused rather than mapped to a wrong file.
  if (windows[0] == 'Z' && !platform::IsWithinFolder(z_folder, host))
    throw platform::Error("map", argument, "no drive holds this host path", host);
  return windows;
}

std::string DriveWithoutSeparator(const std::string& argument) {
  // "C:" alone and "C:\x" give no warning; "C:x" does.
  if (argument.size() < 3 || !platform::HasDrive(argument) || argument[2] == '\\' || argument[2] == '/')
    return "";
  return argument + " has no \"\\\" after \"" + argument.substr(0, 2) +
         "\": a shell drops the backslashes of a path that is not quoted; write it in quotes, as "
         "'C:\\Data\\bank'";
}

std::string NameThatLooksLikeAHostPath(const std::string& argument) {
  // "data/app" warns; "bank", "./data" and "C:/data" do not.
  if (IsHostPath(argument) || platform::HasDrive(argument) || argument.find('/') == std::string::npos)
    return "";
  return argument +
         " is taken as a name in the program folder, not as a path of this machine: a path "
         "of this machine begins with \"/\", \"./\" or \"../\" (./" +
         argument + ")";
}

std::string TakePathArgument(const std::string& argument, std::ostream& warnings, const std::string& prefix) {
  // At most one of the two warnings fires, since one needs a drive letter and the other needs its
  // absence.
  for (const std::string& warning : {DriveWithoutSeparator(argument), NameThatLooksLikeAHostPath(argument)})
    if (!warning.empty()) warnings << prefix << "warning: " << warning << "\n";
  return DrivePath(argument);
}

}  // namespace cli
