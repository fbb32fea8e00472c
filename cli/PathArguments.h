#pragma once

#include <ostream>
#include <string>

// The arguments of the tools (nuvik, vesk) that name a databank or a file the
// tools open. The library takes names as the family's rules say (a drive,
// else the program directory); a person at a Linux terminal also types host
// paths, which the tools turn into their drive form before the library sees
// them. Nothing here changes the library's own rules.
namespace cli {

// Whether `argument` is a host path: it begins with "/", "./" or "../", or
// is "." or "..".
bool IsHostPath(const std::string& argument);

// The drive form of a host path: relative ones are taken from the current
// folder, "." and ".." are settled by their words (not by following links),
// and the result is named by the drive whose folder holds it (the longest,
// by whole components), else by Z:, the host's "/". Any other argument is
// given back as it is. Raises platform::Error when the current folder
// cannot be read, or when NUVIK_DRIVE_Z moves Z: and no drive holds the path.
std::string DrivePath(const std::string& argument);

// What the tools warn of when `argument` has a drive letter and a colon but
// no separator after it ("C:Datasettings", what a shell leaves of an
// unquoted C:\Data\settings); "" for any other argument.
std::string DriveWithoutSeparator(const std::string& argument);

// What the tools warn of when `argument` holds "/" but is neither a host
// path nor a drive path ("drives/C/Data/app"): it is a name of the program
// folder, which a person at a terminal rarely means; "" for any other.
std::string NameThatLooksLikeAHostPath(const std::string& argument);

// DrivePath of `argument`, once the warnings of DriveWithoutSeparator and
// NameThatLooksLikeAHostPath, if any, are written to `warnings`, a line
// each: `prefix`, "warning: ", the text.
std::string TakePathArgument(const std::string& argument, std::ostream& warnings, const std::string& prefix);

}  // namespace cli
