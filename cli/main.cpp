#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/Commands.h"
#include "cli/Runner.h"
#include "cli/Startup.h"
#include "platform/Environment.h"
#include "platform/Hooks.h"

namespace {

// What the parser rejected among nuvik's own options, in the tool's words.
// The options are flags: the one rejection they meet is a value ("--log=x").
std::string OptionProblem(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i][0] == '-'; ++i) {
    std::string word = argv[i];
    if (word.find('=') != std::string::npos)
      return "the option " + word.substr(0, word.find('=')) + " takes no value: " + word;
  }
  return "the options before COMMAND are not understood";
}

}  // namespace

int main(int argc, char** argv) {
  // Installed, nuvik and vesk share one program directory, C:\NUVIK\nuvik,
  // so that a name without a drive is one file to both.
  platform::UseInstalledFolder("nuvik");
  CLI::App app{"nuvik: the databank, interface-file and STATUS operations for scripts and terminals"};
  app.set_help_flag();
  bool log = false;
  bool keep_logs = false;
  bool init = false;
  bool help = false;
  bool version = false;
  app.add_flag("--log", log);
  app.add_flag("--version", version);
  app.add_flag("--keep-logs", keep_logs);
  app.add_flag("--init", init);
  app.add_flag("--help,-h", help);
  app.prefix_command();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError&) {
    std::cerr << "nuvik: " << OptionProblem(argc, argv) << " (nuvik --help)\n";
    return 2;
  }
  std::vector<std::string> words = app.remaining();
  if (version) {
    std::cout << "nuvik " << NUVIK_VERSION << "\n";
    return 0;
  }
  if (help) {
    std::cout << cli::Help();
    return 0;
  }
  if (words.empty()) {
    std::cerr << cli::ShortUsage();
    return 2;
  }
  if (words.front().size() > 1 && words.front()[0] == '-' && words.front() != "--") {
    std::cerr << "nuvik: unknown option " << words.front() << " (the nearest is "
              << cli::NearestWord(words.front(), {"--log", "--keep-logs", "--init", "--help", "--version"})
              << "; nuvik --help)\n";
    return 2;
  }
  if (words.front() == "--") words.erase(words.begin());

  platform::InstallMessageBoxHook([](const platform::MessageBoxRequest& request) {
    std::cerr << "nuvik: " << request.title << ": " << request.text << "\n";
  });
  platform::InstallProcessEventsHook(cli::PauseWhileWaiting);
  platform::InstallWarningHook(
      [](const std::string& text) { std::cerr << "nuvik: warning: " << text << "\n"; });

  bool shell = !words.empty() && words.front() == "shell";
  if (shell && words.size() == 2 && words[1] == "--help") {
    std::cout << cli::ShellHelp();
    return 0;
  }
  if (shell && words.size() > 2) {
    std::cerr << "nuvik: shell: unexpected words after FILE (usage: nuvik shell [FILE])\n";
    return 2;
  }
  std::ifstream script;
  if (shell && words.size() == 2) {
    script.open(words[1], std::ios::binary);
    if (!script) {
      std::cerr << "nuvik: shell: open: file not found or not readable: " << words[1] << "\n";
      return 1;
    }
  }
  // A rejected command line touches nothing: it is checked before the start.
  cli::Outcome outcome = cli::Outcome::kDone;
  std::optional<cli::ParsedCommand> parsed;
  if (!shell) {
    parsed = cli::ParseCommand(words, std::cout, std::cerr, "nuvik: ", outcome);
    if (!parsed) return static_cast<int>(outcome);
  }
  try {
    cli::Start({log, keep_logs, init});
  } catch (const std::exception& error) {
    std::cerr << "nuvik: start: " << error.what() << "\n";
    return 1;
  }
  if (shell) {
    // Buffered streams: the shell sees which input is already there and
    // writes its answers in blocks (standard error, tied to the output,
    // still comes after the answers before it).
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    std::istream& in = script.is_open() ? static_cast<std::istream&>(script) : std::cin;
    // A person at a terminal gets a prompt; scripts and programs do not.
    bool person = !script.is_open() && ::isatty(0) && ::isatty(1);
    return static_cast<int>(cli::RunShell(in, std::cout, std::cerr, person ? "nuvik> " : ""));
  }
  cli::ReadDashFromStandardInput(true);
  return static_cast<int>(cli::RunParsed(*parsed, std::cout, std::cerr, "nuvik: "));
}
