#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

enum class Outcome { kDone = 0, kFailed = 1, kRejected = 2, kAbsent = 3, kConditionFailed = 4 };

struct Command;

// A command whose words the parser accepted: its flags' words first, then
// the words of its arguments.
struct ParsedCommand {
  const Command* command;
  std::vector<std::string> values;
  size_t flag_words = 0;
};

// Checks a command's words before anything runs. On a rejection (or a help
// request, which it answers) it returns nothing and sets `outcome`. An
// argument that names a databank or a file (DB, A, B, NAME, PATH, FOLDER,
// LOG) is given in its drive form when it is a host path (cli/PathArguments.h),
// and a drive letter without its "\" is warned of on `err`; a host path that
// cannot be mapped fails the command (kFailed).
std::optional<ParsedCommand> ParseCommand(const std::vector<std::string>& words, std::ostream& out,
                                          std::ostream& err, const std::string& prefix, Outcome& outcome);
// Whether ParseCommand takes the words of the plain forms (a command's fixed
// words, no flag, each number plain) as they stand instead of building the
// full parser, which gives the same values; on unless a test switches it off
// to compare the two ways.
void UseFastPath(bool on);

Outcome RunParsed(const ParsedCommand& parsed, std::ostream& out, std::ostream& err,
                  const std::string& prefix);

// Parses and runs one command with its arguments. Problems go to `err` as one
// line, `prefix` (such as "nuvik: " or "nuvik: line 3: ") ahead of it.
Outcome RunCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                   const std::string& prefix);

// Of `known`, the word nearest to `word` (fewest one-letter edits; the
// first of equals): what a mistyped option was meant to be.
std::string NearestWord(const std::string& word, const std::vector<std::string>& known);

// The help of all commands, or of one.
std::string Help();
std::string CommandHelp(const std::string& name);

// A line of the shell split into words: blanks separate, 'single' or
// "double" quotes keep blanks (and join the text next to them), "" is an
// empty word, and a backslash is an ordinary character. A quote that the line
// leaves open makes the line a rejected one.
struct ShellLine {
  std::vector<std::string> words;
  size_t open_quote = std::string::npos;  // the offset of a quote left open
};
ShellLine SplitShellLine(const std::string& line);

// Reads commands from `in`, one a line, and runs them in this process;
// `prompt` (none when empty) is written before each line is read.
Outcome RunShell(std::istream& in, std::ostream& out, std::ostream& err, const std::string& prompt = "");

// What `nuvik` without a command prints, and `nuvik shell --help`.
std::string ShortUsage();
std::string ShellHelp();

}  // namespace cli
