#include "cli/Runner.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <sstream>

#include "cli/ChangeCommands.h"
#include "cli/Commands.h"
#include "cli/PathArguments.h"
#include "cli/ShellBatch.h"
#include "platform/Error.h"
#include "platform/HostHelp.h"

namespace cli {

namespace {
size_t EditDistance(const std::string& a, const std::string& b);
}  // namespace

std::string NearestWord(const std::string& word, const std::vector<std::string>& known) {
  std::string nearest;
  size_t best = SIZE_MAX;
  for (const std::string& candidate : known) {
    size_t distance = EditDistance(word, candidate);
    if (distance < best) best = distance, nearest = candidate;
  }
  return nearest;
}

namespace {

std::string Synopsis(const Command& command) {
  std::string text = "nuvik " + command.name;
  for (const std::string& flag : command.flags) text += " [" + flag + "]";
  for (const Command::Argument& argument : command.arguments)
    text += argument.optional ? " [" + argument.name + "...]"
                              : " " + argument.name + (argument.repeated ? "..." : "");
  return text;
}

// The number of one-letter edits (insert, delete, replace) that make `a` `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool IsThirtyTwoBitDecimal(const std::string& word) {
  int32_t value = 0;
  const char* end = word.data() + word.size();
  auto [stop, error] = std::from_chars(word.data(), end, value);
  return !word.empty() && error == std::errc() && stop == end;
}

std::string Quoted(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "'" : " '") + word + "'";
  return text;
}

// A rejection by the parser in the tool's own words: what is missing, what is
// too much, or which number is no number.
struct Rejection {
  std::string reason;
};

// Checks the words after the command with the parser: their count, and the
// arguments that must be plain decimal 32-bit whole numbers. Every word is
// taken as an argument, so negative numbers and values that begin with "-"
// stand as they are.
std::vector<std::string> ParseArguments(const Command& command, std::vector<std::string> words,
                                        size_t& flag_words) {
  // A flag declared as "--name VALUE" takes the next word: a whole number
  // for SECONDS, any text else.
  std::vector<std::string> given_flags;
  for (const std::string& declared : command.flags) {
    std::string flag = declared.substr(0, declared.find(' '));
    bool takes_value = flag.size() != declared.size();
    bool takes_number = declared.ends_with(" SECONDS");
    auto end = std::find(words.begin(), words.end(), "--");
    auto found = std::find(words.begin(), end, flag);
    if (found == end) continue;
    given_flags.push_back(flag);
    if (takes_value) {
      if (found + 1 == end) throw Rejection{flag + " takes " + declared.substr(flag.size() + 1)};
      if (takes_number && !IsThirtyTwoBitDecimal(found[1]))
        throw Rejection{flag + " takes a whole number from -2147483648 to 2147483647"};
      given_flags.push_back(found[1]);
      words.erase(found + 1);
    }
    words.erase(found);
  }
  // Where options may stand (a command that takes any, before "--"), a word
  // that begins with "--" is one: an option this command does not know is a
  // typo, never a databank or a value (those are written after "--").
  if (!command.flags.empty()) {
    auto end = std::find(words.begin(), words.end(), "--");
    auto unknown =
        std::find_if(words.begin(), end, [](const std::string& word) { return word.starts_with("--"); });
    if (unknown != end) {
      std::vector<std::string> known;
      for (const std::string& declared : command.flags)
        known.push_back(declared.substr(0, declared.find(' ')));
      throw Rejection{"unknown option '" + *unknown + "' (the nearest is " + NearestWord(*unknown, known) +
                      "; a word that begins with \"--\" as no option is written after \"--\")"};
    }
  }
  if (!words.empty() && words.front() == "--") words.erase(words.begin());
  // A repeated last argument takes every word from its place on, as the
  // words stand: the parser would read "[a,b]" as the two words a and b, and
  // "[]" as none, so it sees only the words before that place.
  bool takes_rest = !command.arguments.empty() && command.arguments.back().repeated;
  size_t fixed = command.arguments.size() - (takes_rest ? 1 : 0);
  size_t head_size = takes_rest ? std::min(fixed, words.size()) : words.size();
  std::vector<std::string> head(words.begin(), words.begin() + static_cast<long>(head_size));
  std::vector<std::string> repeated(words.begin() + static_cast<long>(head_size), words.end());
  CLI::App parser{command.summary, command.name};
  parser.set_help_flag();
  std::vector<std::string> values(fixed);
  std::optional<Rejection> bad_number;
  for (size_t i = 0; i < fixed; ++i) {
    const Command::Argument& argument = command.arguments[i];
    if (argument.number) {
      auto check = [&bad_number, name = argument.name](std::string& word) -> std::string {
        if (IsThirtyTwoBitDecimal(word)) return "";
        bad_number =
            Rejection{name + " must be a whole number from -2147483648 to 2147483647, not '" + word + "'"};
        return "not a 32-bit number";
      };
      parser.add_option(argument.name, values[i])->required()->check(CLI::Validator(check, "NUMBER"));
    } else {
      parser.add_option(argument.name, values[i])->required();
    }
  }
  // CLI11 takes a vector of words in reverse order (it pops them from the
  // back). The "--" pushed last is thus read first and makes every word
  // positional, so that a value beginning with "-" stays a value.
  std::vector<std::string> reversed{head.rbegin(), head.rend()};
  reversed.push_back("--");
  bool parsed = true;
  try {
    parser.parse(reversed);
  } catch (const CLI::ParseError&) {
    parsed = false;
  }
  if (!parsed || (takes_rest && repeated.empty() && !command.arguments.back().optional)) {
    if (words.size() < command.arguments.size())
      throw Rejection{command.arguments[words.size()].name + " is required"};
    if (bad_number) throw *bad_number;
    std::vector<std::string> extra(words.begin() + static_cast<long>(command.arguments.size()), words.end());
    throw Rejection{(extra.size() == 1 ? "unexpected word " : "unexpected words ") + Quoted(extra)};
  }
  values.insert(values.end(), repeated.begin(), repeated.end());
  values.insert(values.begin(), given_flags.begin(), given_flags.end());
  flag_words = given_flags.size();
  return values;
}

