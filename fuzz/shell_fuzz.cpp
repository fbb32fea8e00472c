// The shell's line splitter and the command-line parser on arbitrary lines:
// the line is split and its words checked as nuvik checks them before any
// command runs (nothing runs here).
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "cli/Runner.h"
#include "fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  cli::ShellLine split = cli::SplitShellLine(line);
  fuzz::Require(split.open_quote == std::string::npos || split.open_quote < line.size(),
                "an open quote stands in the line");
  if (split.words.empty()) return 0;
  std::ostringstream out;
  std::ostringstream err;
  cli::Outcome outcome = cli::Outcome::kDone;
  cli::ParseCommand(split.words, out, err, "", outcome);
  fuzz::Require(outcome != cli::Outcome::kRejected || err.str().find("(usage: ") != std::string::npos ||
                    err.str().find("unknown command") != std::string::npos,
                "a rejection says what is wrong and how the command is used");
  // A rejection for extra words ("COMMAND: unexpected word(s) ...", at the
  // start: words quoted later may hold the same text) names them, quoted.
  std::string extra = split.words[0] + ": unexpected word";
  if (err.str().rfind(extra, 0) == 0) {
    size_t after = extra.size() + (err.str().compare(extra.size(), 1, "s") == 0 ? 1 : 0);
    fuzz::Require(err.str().compare(after, 2, " '") == 0, "a rejection for extra words names them");
  }
  return 0;
}
