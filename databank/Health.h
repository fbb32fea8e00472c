#pragma once

#include <string>
#include <string_view>
#include <vector>

// The health check of a databank file: what a reader of the store would take
// otherwise than its writer meant (findings), and what is harmless but worth
// a look (notes). The check reads only; the reading rules stay as they are.
namespace Data {

struct Remark {
  enum class Kind { kFinding, kNote };
  Kind kind;
  long line;  // counted from 1; for this count CR LF, a lone CR and a lone LF each end a line
  std::string text;
  bool operator==(const Remark&) const = default;
};

// Findings: LF-only and lone-CR line ends, a last line without a line end,
// NUL and other control bytes, non-blank lines without "=", a key that stands
// again on a later line (only the first counts). Notes: blank lines, blanks at
// the very start or end of a line, invalid UTF-8. Blanks around "=" are the
// canonical form and neither. In the order of the lines.
std::vector<Remark> ExamineDatabankText(std::string_view bytes);

// Examines the file of `databank` (a name or a path, resolved as every
// operation resolves it); a file that cannot be read raises platform::Error.
std::vector<Remark> CheckDatabank(const std::string& databank);

// A key whose answer (what Query gives) a rewrite would change.
struct ChangedAnswer {
  std::string key;     // as its line writes it
  std::string before;  // the answer now
  std::string after;   // the answer after the rewrite ("": absent)
  bool operator==(const ChangedAnswer&) const = default;
};

struct LineEndFix {
  long line_ends = 0;  // LF-only line ends found
  // The keys whose answers the fix would change, in the order of the lines
  // that answer now; when there is any, nothing was written.
  std::vector<ChangedAnswer> changed_answers;
  bool Made() const { return changed_answers.empty(); }
};

// Rewrites every LF-only line end of the databank's file as CR LF, through
// the store's safe replacement under the writers' lock (nothing is written
// when there is none), unless that would change what a key answers: every
// key that answers keeps its answer, but for an answer that ran on over such
// a line end, which is cut at it. Keys that come to light anew, from lines
// that the store read as part of another line, are what the fix is for.
LineEndFix FixLineEnds(const std::string& databank);

}  // namespace Data