bool fast_path = true;

// Whether an argument names a databank or a file that the command opens
// through the library (FILE of apply and import is read from the host as
// it stands).
bool NamesFile(const Command::Argument& argument) {
  for (const char* name : {"DB", "A", "B", "NAME", "PATH", "FOLDER", "LOG"})
    if (argument.name == name) return true;
  return false;
}

// Gives each argument that names a file its drive form and warns of a drive
// letter without its separator.
void TakePaths(ParsedCommand& parsed, std::ostream& err, const std::string& prefix) {
  const std::vector<Command::Argument>& arguments = parsed.command->arguments;
  for (size_t i = parsed.flag_words; i < parsed.values.size(); ++i) {
    // A repeated last argument takes every word from its place on.
    const Command::Argument& argument = arguments[std::min(i - parsed.flag_words, arguments.size() - 1)];
    if (!NamesFile(argument)) continue;
    parsed.values[i] = TakePathArgument(parsed.values[i], err, prefix);
  }
}

// The words after a command's name as the parser gives them back, found
// without building the parser where the answer is sure: the command takes
// fixed words only (no repeated one), exactly as many are given, none begins
// with "--" (so none is a flag, "--" or "--help"), and each NUMBER is a plain
// decimal 32-bit whole number. The parser then takes each word as it stands,
// so the words are the values. Any other line goes to the parser, which also
// words the rejections.
std::optional<std::vector<std::string>> PlainArguments(const Command& command,
                                                       std::vector<std::string>& words) {
  if (!fast_path || words.size() != command.arguments.size()) return std::nullopt;
  for (size_t i = 0; i < words.size(); ++i) {
    const Command::Argument& argument = command.arguments[i];
    if (argument.repeated || words[i].starts_with("--")) return std::nullopt;
    if (argument.number && !IsThirtyTwoBitDecimal(words[i])) return std::nullopt;
  }
  return std::move(words);
}

}  // namespace

void UseFastPath(bool on) { fast_path = on; }

std::string CommandHelp(const std::string& name) {
  const Command* command = FindCommand(name);
  if (command == nullptr) return "";
  std::string text = "usage: " + Synopsis(*command) + "\n  " + command->summary + "\n";
  for (const Command::Argument& argument : command->arguments)
    if (argument.name == "STYLE") text += "\n" + WindowStyleHelp();
  return text;
}

