/*
 * Holds the explorer's one shared state and the main box's commands: start-up, opening a browser
 * window for a databank, and the advanced commands. pNewWindow creates and shows a minimized
 * window, resolves the path, picks a format, and then either hands the file to its program or
 * fills the list through aWindow::FillList. It then shows the window, or abandons it and says why.
 * AdvancedWindow picks the only window the advanced commands act on: the active, fully listed
 * databank window with entries whose Tag is ActiveDataBank. AdvancedChanged sets the menus by it,
 * and ReSaveSorted and AddUpdateTdsRecord act only through it.
 */
#include "explorer/MainBox.h"

#include "databank/Data.h"
#include "explorer/Listing.h"
#include "explorer/ReSave.h"
#include "explorer/Survey.h"
#include "interface/File.h"
#include "logs/Logs.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "status/Status.h"

namespace MainBox {

namespace {

// kGuess yields "", but pNewWindow calls GuessFormat for it instead.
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
  // slot_index never goes below 0.
  if (window.view != nullptr) window.view->Hide();
  if (State().slot_index > 0) --State().slot_index;
}

// The active window when it shows a command-flow queue or a log: the
// advanced commands work on databanks, and the user meant that file.
const aWindow::Window* ActiveNonDatabank() {
  const aWindow::Window* active = State().active_window;
  // A window with no format yet has not been filled, and counts here as no window.
  return active == nullptr || active->format.empty() || active->format == "DSP" ? nullptr : active;
}

// Why an opening of `path` as `format` showed nothing, in the user's words.
std::string NothingShown(const std::string& path, const std::string& format) {
  std::string file = Data::ResolveDatabank(path);
  std::string where = path + " (" + platform::ToHost(file) + ")";
  // When FileExists fails, the host lookup tells why. A regular file that FileExists does not
  // count is reported as hidden.
  if (!platform::FileExists(file)) {
    platform::HostLook look = platform::LookUp(file);
    if (look.exists && look.info.IsFolder()) return where + " is a folder, not a file.";
    if (look.exists && look.info.IsRegular())
      return where + " is a hidden file (its name begins with \".\"): no databank.";
    if (look.exists) return where + " is no regular file.";
    return where + " does not exist.";
  }
  // The file exists, so the survey tells why nothing was listed, checking readability, then
  // emptiness, then binary content, then the format.
  explorer::FileSurvey survey = explorer::Survey(file);
  if (!survey.readable) return where + " cannot be read.";
  if (survey.lines == 0) return where + " is empty.";
  if (survey.binary) return where + " holds binary data: it is no databank, queue or log.";
  if (format == "CFP") return where + " holds no command-flow entry.";
  if (format == "DSP") return where + " lists no entries: its first line has no \"=\".";
  return where + " lists nothing.";
}

void TellNothingShown(const std::string& text) {
  State().screen->ShowMessage("VESK", "Nothing was opened: " + text);
}

}  // namespace

ExplorerState& State() {
  // Built at the first call and shared by every caller for the rest of the program.
  static ExplorerState state;
  return state;
}

aWindow::Window* AdvancedWindow() {
  aWindow::Window* active = State().active_window;
  // Not while the window is listing, and only when its Tag names the databank the state holds as
  // active.
  if (active == nullptr || active->view == nullptr || active->format != "DSP" || active->listing ||
      active->Tag.empty() || active->Tag != State().ActiveDataBank)
    return nullptr;
  return active->view->SortedCount() > 0 ? active : nullptr;
}

void AdvancedChanged() {
  ExplorerState& state = State();
  // Both advanced menus follow the same window, so they are always on or off together.
  state.resave_enabled = state.add_tds_enabled = AdvancedWindow() != nullptr;
  state.screen->MenusChanged();
}

void NoWindowActive() {
  ExplorerState& state = State();
  state.active_window = nullptr;
  state.ActiveDataBank.clear();
  state.screen->SetMainCaption(kMainCaption);
  AdvancedChanged();
}

void StartUp(explorer::WindowSystem& screen) {
  ExplorerState& state = State();
  // The whole state is reset, so the screen is set after the reset, not before.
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
  // The '.' is looked for anywhere in the path, folders included. "C:\v1.2\bank" has one, so its
  // ending "ANK" gives "X", while "C:\FileLoc" gives "DSP".
  if (path.find('.') == std::string::npos) return "DSP";
  // The last three characters, upper-cased: "queue.pof" gives "POF", which makes "CFP".
  std::string ending = platform::Upper(path.size() >= 3 ? path.substr(path.size() - 3) : path);
  if (ending == "POF" || ending == "TXT") return "CFP";
  if (ending == "LOG" || ending == "CNF") return "Log";
  return "X";
}

