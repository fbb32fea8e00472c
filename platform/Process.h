#pragma once

#include <string>

namespace platform {

// How a started program's window is shown, as the family numbers it.
enum WindowStyle : int {
  kHidden = 0,
  kNormalFocused = 1,
  kMinimizedFocused = 2,
  kMaximizedFocused = 3,
  kNormalUnfocused = 4,
  kMinimizedUnfocused = 6,
};

// Starts a program without waiting for it and without a shell. "Start " +
// path hands the path to the desktop (xdg-open) as one argument; any other
// command line is, whole, the Windows path of a program file (a name ending
// in ".EXE" that does not exist is tried without the extension; one that
// exists is never passed over). The program runs in a session of its own with
// its standard streams on /dev/null, its folder as working directory,
// NUVIK_WINDOW_STYLE set and NUVIK_PROGRAM_DIR not inherited; it is reaped so
// no zombie is left. A missing or non-executable program raises Error.
void StartProgram(const std::string& command_line, int window_style);

}  // namespace platform