namespace {

// One command of the help: its synopsis in a column of 40, then its summary;
// a wider synopsis stands alone, its summary on the next line at the column.
// help2man makes one tagged entry of the manual page of a name and a text that
// two blanks or more separate, or of a name and the indented text below it: a
// single blank would run the entries that follow into one paragraph.
std::string HelpEntry(const std::string& synopsis, const std::string& summary) {
  constexpr size_t kColumn = 43;
  std::string line = "  " + synopsis;
  std::string text;
  if (line.size() + 2 > kColumn) {
    text = line + "\n";
    line.clear();
  }
  line.resize(kColumn, ' ');
  return text + line + summary + "\n";
}

}  // namespace

std::string Help() {
  std::string text =
      "usage: nuvik [OPTIONS] COMMAND ARG...\n"
      "       nuvik [OPTIONS] shell [FILE]   (commands from FILE or standard input, one a line)\n"
      "\n"
      "Options (before COMMAND):\n"
      "  --log        start the three logs afresh and log every operation\n"
      "  --keep-logs  the same, keeping the previous logs as their .x generation\n"
      "  --init       start the databank store, interface files and STATUS client first\n"
      "  --help       this help; COMMAND --help: the help of one command\n"
      "  --version    the version of nuvik\n"
      "\n"
      "Commands:\n";
  for (const Command& command : AllCommands())
    text += HelpEntry(Synopsis(command).substr(6), command.summary);
  text += "\n" + WindowStyleHelp();
  text +=
      "\nExit status: 0 done, 1 an operation failed (or diff found differences), 2 a rejected\n"
      "command line, 3 an absent value of query --exit-status, 4 a condition that did not hold\n"
      "(--if-value, --if-absent, ?= of apply). A VALUE or TEXT \"-\" is read from standard input.\n" +
      platform::DrivesHelp();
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
  ParsedCommand parsed{command, {}};
  if (std::optional<std::vector<std::string>> values = PlainArguments(*command, arguments)) {
    parsed.values = std::move(*values);
  } else {
    try {
      parsed.values = ParseArguments(*command, arguments, parsed.flag_words);
    } catch (const Rejection& rejection) {
      err << prefix << name << ": " << rejection.reason << " (usage: " << Synopsis(*command) << ")\n";
      outcome = Outcome::kRejected;
      return std::nullopt;
    }
  }
  try {
    TakePaths(parsed, err, prefix);
  } catch (const std::exception& error) {
    err << prefix << name << ": " << error.what() << "\n";
    outcome = Outcome::kFailed;
    return std::nullopt;
  }
  return parsed;
}

namespace {

// The way out of an error of the file layer, where the tool knows one: a
// missing folder is made by the user, never by the tools.
std::string WayOut(const platform::Error& error) {
  if (error.reason() != "path not found" || error.host_path().empty()) return "";
  std::filesystem::path folder = std::filesystem::path(error.host_path()).parent_path();
  return " (the folder " + folder.string() + " is missing, and nuvik makes no folders: mkdir -p '" +
         folder.string() + "')";
}

// What a command works on, for a message: the file its first DB, A, NAME,
// PATH, FOLDER or LOG names, else the command itself.
std::string Subject(const ParsedCommand& parsed) {
  const std::vector<Command::Argument>& arguments = parsed.command->arguments;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i].name;
    bool names_a_file =
        name == "DB" || name == "A" || name == "NAME" || name == "PATH" || name == "FOLDER" || name == "LOG";
    if (names_a_file && parsed.flag_words + i < parsed.values.size())
      return parsed.values[parsed.flag_words + i];
  }
  return parsed.command->name;
}

}  // namespace

