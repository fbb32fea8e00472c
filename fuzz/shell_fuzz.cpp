// The shell's line splitter and the command-line parser on arbitrary lines:
// the line is split and its words checked as nuvik checks them before any
// command runs (nothing runs here).
#include <algorithm>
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
  // (Words that hold such text themselves may see it quoted back.)
  bool quotes_words = std::any_of(split.words.begin(), split.words.end(), [](const std::string& word) {
    return word.find("words") != std::string::npos;
  });
  if (!quotes_words)
    fuzz::Require(
        err.str().find("words  (") == std::string::npos && err.str().find("words (") == std::string::npos,
        "a rejection for extra words names them");
  return 0;
}
