/*
 * Help text for this host: how a started program learns its window style, and how Windows drives
 * and host paths map to host folders.
 */
#include "platform/HostHelp.h"

namespace platform {

std::string WindowStyleHandOverHelp() {
  return "\nSTYLE says how APP shows its window. nuvik hands it on to APP as\n"
         "$NUVIK_WINDOW_STYLE, any other number as it is; showing the window so is up to APP.\n";
}

// Each string begins with a newline so it can follow other help text.
std::string DrivesHelp() {
  return "\nDrives: X:\\ is $NUVIK_DRIVE_X, else $NUVIK_ROOT/X (default ~/.local/share/nuvik/X);\n"
         "the program directory is $NUVIK_PROGRAM_DIR when set.\n"
         "A DB or file that begins with /, ./ or ../ is a host path (Z:\\ is /).\n";
}

}  // namespace platform
