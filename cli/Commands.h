#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One command of nuvik: its words on the command line, thin over one library
// operation. Arguments marked as numbers are checked by the parser before the
// operation runs; a last argument marked as repeated takes one word or more.
struct Command {
  struct Argument {
    std::string name;
    bool number = false;
    bool repeated = false;
    bool optional = false;  // a repeated last argument that may take no word
    // A VALUE or TEXT given as "-" is read from standard input (where "-"
    // reads it) before the command runs; a queue text has its line ends made
    // CR LF then.
    bool queue_text = false;
  };
  std::string name;
  std::vector<Argument> arguments;
  std::string summary;
  std::function<void(const std::vector<std::string>&, std::ostream&)> run;
  // Flags the command takes ("--fix-line-ends"); those given come first in
  // the words that `run` gets.
  std::vector<std::string> flags = {};
};

// Raised by `query --exit-status` for an absent value: exit status 3
// (Outcome::kAbsent).
struct AbsentResult {};

// Raised by list, query, export and diff, after what they printed, when a
// databank names no file, so that a mistyped name is not taken for an empty
// databank: each of `texts` (platform::WhyNoFile) goes to standard error on
// a line of its own, and the exit status stays what the command's result
// gives (0; 3 for query --exit-status when `absent`; 1 for diff when the two
// `differ`).
struct NoDatabank {
  std::vector<std::string> texts;
  bool absent = false;
  bool differ = false;
};

// Raised by a compare-and-set whose condition did not hold (set --if-value,
// apply with "?=" lines): nothing was written; exit status 4
// (Outcome::kConditionFailed), and the text, naming the value found, on
// standard error.
struct ConditionFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Raised by a command whose words the parser took but that refuses them (a
// blank KEY, flags that exclude each other): exit status 2
// (Outcome::kRejected), the reason and the usage on standard error, as for
// any other rejected command line.
struct RejectedWords : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Whether a value or queue text "-" is read from standard input: in a single
// command, not in the shell, whose input is its script.
void ReadDashFromStandardInput(bool on);
bool DashReadsInput();

// What nuvik does while the library waits for another program: it sleeps a
// few milliseconds instead of spinning.
void PauseWhileWaiting();

// Raised by a command that ran to its end and printed its result when that
// result is a failure (check with findings): exit status 1.
struct FailedResult : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const std::vector<Command>& AllCommands();

// What each window style (the STYLE of run and ensure-running) means, as the
// help prints it.
std::string WindowStyleHelp();
const Command* FindCommand(const std::string& name);

// The words of a command's flags (those given come first, a flag's value
// after it) and its other words.
struct Flagged {
  std::vector<std::string> flags;
  std::vector<std::string> words;
  bool Has(const std::string& flag) const;
  // The word after `flag` ("" when it was not given).
  std::string Value(const std::string& flag) const;
};
Flagged SplitFlags(const std::vector<std::string>& words, size_t argument_count);

// A value given as "-" is read from standard input (where "-" reads it), less
// one line end at its end; a queue text has its LF-only line ends made CR LF.
std::string ValueOrInput(const std::string& word, bool queue_text = false);

// Prints `value` followed by one LF.
void PrintValue(std::ostream& out, std::string_view value);

}  // namespace cli
