#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "explorer/WindowSystem.h"
#include "explorer/aWindow.h"

// The explorer's main window: start-up and shutdown of the whole system, the
// "Load as" choice, the browser-window slots, pNewWindow and the advanced
// commands. Free operations over one state, apart from the window system.
namespace MainBox {

enum class LoadAs { kGuess, kDataStorage, kCommandFlow, kLog, kAssociated };

struct ExplorerState {
  explorer::WindowSystem* screen = nullptr;
  std::string xRecent;
  std::string ActiveDataBank;
  aWindow::Window* active_window = nullptr;  // the browser window activated last, while open
  LoadAs load_as = LoadAs::kGuess;
  bool resave_enabled = true;
  bool add_tds_enabled = false;
  std::array<std::shared_ptr<aWindow::Window>, 257> window_slots;
  uint8_t slot_index = 0;
  // The windows that Back left, the last one last: Forward goes there again.
  std::vector<std::weak_ptr<aWindow::Window>> forward;
};

ExplorerState& State();

constexpr char kMainCaption[] = "NUVIK Vesk";
constexpr char kAuthor[] = "The NUVIK family developers";
constexpr char kVersion[] = "Vesk v106";

// Runs when the main window loads, before it is shown: logs, the three
// library modules, the registration as VESK, the recent list.
void StartUp(explorer::WindowSystem& screen);
// Runs when the main window unloads.
void ShutDown();

// Opens a browser window; returns whether the opening showed one (or handed
// the file to its program). An opening that shows nothing tells the user why.
bool pNewWindow(const std::string& Source, const std::string& DataBank);
void OpenFileLoc();
void OpenRecent();
// The last ten different paths of the recent list, the latest first; reads
// the list without changing it.
std::vector<std::string> RecentDatabanks();
void ChooseLoadAs(LoadAs choice);

// "ReSave sorted" and "Add/Update TDS record" on the active databank.
void ReSaveSorted();
void AddUpdateTdsRecord();
// What the advanced commands act on, for the main window's status bar.
std::string AdvancedTarget();
// The window whose databank the advanced commands act on: the active window
// when it is a data-storage listing, complete and with entries, of the
// active databank; none otherwise. The commands are enabled exactly then
// (once a window was first activated; at start the menu's initial states
// hold).
aWindow::Window* AdvancedWindow();
// The active window, its listing or its entries changed: the advanced
// commands' states and the status bar follow.
void AdvancedChanged();
// No browser window is active any more (the last one closed): nothing is the
// active databank, and the main caption is the program's again.
void NoWindowActive();

// The format code that "Guess" chooses for a path.
std::string GuessFormat(const std::string& path);

}  // namespace MainBox
