#pragma once

#include <string>

#include "platform/FileFacts.h"

// Windows paths on a Linux host. A path with a drive, X:\a\b, lives below the
// drive's host folder; components are looked up without regard to ASCII case;
// ".." stops at the drive's root. A path without a drive is taken relative to
// the program directory, as the original platform does with its current
// directory.
namespace platform {

// The host folder of drive `letter` (any case): NUVIK_DRIVE_X, else <root>/X,
// with Z: the host's "/" unless NUVIK_DRIVE_Z is set.
std::string DriveFolder(char letter);

// The folder under which drive folders are made: NUVIK_ROOT, else
// $XDG_DATA_HOME/nuvik, else $HOME/.local/share/nuvik.
std::string DriveRoot();

// The full Windows path of `windows_path`: a path with a drive as it is, "\x"
// at the root of the program directory's drive, "x" in the program directory.
std::string AbsolutePath(const std::string& windows_path);

// Maps a Windows path to the host path that names the same file. A drive
// folder under the root is created when it is first needed. Components that
// exist in another letter case are found; the rest keep the caller's case.
std::string ToHost(const std::string& windows_path);

// A mapped path with what one look at it found: whether an entry exists
// there and, when it does, its facts (links followed).
struct HostLook {
  std::string path;
  bool exists = false;
  FileFacts info;
};
// Maps like ToHost and looks at the result in the same go. A mapping that
// named an existing entry is remembered and checked by that one look.
HostLook LookUp(const std::string& windows_path);

// The reason for a file that the host reports missing: "path not found" when
// the folder that should hold it is missing too, else "file not found".
std::string MissingFileReason(const std::string& host_path);

// Whether `host_path` is the host folder `folder` or lies below it, matched
// by whole components (/srv/d does not hold /srv/data).
bool IsWithinFolder(const std::string& folder, const std::string& host_path);

// The host path with every symbolic link resolved, where the file exists;
// else the path as it is.
std::string WithoutLinks(const std::string& host_path);

// Whether `path` begins with a drive: a letter and ":".
bool HasDrive(const std::string& path);

// `host_path` as an absolute host path: a relative one is taken from the
// current folder, and "." and ".." are settled by their words, as a shell's
// "cd" settles them (".." at "/" stays at "/"; links are not followed).
// Raises Error when the current folder cannot be read.
std::string SettledHostPath(const std::string& host_path);

// The Windows form of a host path: the drive whose folder is the longest
// whole-component prefix (Z:, the host's "/", holds every path unless
// NUVIK_DRIVE_Z moves it). A path that no drive holds, which only a moved Z:
// leaves, is given on Z: as it stands, "/" turned into "\" (fit for a
// message, naming no file there).
std::string ToWindows(const std::string& host_path);

}  // namespace platform
