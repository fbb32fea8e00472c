/*
 * Opens databanks by name or path and steps back and forward between windows. OpenWindow puts a
 * NotingWindowSystem in the shared state for the length of MainBox::pNewWindow, to catch the
 * window that opening makes, and restores the real window system on return or throw. GoTo trims
 * and resolves what was typed, fixes a root name's letter case from RootNames, opens it under the
 * root databank and records it with RememberOpened. Back pushes the active window onto the shared
 * forward stack before showing its origin; Forward pops that stack, skipping windows closed since.
 */
#include "explorer/GoTo.h"

#include <algorithm>

#include "cli/PathArguments.h"
#include "databank/Data.h"
#include "explorer/Entries.h"
#include "explorer/MainBox.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace explorer {

namespace {

constexpr char kRoot[] = "C:\\FileLoc";

// The window system as one opening sees it: every call goes to the real
// one, and the first browser window made is noted, which is the opening's
// own (pNewWindow makes its window before it lets pending events run, so an
// opening that those events start comes later).
class NotingWindowSystem final : public WindowSystem {
 public:
  // Holds a reference only: the wrapped window system must outlive this object, which OpenWindow
  // keeps on its stack.
  explicit NotingWindowSystem(WindowSystem& screen) : screen_(screen) {}
  // Only the first window made is kept; later ones pass through unnoted.
  std::shared_ptr<aWindow::Window> made;

  BrowserView* CreateBrowserWindow(std::shared_ptr<aWindow::Window> window) override {
    if (made == nullptr) made = window;
    return screen_.CreateBrowserWindow(std::move(window));
  }
  void SetMainCaption(const std::string& caption) override { screen_.SetMainCaption(caption); }
  void MenusChanged() override { screen_.MenusChanged(); }
  void ProcessPendingEvents() override { screen_.ProcessPendingEvents(); }
  void ShowStatus(const std::string& text) override { screen_.ShowStatus(text); }
  void ShowMessage(const std::string& title, const std::string& text) override {
    screen_.ShowMessage(title, text);
  }
  bool AskText(const std::string& title, const std::string& label, std::string& text,
               const Refusal& refusal) override {
    return screen_.AskText(title, label, text, refusal);
  }
  bool AskEntry(const std::string& title, const std::string& label, std::string& key,
                std::string& value) override {
    return screen_.AskEntry(title, label, key, value);
  }
  bool Confirm(const std::string& title, const std::string& text) override {
    return screen_.Confirm(title, text);
  }

 private:
  WindowSystem& screen_;
};

}  // namespace

Opened OpenWindow(const std::string& source, const std::string& databank) {
  MainBox::ExplorerState& state = MainBox::State();
  WindowSystem* screen = state.screen;
  NotingWindowSystem noting(*screen);
  // The shared state points at a local object during the call, so both the throw path and the
  // normal path put the real window system back.
  state.screen = &noting;
  Opened opened;
  try {
    opened.shown = MainBox::pNewWindow(source, databank);
  } catch (...) {
    state.screen = screen;
    throw;
  }
  state.screen = screen;
  // A file handed to its program shows too, but the window made for it was
  // never listed (no Tag) and is on its way out.
  std::shared_ptr<aWindow::Window>& made = noting.made;
  // Only a listed window (with a Tag) is handed out, moved out of the noting object.
  if (opened.shown && made != nullptr && !made->Tag.empty()) opened.window = std::move(made);
  return opened;
}

std::vector<std::string> RootNames() {
  // "FileLoc" is offered even when the root databank cannot be read.
  std::vector<std::string> names{"FileLoc"};
  try {
    Data::ListDataStorage(kRoot, [&](const std::string& item) { names.push_back(SplitItem(item).key); });
  } catch (const platform::Error&) {
    // A root databank that cannot be read offers no names to complete.
  }
  // Sorted case-insensitively so names differing only in case sit together, and unique then keeps
  // one of each such run.
  std::sort(names.begin(), names.end(), platform::CaseInsensitiveOrder());
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) {
                            return platform::EqualsIgnoringCase(a, b);
                          }),
              names.end());
  return names;
}

std::optional<std::string> NameToOpen(const std::string& given) {
  WindowSystem& screen = *MainBox::State().screen;
  // A warning does not stop the opening.
  if (std::string warning = cli::DriveWithoutSeparator(given); !warning.empty())
    screen.ShowStatus("Warning: " + warning);
  try {
    return cli::DrivePath(given);
  } catch (const platform::Error& error) {
    screen.ShowMessage("VESK", std::string("Nothing was opened: ") + error.what());
    return std::nullopt;
  }
}

Opened GoTo(const std::string& typed) {
  std::optional<std::string> given = NameToOpen(platform::Trim(typed));
  // A blank entry, or a host path with no drive form, opens nothing.
  if (!given || given->empty()) return {};
  std::string name = *given;
  // A name such as "colour" becomes "Colour" when the root databank writes it so; a path is left
  // as typed.
  if (name.find(":\\") == std::string::npos)
    for (const std::string& known : RootNames())
      if (platform::EqualsIgnoringCase(known, name)) name = known;
  Opened opened = OpenWindow(kRoot, name);
  RememberOpened(opened);
  return opened;
}

void RememberOpened(const Opened& opened) {
  if (opened.window != nullptr && !opened.window->Tag.empty())
    Data::AppendSerial(MainBox::State().xRecent, "DataBank", opened.window->Tag);
}

long EntryRow(const BrowserView& view, const std::string& key, const std::string& item) {
  // One pass over the sorted rows: an exact item returns at once; with no item given, the first
  // key match ends the search.
  long first_with_key = -1;
  for (long row = 0; row < view.SortedCount(); ++row) {
    std::string shown = view.SortedItem(row);
    // The item must match byte for byte, while the key is compared letter case aside.
    if (!item.empty() && shown == item) return row;
    if (first_with_key < 0 && platform::EqualsIgnoringCase(SplitItem(shown).key, key)) {
      first_with_key = row;
      if (item.empty()) break;
    }
  }
  return first_with_key;
}

bool Back() {
  aWindow::Window* current = MainBox::State().active_window;
  // followed_from is weak, so a closed origin locks to null.
  std::shared_ptr<aWindow::Window> origin = current != nullptr ? current->followed_from.lock() : nullptr;
  if (origin == nullptr || origin->view == nullptr) {
    MainBox::State().screen->ShowStatus("Back: the active window was not followed from a window still open");
    return false;
  }
  // The current window goes on the forward stack before its origin is shown, so Forward can return
  // to it.
  MainBox::State().forward.push_back(current->weak_from_this());
  origin->view->Show();
  return true;
}

bool Forward() {
  std::vector<std::weak_ptr<aWindow::Window>>& forward = MainBox::State().forward;
  while (!forward.empty()) {
    std::shared_ptr<aWindow::Window> next = forward.back().lock();
    forward.pop_back();
    // Windows closed since Back left them are dropped from the stack as they come up.
    if (next == nullptr || next->view == nullptr) continue;
    next->view->Show();
    return true;
  }
  MainBox::State().screen->ShowStatus("Forward: no window that Back left is still open");
  return false;
}

}  // namespace explorer
