#include "explorer/MainBox.h"

#include "databank/Data.h"
#include "explorer/Listing.h"
#include "explorer/ReSave.h"
#include "explorer/Survey.h"
#include "interface/File.h"
#include "logs/Logs.h"
#include "platform/Error.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "status/Status.h"

namespace MainBox {

namespace {

const char* FormatCode(LoadAs choice) {
  switch (choice) {
    case LoadAs::kDataStorage: return "DSP";
    case LoadAs::kCommandFlow: return "CFP";
    case LoadAs::kLog: return "Log";
    case LoadAs::kAssociated: return "X";
    case LoadAs::kGuess: break;
  }
  return "";
}

// An opening that ends without showing its window.
void Abandon(aWindow::Window& window) {
  if (window.view != nullptr) window.view->Hide();
  if (State().slot_index > 0) --State().slot_index;
}

// The active window when it shows a command-flow queue or a log: the
// advanced commands work on databanks, and the user meant that file.
const aWindow::Window* ActiveNonDatabank() {
  const aWindow::Window* active = State().active_window;
  return active == nullptr || active->format.empty() || active->format == "DSP" ? nullptr : active;
}

bool RefusedForActiveWindow(const std::string& command) {
  const aWindow::Window* active = ActiveNonDatabank();
  if (active == nullptr) return false;
  State().screen->ShowMessage("VESK", command + " works on data-storage listings; the active window \"" +
                                          active->view->Caption() + "\" shows " + aWindow::KindOf(*active) +
                                          ". Nothing was changed.");
  return true;
}

}  // namespace

ExplorerState& State() {
  static ExplorerState state;
  return state;
}

void StartUp(explorer::WindowSystem& screen) {
  ExplorerState& state = State();
  state = ExplorerState{};
  state.screen = &screen;
  Logs::RotateIoLog(false);
  Logs::RotateCfpLog(false);
  Logs::RotateStatusLog(false);
  Data::InitDatabankAccess();
  File::InitInterfaceFiles();
  STATUS::InitStatus();
  STATUS::RegisterApplication("VESK");
  STATUS::RegisterAdditionalInformation("VESK", "ID", kVersion);
  STATUS::RegisterAdditionalInformation("VESK", "Author", kAuthor);
  state.xRecent = Data::MachinePath("VESK Recent", "VESK Recent");
}

void ShutDown() { STATUS::UnregisterApplication("VESK"); }

std::string GuessFormat(const std::string& path) {
  if (path.find('.') == std::string::npos) return "DSP";
  std::string ending = platform::Upper(path.size() >= 3 ? path.substr(path.size() - 3) : path);
  if (ending == "POF" || ending == "TXT") return "CFP";
  if (ending == "LOG" || ending == "CNF") return "Log";
  return "X";
}

void pNewWindow(const std::string& Source, const std::string& DataBank) {
  ExplorerState& state = State();
  explorer::WindowSystem& screen = *state.screen;

  // Every step is attempted; a step that fails is passed over.
  // The slot index starts again at 0 for every opening, so every new window
  // takes slot 1 and the window there before is let go: only the windows
  // that the window system itself holds stay open. This is the family's
  // window bookkeeping, kept as it is.
  state.slot_index = 0;
  ++state.slot_index;
  auto window = std::make_shared<aWindow::Window>();
  window->view = screen.CreateBrowserWindow(window);
  state.window_slots[state.slot_index] = window;
  window->view->SetMinimized(true);
  window->view->Show();
  screen.ProcessPendingEvents();

  std::string path;
  if (DataBank == "FileLoc") {
    path = "C:\\FileLoc";
  } else if (DataBank.find(":\\") != std::string::npos) {
    path = DataBank;
  } else {
    try {
      path = Data::Query(Source, DataBank);
    } catch (const platform::Error&) {
    }
  }
  if (path.empty()) {
    Abandon(*window);
    return;
  }

  std::string format = state.load_as == LoadAs::kGuess ? GuessFormat(path) : FormatCode(state.load_as);
  if (window->view == nullptr) return;  // closed while events ran
  if (format == "X") {
    try {
      platform::StartProgram("Start " + path, platform::kMinimizedFocused);
    } catch (const platform::Error&) {
    }
    Abandon(*window);
    state.add_tds_enabled = state.resave_enabled;
    screen.MenusChanged();
    return;
  }
  window->format = format;
  if (format == "DSP")
    window->view->ShowSortedList();
  else
    window->view->ShowPlainList();
  window->view->SetCaption(aWindow::LoadingCaption(format));
  aWindow::FillList(*window, path);
  if (window->view == nullptr) return;  // the user closed the window during its listing

  window->Tag = path;
  state.resave_enabled = window->view->SortedCount() > 0;
  state.add_tds_enabled = state.resave_enabled;
  screen.MenusChanged();
  if (window->view->SortedCount() == 0 && window->view->PlainCount() == 0) {
    Abandon(*window);
    return;
  }
  window->view->SetCaption(DataBank + " | " + format);
  window->view->SetMinimized(false);
}

void OpenFileLoc() { pNewWindow("C:\\FileLoc", "FileLoc"); }

void OpenRecent() { pNewWindow("C:\\FileLoc", "Recent"); }

void ChooseLoadAs(LoadAs choice) {
  State().load_as = choice;
  State().screen->MenusChanged();
}

void ReSaveSorted() {
  ExplorerState& state = State();
  if (state.ActiveDataBank.empty() || RefusedForActiveWindow("ReSave sorted")) return;
  const aWindow::Window* found = nullptr;
  for (int slot = 1; slot <= state.slot_index && found == nullptr; ++slot) {
    const aWindow::Window* window = state.window_slots[slot].get();
    if (window != nullptr && window->view != nullptr &&
        explorer::CaptionNames(window->view->Caption(), state.ActiveDataBank))
      found = window;
  }
  if (found == nullptr) {
    state.screen->ShowMessage("VESK", "Internal error");
    return;
  }
  if (found->listing) {
    state.screen->ShowMessage("VESK", "ReSave sorted waits until the window of " + state.ActiveDataBank +
                                          " has listed it again. Nothing was written.");
    return;
  }
  if (explorer::Survey(state.ActiveDataBank).bare_line_feeds) {
    state.screen->ShowMessage("VESK", "ReSave sorted refuses " + state.ActiveDataBank + ": its " +
                                          explorer::kBareLineFeeds + ". Nothing was written.");
    return;
  }
  std::vector<std::string> items;
  for (long i = 0; i < found->view->SortedCount(); ++i) items.push_back(found->view->SortedItem(i));
  explorer::ListingCheck check = explorer::ReSaveSorted(state.ActiveDataBank, items);
  if (check.kind == explorer::ListingCheck::Kind::kChangedSinceListed) {
    state.screen->ShowMessage("VESK", "ReSave sorted refuses " + state.ActiveDataBank +
                                          ": the file changed since it was listed, and no longer holds \"" +
                                          check.line +
                                          "\". Refresh its window (F5) to list it again. "
                                          "Nothing was written.");
  } else if (check.kind == explorer::ListingCheck::Kind::kUnlistedLine) {
    state.screen->ShowMessage("VESK", "ReSave sorted would drop lines of " + state.ActiveDataBank +
                                          " that its window does not list, such as \"" + check.line +
                                          "\". Nothing was written.");
  }
}

std::string AdvancedTarget() {
  if (const aWindow::Window* active = ActiveNonDatabank())
    return "Advanced: none, the active window shows " + aWindow::KindOf(*active);
  if (State().ActiveDataBank.empty()) return "Advanced: no databank yet";
  return "Advanced acts on " + State().ActiveDataBank;
}

void AddUpdateTdsRecord() {
  if (State().ActiveDataBank.empty() || RefusedForActiveWindow("Add/Update TDS record")) return;
  Data::AddTdsRecord(State().ActiveDataBank);
}

}  // namespace MainBox
