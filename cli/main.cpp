#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

#include "cli/Runner.h"
#include "cli/Startup.h"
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
  CLI::App app{"nuvik: the databank, interface-file and STATUS operations for scripts and terminals"};
  app.set_help_flag();
  bool log = false;
  bool keep_logs = false;
  bool init = false;
  bool help = false;
  app.add_flag("--log", log);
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
  if (help || words.empty()) {
    std::cout << cli::Help();
    return help ? 0 : 2;
  }
  if (words.front().size() > 1 && words.front()[0] == '-' && words.front() != "--") {
    std::cerr << "nuvik: unknown option " << words.front() << " (nuvik --help)\n";
    return 2;
  }
  if (words.front() == "--") words.erase(words.begin());

  platform::InstallMessageBoxHook([](const platform::MessageBoxRequest& request) {
    std::cerr << "nuvik: " << request.title << ": " << request.text << "\n";
  });
  platform::InstallProcessEventsHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });

  bool shell = words.size() == 1 && words.front() == "shell";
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
    return static_cast<int>(cli::RunShell(std::cin, std::cout, std::cerr));
  }
  return static_cast<int>(cli::RunParsed(*parsed, std::cout, std::cerr, "nuvik: "));
}
