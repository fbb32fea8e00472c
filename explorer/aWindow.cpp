#include "explorer/aWindow.h"

#include "databank/Data.h"
#include "explorer/Entries.h"
#include "explorer/GoTo.h"
#include "explorer/Listing.h"
#include "explorer/MainBox.h"

namespace aWindow {

std::string KindOf(const Window& window) {
  if (window.format == "CFP") return "a command-flow queue";
  if (window.format == "Log") return "a log";
  return "a data-storage listing";
}

void Activate(Window& window) {
  MainBox::ExplorerState& state = MainBox::State();
  state.ActiveDataBank = window.Tag.empty() ? "C:\\FileLoc" : window.Tag;
  state.active_window = &window;
  state.screen->SetMainCaption(state.ActiveDataBank);
  MainBox::AdvancedChanged();
}

void Follow(Window& window, const std::string& selected_text) {
  std::string path = explorer::DrivePathIn(selected_text);
  if (path.empty()) return;
  std::string caption = window.view != nullptr ? window.view->Caption() : "";
  size_t bar = caption.find('|');
  explorer::Opened opened =
      explorer::OpenWindow(bar == std::string::npos ? "" : caption.substr(0, bar), path);
  // Only a path that opened goes on the recent list: one that showed nothing
  // would be offered again and fail again.
  if (opened.shown) Data::AppendSerial(MainBox::State().xRecent, "DataBank", path);
  if (opened.window != nullptr) opened.window->followed_from = window.weak_from_this();
  // A new way on ends the way back's way forward.
  if (opened.shown) MainBox::State().forward.clear();
}

namespace {

// What a browser window's frame takes of its outer size, in twips (1/1440
// inch): the lists fill the rest.
constexpr int kFrameWidthTwips = 100;
constexpr int kFrameHeightTwips = 350;

}  // namespace

void Resize(Window& window, int width, int height) {
  int list_width = width - kFrameWidthTwips;
  int list_height = height - kFrameHeightTwips;
  if (window.view == nullptr || list_width < 0 || list_height < 0) return;
  window.view->SetListSize(list_width, list_height);
}

void Closed(Window& window) {
  window.view = nullptr;
  MainBox::ExplorerState& state = MainBox::State();
  if (state.active_window == &window) state.active_window = nullptr;
}

void Refresh(Window& window) {
  if (window.view == nullptr || window.listing || window.Tag.empty()) return;
  window.view->Relist();
  std::string path = window.Tag;
  FillList(window, path);
}

void RefreshIfChanged(Window& window) {
  if (!window.Tag.empty() && platform::StampOf(Data::ResolveDatabank(window.Tag)) != window.listed)
    Refresh(window);
}

}  // namespace aWindow
