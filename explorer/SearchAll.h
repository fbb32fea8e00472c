#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "databank/Data.h"
#include "explorer/SearchMatch.h"

namespace platform {
class TextFile;
}

// "Search all databanks": the entries of every databank that the root
// databank names, and of every databank that those name in turn, whose key or
// value contains a text. Apart from the window that shows it.
namespace explorer {

struct SearchHit {
  std::string databank;  // as it was first named: a Windows path
  Data::Entry entry;     // as the databank's window lists it
};

// A databank that was named but could not be read (wholly or from some line
// on), and the file layer's reason.
struct UnreadDatabank {
  std::string databank;
  std::string reason;
};

// The results as CSV: a "databank,key,value" header, then a record a hit
// (CR LF), quoted where needed.
std::string ResultsCsv(const std::deque<SearchHit>& hits);

// The databank that `value` names for the search: the drive path it holds
// (as following its entry takes it), when that path names an existing file
// that the explorer opens as data storage (no "." in it, as MainBox's guess
// decides); else "". Where such a path names something that is no file to
// read (a FIFO, a device, a link that leads nowhere or round in a loop),
// `passed_over` receives why.
std::string NamedDatabank(const std::string& value, std::string* passed_over = nullptr);

// One search, done in slices by Step so that the windows go on working in
// between. It reads each databank as its window would list it (the entries up
// to the first line without a key and a value) straight from the file through
// the platform layer, keeping the file open between slices; it never calls
// the store, so a slice may run while a listing of the store lets pending
// events run. Each file is read once, however many names lead to it: names
// are compared as host paths with every link resolved, so cycles end.
class DatabankSearch {
 public:
  // A search for `text` (contained in a key or a value, ASCII letter case
  // aside, unless `options` say otherwise) that begins at the databank
  // `root`. An empty text finds nothing. Raises platform::Error for a
  // regular expression that does not parse.
  DatabankSearch(std::string text, const std::string& root, SearchOptions options = {});
  ~DatabankSearch();
  DatabankSearch(const DatabankSearch&) = delete;
  DatabankSearch& operator=(const DatabankSearch&) = delete;

  // Reads on for at most `lines` lines, handing each entry that matches to
  // `found` as it comes. Returns false once every databank has been read.
  bool Step(long lines, const std::function<void(const SearchHit&)>& found);
  // Ends the search where it stands: the file being read is closed, the
  // databanks not yet read are forgotten, the counts stay.
  void Stop();

  bool Done() const { return file_ == nullptr && pending_.empty(); }
  // The databank being read, or "" between two and at the end.
  const std::string& Reading() const { return reading_; }
  long Matches() const { return matches_; }
  // The databanks that hold at least one match so far.
  long DatabanksMatched() const { return matched_databanks_; }
  // The databanks read to their end or given up.
  long DatabanksRead() const { return read_; }
  const std::vector<UnreadDatabank>& Unread() const { return unread_; }
  // The databanks named but passed over, and why: no file to read, or a
  // file that lists no entries (empty, binary, its first line without "=").
  // They do not count as searched.
  const std::vector<UnreadDatabank>& PassedOver() const { return passed_over_; }

  // "N matches in M databanks", with the databanks searched, the one being
  // read, those passed over and those that could not be read.
  std::string Summary() const;

 private:
  // Queues `databank` unless its file is queued or read already.
  void Name(const std::string& databank);
  // Opens the next databank of the queue; false when none is left.
  bool OpenNext();
  // Reads one line of the open databank; false at the end of its listing.
  bool ReadLine(const std::function<void(const SearchHit&)>& found);
  void CloseCurrent();
  // Names `databank` among those passed over, once.
  void PassOver(const std::string& databank, const std::string& why);

  SearchMatch match_;
  std::deque<std::string> pending_;
  std::set<std::string> named_host_paths_;
  std::unique_ptr<platform::TextFile> file_;
  std::string reading_;
  std::string line_;
  bool current_matched_ = false;
  long current_lines_ = 0;    // lines of the open databank read so far
  long current_entries_ = 0;  // entries among them
  bool current_unread_ = false;
  std::string current_passed_over_;  // why the open databank is passed over, once known
  long matches_ = 0;
  long matched_databanks_ = 0;
  long read_ = 0;
  std::vector<UnreadDatabank> unread_;
  std::vector<UnreadDatabank> passed_over_;
};

}  // namespace explorer