bool pNewWindow(const std::string& Source, const std::string& DataBank) {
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
  // The window is shown minimized and events run before the path is known; the user may close it
  // meanwhile, which the later checks of view catch.
  window->view = screen.CreateBrowserWindow(window);
  state.window_slots[state.slot_index] = window;
  window->view->SetMinimized(true);
  window->view->Show();
  screen.ProcessPendingEvents();

  std::string path;
  std::string lookup_failure;
  // "FileLoc" has a fixed path, a name holding ":\" is taken as a path, and anything else is
  // looked up; a failed lookup keeps its message for the user.
  if (DataBank == "FileLoc") {
    path = "C:\\FileLoc";
  } else if (DataBank.find(":\\") != std::string::npos) {
    path = DataBank;
  } else {
    try {
      path = Data::Query(Source, DataBank);
    } catch (const platform::Error& error) {
      lookup_failure = error.what();
    }
  }
  if (path.empty()) {
    Abandon(*window);
    TellNothingShown(lookup_failure.empty()
                         ? "\"" + DataBank + "\" names no databank in " +
                               (Source.empty() ? std::string("(no databank)") : Source) + "."
                         : lookup_failure);
    return false;
  }

  std::string format = state.load_as == LoadAs::kGuess ? GuessFormat(path) : FormatCode(state.load_as);
  if (window->view == nullptr) return false;  // closed while events ran
  // Files of other kinds are handed to the host's start command. The window is abandoned either
  // way, and the result says whether the program started.
  if (format == "X") {
    bool started = true;
    try {
      platform::StartProgram("Start " + path, platform::kMinimizedFocused);
    } catch (const platform::Error& error) {
      started = false;
      TellNothingShown(path + " could not be handed to its program: " + error.what());
    }
    Abandon(*window);
    AdvancedChanged();
    return started;
  }
  window->format = format;
  if (format == "DSP")
    window->view->ShowSortedList();
  else
    window->view->ShowPlainList();
  window->view->SetCaption(aWindow::LoadingCaption(format));
  // FillList may turn `path` into the full path of the file (command flow), and the Tag takes that
  // form.
  aWindow::FillList(*window, path);
  if (window->view == nullptr) return false;  // the user closed the window during its listing

  window->Tag = path;
  // Neither list received a line, so the window goes and the user is told which check failed.
  if (window->view->SortedCount() == 0 && window->view->PlainCount() == 0) {
    Abandon(*window);
    AdvancedChanged();
    TellNothingShown(NothingShown(path, format));
    return false;
  }
  window->view->SetCaption(DataBank + " | " + format);
  window->view->SetMinimized(false);
  // The window took the activation when it was shown, before it had a path:
  // now that it has one, the commands act on what it shows.
  if (state.active_window == window.get())
    aWindow::Activate(*window);
  else
    AdvancedChanged();
  return true;
}

void OpenFileLoc() { pNewWindow("C:\\FileLoc", "FileLoc"); }

// The same lookup as any name, with "Recent" as the databank's name.
void OpenRecent() { pNewWindow("C:\\FileLoc", "Recent"); }

void ChooseLoadAs(LoadAs choice) {
  State().load_as = choice;
  State().screen->MenusChanged();
}

void ReSaveSorted() {
  ExplorerState& state = State();
  if (state.ActiveDataBank.empty()) return;
  const aWindow::Window* active = state.active_window;
  // A refresh of that very window is still listing, so its rows would be incomplete.
  if (active != nullptr && active->view != nullptr && active->listing &&
      active->Tag == state.ActiveDataBank) {
    state.screen->ShowMessage("VESK", "ReSave sorted waits until the window of " + state.ActiveDataBank +
                                          " has listed it again. Nothing was written.");
    return;
  }
  const aWindow::Window* found = AdvancedWindow();
  if (found == nullptr) {
    state.screen->ShowMessage("VESK", "Internal error");
    return;
  }
  const std::string& path = found->Tag;
  // A file with bare line feeds is refused before anything is gathered or written.
  if (explorer::Survey(path).bare_line_feeds) {
    std::string file = Data::ResolveDatabank(path);
    state.screen->ShowMessage("VESK", "ReSave sorted refuses " + path + ": " +
                                          explorer::BareLineFeedsNote(file) + ". Nothing was written.");
    return;
  }
  std::vector<std::string> items;
  // The items are taken as the window holds them, in its sorted order.
  for (long i = 0; i < found->view->SortedCount(); ++i) items.push_back(found->view->SortedItem(i));
  explorer::ListingCheck check = explorer::ReSaveSorted(path, items);
  // Only the two refusals are reported; any other kind of check shows no message here.
  if (check.kind == explorer::ListingCheck::Kind::kChangedSinceListed) {
    state.screen->ShowMessage("VESK", "ReSave sorted refuses " + path +
                                          ": the file changed since it was listed, and no longer holds \"" +
                                          check.line +
                                          "\". Refresh its window (F5) to list it again. "
                                          "Nothing was written.");
  } else if (check.kind == explorer::ListingCheck::Kind::kUnlistedLine) {
    state.screen->ShowMessage("VESK", "ReSave sorted would drop lines of " + path +
                                          " that its window does not list, such as \"" + check.line +
                                          "\". Nothing was written.");
  }
}

std::string AdvancedTarget() {
  // A command-flow or log window takes precedence over the other reasons, since the user pointed
  // at that file.
  if (const aWindow::Window* active = ActiveNonDatabank())
    return "Advanced: none, the active window shows " + aWindow::KindOf(*active);
  if (AdvancedWindow() != nullptr) return "Advanced acts on " + State().ActiveDataBank;
  if (State().active_window != nullptr && State().active_window->Tag.empty())
    return "Advanced: none until the active window is listed";
  if (State().active_window != nullptr) return "Advanced: none, the active window lists no entries";
  return "Advanced: no databank window is active";
}

void AddUpdateTdsRecord() {
  aWindow::Window* target = AdvancedWindow();
  if (State().ActiveDataBank.empty() || target == nullptr) return;
  Data::AddTdsRecord(target->Tag);
  // The window lists the file again, so that it shows the added record.
  aWindow::Refresh(*target);
}

}  // namespace MainBox
