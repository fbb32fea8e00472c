#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databank/Data.h"

// Several entry writes of one databank made as one write.
namespace Data {

class WriteLock;

// Set and RemoveEntry, each by its own rules and with its own result byte for
// byte (in place and padded, appended, or by the standard method), made on the
// databank's text held in memory; Commit writes the outcome by one
// replacement of the file (one rename, synced), so that readers and a crash
// see the content from before all the steps or from after all of them, never
// a part. The caller holds the databank's writers' lock from before the Batch
// is made (it reads the file then) until Commit, which takes the lock held,
// has returned, and asks Query its questions before: the steps are not
// visible to Query until Commit.
class Batch {
 public:
  // Reads the databank `databank`, whose file is at the resolved `path`.
  Batch(const std::string& databank, const std::string& path);

  // Set(databank, key, value), refusals included.
  void Set(const std::string& key, std::string value);
  // RemoveEntry(databank, key).
  void RemoveEntry(const std::string& key);
  // Set, or RemoveEntry where the change's value is blank.
  void Change(const BatchChange& change);
  // Appends `text` as platform::AppendText does: a last line that lacks its
  // line end is ended first.
  void Append(const std::string& text);

  // The value that `key` holds in the text as the steps so far left it (its
  // first line's, trimmed; "" when absent), as Query would answer from it.
  std::string Holds(const std::string& key) const;

  // Writes the text when a step changed it (nothing is written otherwise),
  // then logs each step's lines as Set and RemoveEntry log them. Returns the
  // file serial of the new file, 0 when nothing was written. The store's
  // caches need no word: their rows are checked by the file's stamp, and the
  // replacement is a new file.
  int Commit(const WriteLock& held);

  // The databank's text as the steps so far left it, as Commit would write it.
  std::string Text() const;
  // The text as read ("" for a missing file).
  const std::string& Read() const { return read_; }

 private:
  struct Step {
    bool removal = false;  // a RemoveEntry: its own line comes first
    std::string key;
    std::string value;  // as logged: an in-place value padded
    std::string methods;
    bool rewrote = false;  // by the standard method: its lines show the serials of the replacement
    std::optional<long> inscribed;
  };
  // A line of the text: a view of the text as read, or of a line the batch
  // wrote (kept in `written_`), and the line end it has.
  struct Line {
    std::string_view text;
    std::string_view end;  // "\r\n", "\r" or "" (the last line may lack one)
    uint64_t key = 0;      // the hash of its key in lower case; 0: it holds no "="
    bool live = true;      // a standard method dropped it
  };
  void Apply(Step& step);
  void StandardMethod(Step& step);
  void AddLines(std::string_view text);
  // The live lines that hold "=" and whose key is `key` (letter case aside):
  // `each` runs for each, in order, until it returns false.
  void ForLinesOf(const std::string& key, const std::function<bool(size_t)>& each) const;
  // The first such line, or none.
  std::optional<size_t> FirstLineOf(const std::string& key) const;

  std::string databank_;
  std::string path_;
  bool writable_ = false;  // a databank path that Set writes (not empty, not a folder)
  bool exists_ = false;    // the file existed when the Batch read it
  bool present_ = false;   // it exists, or a step has made it
  bool changed_ = false;
  // A standard method ran: the text is written line by line with CR LF,
  // without blank lines and lines that begin or end with "=".
  bool rewritten_ = false;
  size_t filtered_ = 0;  // the lines before it were looked at by a standard method
  int read_serial_ = 0;
  std::string read_;                 // the text as read
  std::deque<std::string> written_;  // the lines the steps wrote (stable addresses)
  std::vector<Line> lines_;
  // The lines as read that hold "=", by key hash and then by place: a step
  // finds its key's lines by a binary search. Lines added later are few and
  // looked at one by one (from `indexed_` on).
  std::vector<std::pair<uint64_t, size_t>> index_;
  size_t indexed_ = 0;
  std::vector<Step> steps_;
};

}  // namespace Data
