#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/Runner.h"
#include "databank/Data.h"

namespace cli {

// The lines of the shell from "begin DB" to "commit": their set and remove
// lines (with their --if-value and --if-absent conditions) are collected and
// made at "commit" as one batch of DB, together or not at all; "rollback"
// drops them. Between the two only set and remove of DB may stand: a line
// there that is refused or cannot run (another command, another databank, a
// set without its VALUE, an unclosed quote) voids the batch, so that its
// "commit" writes nothing and fails.
class ShellBatch {
 public:
  // Whether the batch takes the line: it opens, collects or closes one.
  bool Takes(const std::vector<std::string>& words) const;
  // Takes the line of number `line`; problems go to `err` after `prefix`.
  Outcome Take(const std::vector<std::string>& words, long line, std::ostream& out, std::ostream& err,
               const std::string& prefix);
  // Marks the open batch, if any, as voided by the refused line `line`;
  // gives back `outcome`, the line's own.
  Outcome Void(long line, Outcome outcome);
  // At the end of the input: a batch still open is dropped, and said so.
  Outcome End(std::ostream& err);

 private:
  bool open_ = false;
  long begun_ = 0;
  long voided_ = 0;  // the first refused line of the open batch; 0: none
  std::string databank_;
  std::vector<Data::BatchChange> changes_;
  std::vector<Data::BatchCondition> conditions_;
};

}  // namespace cli
