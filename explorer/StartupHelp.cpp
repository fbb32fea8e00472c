/*
 * Turns a start-up exception into the text shown to the user, and adds advice only when it is a
 * platform::Error for a missing file whose folder is missing too. It tells apart the folder named
 * by the temporary-path setting, the program folder and any other folder. Each gets a mkdir
 * command on the folder's host path, and the first two also another way to mend it.
 */
#include "explorer/StartupHelp.h"

#include <cerrno>

#include "databank/Data.h"
#include "platform/Environment.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace explorer {

namespace {

// The "Temporary path" of C:\FileLoc, or "" when it cannot be read either.
std::string TemporaryPathSetting() {
  try {
    return platform::Trim(Data::Query("C:\\FileLoc", "Temporary path"));
  } catch (const std::exception&) {
    return "";
  }
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::string StartupFailureText(const std::exception& failure) {
  std::string text = std::string("Vesk could not start: ") + failure.what() + ".";
  const auto* error = dynamic_cast<const platform::Error*>(&failure);
  // Other errors, and exceptions that are not platform::Error, show the bare message.
  if (error == nullptr || error->error_number() != ENOENT) return text;
  size_t last = error->path().rfind('\\');
  // A path with no backslash, or one only at its start, has no folder to name.
  if (last == std::string::npos || last == 0) return text;
  std::string folder = error->path().substr(0, last);
  platform::HostLook look = platform::LookUp(folder);
  // When the folder exists, only the file is missing, and no folder advice applies.
  if (look.exists) return text;
  std::string create = "mkdir -p " + Quoted(look.path);
  // Both sides are compared ignoring case; an unreadable setting gives "", which a real folder
  // does not equal.
  if (platform::EqualsIgnoringCase(folder, TemporaryPathSetting()))
    return text + "\n\nThe folder " + folder + " (" + look.path +
           ") does not exist. C:\\FileLoc names it as \"Temporary path\": the programs of the family keep "
           "their swap files there, and the explorer its STATUS register and its recent list.\n\nTo mend "
           "it, create the folder:\n    " +
           create + "\nor name a folder that exists:\n    nuvik set 'C:\\FileLoc' 'Temporary path' " +
           Quoted("C:\\FOLDER");
  if (platform::EqualsIgnoringCase(folder, platform::ProgramDirectory()))
    return text + "\n\nThe program folder " + folder + " (" + look.path +
           ") does not exist: it holds the logs and the databanks named without a drive.\n\nTo mend it, "
           "create the folder:\n    " +
           create + "\nor set NUVIK_PROGRAM_DIR to a folder that exists.";
  return text + "\n\nThe folder " + folder + " (" + look.path +
         ") does not exist. To mend it, create it:\n    " + create;
}

}  // namespace explorer
