/*
 * Supplies the Windows host's help texts as plain strings, each beginning with a newline.
 */
#include "platform/HostHelp.h"

namespace platform {

std::string WindowStyleHandOverHelp() {
  // Any style without a case in ShowStateOf falls to SW_SHOWNORMAL, as this text says.
  return "\nSTYLE says how APP shows its window: nuvik starts APP with it as the window's\n"
         "show state (any other number as normal size, with the focus).\n";
}

std::string DrivesHelp() {
  return "\nDrives and paths are Windows' own: C:\\FileLoc is C:\\FileLoc.\n"
         "The program directory is %NUVIK_PROGRAM_DIR% when set, else the folder of nuvik.exe\n"
         "where the user may write it, else C:\\NUVIK\\nuvik.\n"
         "A DB or file that begins with ./ or ../ is taken from the current folder.\n";
}

}  // namespace platform
