#include "cli/Runner.h"

#include <CLI/CLI.hpp>
#include <istream>
#include <optional>
#include <sstream>

#include "cli/Commands.h"
#include "platform/Error.h"

namespace cli {

namespace {

std::string Synopsis(const Command& command) {
  std::string text = "nuvik " + command.name;
  for (const Command::Argument& argument : command.arguments) text += " " + argument.name;
  return text;
}

// Checks the words after the command with the parser: their count, and the
// arguments that must be whole numbers. Every word is taken as an argument,
// so negative numbers and values that begin with "-" stand as they are.
std::vector<std::string> ParseArguments(const Command& command, std::vector<std::string> words) {
  if (!words.empty() && words.front() == "--") words.erase(words.begin());
  CLI::App parser{command.summary, command.name};
  parser.set_help_flag();
  std::vector<std::string> values(command.arguments.size());
  std::vector<long> numbers(command.arguments.size());
  for (size_t i = 0; i < command.arguments.size(); ++i) {
    const Command::Argument& argument = command.arguments[i];
    if (argument.number)
      parser.add_option(argument.name, numbers[i])->required();
    else
      parser.add_option(argument.name, values[i])->required();
  }
  std::vector<std::string> reversed{words.rbegin(), words.rend()};
  reversed.push_back("--");
  parser.parse(reversed);
  for (size_t i = 0; i < command.arguments.size(); ++i)
    if (command.arguments[i].number) values[i] = std::to_string(numbers[i]);
  return values;
}

}  // namespace

std::string CommandHelp(const std::string& name) {
  const Command* command = FindCommand(name);
  if (command == nullptr) return "";
  return "usage: " + Synopsis(*command) + "\n  " + command->summary + "\n";
}

std::string Help() {
  std::string text =
      "usage: nuvik [OPTIONS] COMMAND ARG...\n"
      "       nuvik [OPTIONS] shell      (commands from standard input, one a line)\n"
      "\n"
      "Options (before COMMAND):\n"
      "  --log        start the three logs afresh and log every operation\n"
      "  --keep-logs  the same, keeping the previous logs as their .x generation\n"
      "  --init       start the databank store, interface files and STATUS client first\n"
      "  --help       this help; COMMAND --help: the help of one command\n"
      "\n"
      "Commands:\n";
  for (const Command& command : AllCommands()) {
    std::string synopsis = Synopsis(command).substr(6);
    if (synopsis.size() < 40) synopsis.resize(40, ' ');
    text += "  " + synopsis + " " + command.summary + "\n";
  }
  text +=
      "\nDrives: X:\\ is $NUVIK_DRIVE_X, else $NUVIK_ROOT/X (default ~/.local/share/nuvik/X);\n"
      "the program directory is $NUVIK_PROGRAM_DIR when set.\n";
  return text;
}

std::optional<ParsedCommand> ParseCommand(const std::vector<std::string>& words, std::ostream& out,
                                          std::ostream& err, const std::string& prefix, Outcome& outcome) {
  const std::string& name = words.front();
  const Command* command = FindCommand(name);
  if (command == nullptr) {
    err << prefix << "unknown command '" << name << "' (nuvik --help lists the commands)\n";
    outcome = Outcome::kRejected;
    return std::nullopt;
  }
  std::vector<std::string> arguments(words.begin() + 1, words.end());
  if (arguments.size() == 1 && arguments.front() == "--help") {
    out << CommandHelp(name);
    outcome = Outcome::kDone;
    return std::nullopt;
  }
  try {
    return ParsedCommand{command, ParseArguments(*command, arguments)};
  } catch (const CLI::ParseError& error) {
    err << prefix << name << ": " << error.what() << " (usage: " << Synopsis(*command) << ")\n";
    outcome = Outcome::kRejected;
    return std::nullopt;
  }
}

Outcome RunParsed(const ParsedCommand& parsed, std::ostream& out, std::ostream& err, const std::string& prefix) {
  try {
    parsed.command->run(parsed.values, out);
    return Outcome::kDone;
  } catch (const std::exception& error) {
    out.flush();
    err << prefix << parsed.command->name << ": " << error.what() << "\n";
    return Outcome::kFailed;
  }
}

Outcome RunCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                   const std::string& prefix) {
  Outcome outcome = Outcome::kDone;
  std::optional<ParsedCommand> parsed = ParseCommand(words, out, err, prefix, outcome);
  return parsed ? RunParsed(*parsed, out, err, prefix) : outcome;
}

std::vector<std::string> SplitShellLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : line) {
    if (quote != 0) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

Outcome RunShell(std::istream& in, std::ostream& out, std::ostream& err) {
  Outcome worst = Outcome::kDone;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = SplitShellLine(line);
    if (words.empty() || words.front().front() == '#') continue;
    Outcome outcome = RunCommand(words, out, err, "nuvik: line " + std::to_string(number) + ": ");
    if (static_cast<int>(outcome) > static_cast<int>(worst)) worst = outcome;
    // Answers go out before the shell waits for its next line (a program
    // that drives it line by line reads each answer), not after every line
    // of a script that is already there.
    if (in.rdbuf()->in_avail() <= 0) out.flush();
  }
  return worst;
}

}  // namespace cli
