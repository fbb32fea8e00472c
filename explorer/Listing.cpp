#include "explorer/Listing.h"

#include "databank/Data.h"
#include "explorer/MainBox.h"
#include "explorer/Survey.h"
#include "interface/File.h"
#include "logs/Logs.h"
#include "platform/Error.h"
#include "platform/Files.h"

namespace aWindow {

namespace {

// Lets pending events run; false when the user closed the window meanwhile.
bool StillOpenAfterEvents(const Window& window) {
  MainBox::State().screen->ProcessPendingEvents();
  return window.view != nullptr;
}

std::string Joined(const std::string& a, const std::string& b) {
  return a.empty() || b.empty() ? a + b : a + "; " + b;
}

// Why a data-storage listing that ended at the empty entry of line `line`
// ended before the end of the file, or "" when it reached the end: blank
// lines after the last entry hold nothing that the list misses.
std::string StopReason(const std::string& path, long line, const explorer::FileSurvey& survey,
                       const std::optional<platform::Stamp>& before) {
  if (!platform::FileExists(path)) return "listing stopped: the file is gone";
  if (platform::StampOf(path) != before) return "listing stopped: the file changed while it was listed";
  if (line <= survey.last_filled) return "listing stopped: line " + std::to_string(line) + " has no \"=\"";
  return "";
}

std::string ListDataStorage(Window& window, const std::string& path) {
  std::string file = Data::ResolveDatabank(path);
  explorer::FileSurvey survey = explorer::Survey(file);
  std::string note = survey.bare_line_feeds ? explorer::BareLineFeedsNote(file) : "";
  if (!StillOpenAfterEvents(window)) return note;
  long line = 0;
  // A file that vanishes or is locked midway ends the listing; what was
  // listed stays, and the window says why it is incomplete.
  std::string failed;
  try {
    Data::ListDataStorage(
        path, [&](const std::string& item) { window.view->AddSortedItem(item); },
        [&] {
          window.view->Progress(++line, survey.lines);
          return StillOpenAfterEvents(window);
        });
  } catch (const platform::Error& error) {
    failed = "listing stopped: " + std::string(error.what());
  }
  // The window holds the entries now; the store's copy of the file's text,
  // and its index of the lines, would only double them.
  Data::ForgetListings();
  if (!failed.empty()) return Joined(failed, note);
  if (window.view == nullptr) return note;
  return Joined(StopReason(file, line, survey, window.listed), note);
}

std::string ListCommandFlow(Window& window, std::string& path) {
  std::string text;
  try {
    text = File::ReadTopEntry(path);
  } catch (const platform::Error&) {
    return "";
  }
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    window.view->AddPlainItem(text.substr(start, end - start));
  return "";
}

std::string ListLog(Window& window, const std::string& path) {
  long total = explorer::Survey(path).lines;
  long line = 0;
  try {
    platform::TextFile file(path, platform::TextFile::Mode::kRead);
    std::string text;
    while (file.ReadLine(text)) {
      window.view->AddPlainItem(text);
      window.view->Progress(++line, total);
      if (!StillOpenAfterEvents(window)) return "";
    }
    file.Close();
  } catch (const platform::Error& error) {
    // A file that cannot be opened lists nothing, and its window goes.
    return line > 0 ? "listing stopped: " + std::string(error.what()) : "";
  }
  return "";
}

}  // namespace

std::string LoadingCaption(const std::string& format) {
  if (format == "DSP") return "Loading data... ";
  if (format == "CFP") return "Loading command info... ";
  return "Loading log file... ";
}

void FillList(Window& window, std::string& path) {
  // A listing elsewhere (one that opened this window from its events) may
  // hold its log lines in a batch: the file shown holds every line logged
  // before it opened, whichever format shows it.
  Logs::Flush();
  window.listing = true;
  window.listing_path = path;
  window.listed = platform::StampOf(Data::ResolveDatabank(path));
  std::string note;
  if (window.format == "DSP") note = ListDataStorage(window, path);
  if (window.format == "CFP") note = ListCommandFlow(window, path);
  if (window.format == "Log") note = ListLog(window, path);
  window.listing = false;
  window.listing_path.clear();
  if (window.view != nullptr) window.view->ListingEnded(note);
}

}  // namespace aWindow