Outcome RunParsed(const ParsedCommand& parsed, std::ostream& out, std::ostream& err,
                  const std::string& prefix) {
  try {
    // A VALUE or TEXT "-" is read now, once the command is sure to run.
    std::vector<std::string> values = parsed.values;
    const std::vector<Command::Argument>& arguments = parsed.command->arguments;
    // (Without a repeated argument, the words after the flags' are one each.)
    bool one_word_each = arguments.empty() || !arguments.back().repeated;
    size_t flag_words = values.size() - std::min(values.size(), arguments.size());
    for (size_t i = 0; one_word_each && i < arguments.size(); ++i)
      if (arguments[i].name == "VALUE" || arguments[i].name == "TEXT")
        values[flag_words + i] = ValueOrInput(values[flag_words + i], arguments[i].queue_text);
    parsed.command->run(values, out);
    return Outcome::kDone;
  } catch (const AbsentResult&) {
    return Outcome::kAbsent;
  } catch (const NoDatabank& none) {
    out.flush();
    for (const std::string& text : none.texts) err << prefix << parsed.command->name << ": " << text << "\n";
    return none.differ ? Outcome::kFailed : none.absent ? Outcome::kAbsent : Outcome::kDone;
  } catch (const Differ&) {
    return Outcome::kFailed;
  } catch (const ConditionFailed& failed) {
    out.flush();
    err << prefix << parsed.command->name << ": " << failed.what() << "\n";
    return Outcome::kConditionFailed;
  } catch (const std::bad_alloc&) {
    out.flush();
    err << prefix << parsed.command->name << ": out of memory while working on " << Subject(parsed) << "\n";
    return Outcome::kFailed;
  } catch (const RejectedWords& rejected) {
    out.flush();
    err << prefix << parsed.command->name << ": " << rejected.what()
        << " (usage: " << Synopsis(*parsed.command) << ")\n";
    return Outcome::kRejected;
  } catch (const platform::Error& error) {
    out.flush();
    err << prefix << parsed.command->name << ": " << error.what() << WayOut(error) << "\n";
    return Outcome::kFailed;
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

ShellLine SplitShellLine(const std::string& line) {
  ShellLine split;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote != 0) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      split.open_quote = i;
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) split.words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) split.words.push_back(word);
  if (quote == 0) split.open_quote = std::string::npos;
  return split;
}

std::string ShortUsage() {
  return "usage: nuvik [OPTIONS] COMMAND ARG...   (nuvik --help lists the commands and options)\n"
         "       nuvik [OPTIONS] shell [FILE]\n";
}

std::string ShellHelp() {
  return "usage: nuvik [OPTIONS] shell [FILE]\n"
         "\n"
         "Runs commands one a line, from FILE or else from standard input, in one process,\n"
         "so the caches carry over from line to line. A line is a command and its words as\n"
         "on the command line, without \"nuvik\"; words are split at blanks, and '...' or\n"
         "\"...\" keep blanks in a word. Empty lines and lines that begin with # are passed\n"
         "over. Lines between \"begin DB\" and \"commit\" (set and remove of DB, with their\n"
         "--if-value and --if-absent) are made together or not at all at \"commit\";\n"
         "\"rollback\" drops them. A person at a terminal gets the prompt \"nuvik> \". The\n"
         "exit status is the worst of the lines: 0 all went well, 1 an operation failed (or a\n"
         "condition did not hold, or a batch was left open), 2 a line was rejected.\n";
}

Outcome RunShell(std::istream& in, std::ostream& out, std::ostream& err, const std::string& prompt) {
  Outcome worst = Outcome::kDone;
  ShellBatch batch;
  std::string line;
  auto prompted = [&]() -> std::ostream& {
    if (!prompt.empty()) out << prompt << std::flush;
    return out;
  };
  for (long number = 1; prompted() && std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string prefix = "nuvik: line " + std::to_string(number) + ": ";
    ShellLine split = SplitShellLine(line);
    const std::vector<std::string>& words = split.words;
    if (split.open_quote != std::string::npos) {
      err << prefix << "the quote " << line[split.open_quote] << " at column " << split.open_quote + 1
          << " is not closed\n";
      worst = batch.Void(number, Outcome::kRejected);
      continue;
    }
    // A first word may be empty (""): that is a command name to refuse, not a comment.
    if (words.empty() || words.front().starts_with('#')) continue;
    Outcome outcome = batch.Takes(words) ? batch.Take(words, number, out, err, prefix)
                                         : RunCommand(words, out, err, prefix);
    if (outcome == Outcome::kAbsent) outcome = Outcome::kDone;  // the shell's status counts failures only
    if (outcome == Outcome::kConditionFailed) outcome = Outcome::kFailed;
    if (static_cast<int>(outcome) > static_cast<int>(worst)) worst = outcome;
    // Answers go out before the shell waits for its next line (a program
    // that drives it line by line reads each answer), not after every line
    // of a script that is already there.
    if (in.rdbuf()->in_avail() <= 0) out.flush();
  }
  Outcome unfinished = batch.End(err);
  if (static_cast<int>(unfinished) > static_cast<int>(worst)) worst = unfinished;
  return worst;
}

}  // namespace cli
