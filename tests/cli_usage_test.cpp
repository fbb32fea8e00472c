#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/Commands.h"
#include "tests/Nuvik.h"

// What nuvik and vesk say about themselves, and the shell's forms.
TEST_F(Nuvik, VersionUsageAndShellHelp) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out_begins;
    std::string err_begins;
  } cases[] = {
      {{"--version"}, 0, "nuvik " NUVIK_VERSION "\n", ""},
      {{}, 2, "", "usage: nuvik [OPTIONS] COMMAND ARG..."},
      {{"--help"}, 0, "usage: nuvik [OPTIONS] COMMAND ARG...", ""},
      {{"shell", "--help"}, 0, "usage: nuvik [OPTIONS] shell [FILE]", ""},
      {{"shell", "a", "b"}, 2, "", "nuvik: shell: unexpected words"},
  };
  for (const Case& c : cases) {
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out.substr(0, c.out_begins.size()), c.out_begins);
    EXPECT_EQ(result.err.substr(0, c.err_begins.size()), c.err_begins);
    if (c.arguments.empty()) {
      EXPECT_LT(result.err.size(), 200u);  // short, not the whole help
    }
  }
}

TEST_F(Nuvik, ShellRunsAScriptFile) {
  WriteFile("C:\\script", "set C:\\db k v\r\n# a comment\r\nquery C:\\db K\r\nbogus\r\n");
  ProgramResult result = Run({"shell", Host("C:\\script")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "v\nv\n");
  EXPECT_EQ(result.err, "nuvik: line 4: unknown command 'bogus' (nuvik --help lists the commands)\n");
  EXPECT_EQ(Run({"shell", Host("C:\\none")}).status, 1);
}

TEST_F(Nuvik, ShellPromptsAPersonAtATerminalOnly) {
  int terminal = -1;
  pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(NUVIK_BINARY, NUVIK_BINARY, "shell", nullptr);
    ::_exit(127);
  }
  const std::string input = "resolve C:\\x\n";
  ASSERT_EQ(::write(terminal, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  std::string seen;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The terminal echoes the line; the answer comes between two prompts.
  auto prompts = [&] {
    size_t count = 0;
    for (size_t at = seen.find("nuvik> "); at != std::string::npos; at = seen.find("nuvik> ", at + 1))
      ++count;
    return count;
  };
  while (prompts() < 2 && std::chrono::steady_clock::now() < give_up) {
    char buffer[256];
    ssize_t count = ::read(terminal, buffer, sizeof buffer);
    if (count <= 0) break;
    seen.append(buffer, static_cast<size_t>(count));
  }
  // A prompt before the line is read (the terminal's echo of the typed line
  // may come before or after it) and one after the answer.
  EXPECT_EQ(prompts(), 2u) << seen;
  EXPECT_EQ(seen.substr(seen.size() - std::string("C:\\x\r\nnuvik> ").size()), "C:\\x\r\nnuvik> ") << seen;
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
  ::close(terminal);
  // Not at a terminal: no prompt at all.
  EXPECT_EQ(Run({"shell"}, "resolve C:\\x\n").out, "C:\\x\n");
}

#ifdef VESK_BINARY
TEST_F(Nuvik, VeskAnswersHelpAndVersionWithoutADisplay) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("QT_QPA_PLATFORM");
  ProgramResult version = RunProgram(VESK_BINARY, {"--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "vesk " NUVIK_VERSION "\n");
  ProgramResult help = RunProgram(VESK_BINARY, {"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.out.find("--screenshot"), std::string::npos) << help.out;
  EXPECT_EQ(RunProgram(VESK_BINARY, {}).status, 1);  // no display: says so
}

// A picture is taken with no one there to click a message away: an opening
// that shows a message (no such file, a file handed to a program that
// cannot be started) says it on standard error, and the picture is taken.
TEST_F(Nuvik, VeskScreenshotOfAnOpeningThatShowsAMessageSaysItAndEnds) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("PATH", "/nowhere", 1);  // no xdg-open to hand a file to
  WriteFile("C:\\Data\\lin.db", "k=v\r\n");
  struct Case {
    std::string name, said;
  } cases[] = {
      {"C:\\Data\\nosuch", "does not exist"},
      {"C:\\Data\\lin.db", "xdg-open is not installed"},
  };
  for (const Case& c : cases) {
    std::string picture = Host("C:\\shot.png");
    ::unlink(picture.c_str());
    ProgramResult shot = RunProgram(VESK_BINARY, {"--open", c.name, "--screenshot", picture});
    EXPECT_EQ(shot.status, 0) << c.name << ": " << shot.err;
    EXPECT_NE(shot.err.find("vesk: "), std::string::npos) << shot.err;
    EXPECT_NE(shot.err.find(c.said), std::string::npos) << shot.err;
    EXPECT_EQ(::access(picture.c_str(), F_OK), 0) << c.name;
  }
  ::setenv("PATH", path.c_str(), 1);
  ::unsetenv("QT_QPA_PLATFORM");
}
// A start-up that fails while a picture is taken says so on standard error,
// with the folder that is missing and how to mend it, and ends with status 1
// instead of waiting behind a box that no one can close.
TEST_F(Nuvik, VeskScreenshotOfAFailedStartUpSaysWhatToMendAndEnds) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  struct Case {
    const char* name;
    const char* file_loc;
    const char* program_dir;
    std::vector<std::string> said;
  } cases[] = {
      {"Temporary path names a missing folder",
       "Temporary path = C:\\Missing\r\n",
       "C:\\Prog",
       {"vesk: VESK: Vesk could not start: ", "The folder C:\\Missing (", "\"Temporary path\"",
        "mkdir -p '" + Host("C:\\Missing") + "'", "nuvik set 'C:\\FileLoc' 'Temporary path'"}},
      {"the program folder is missing",
       "Temporary path = C:\\Prog\r\n",
       "C:\\NoProg",
       {"The program folder C:\\NoProg (", "mkdir -p '" + Host("C:\\NoProg") + "'", "NUVIK_PROGRAM_DIR"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("C:\\FileLoc", c.file_loc);
    ::setenv("NUVIK_PROGRAM_DIR", c.program_dir, 1);
    std::string picture = Host("C:\\shot.png");
    ProgramResult shot = RunProgram(VESK_BINARY, {"--open", "FileLoc", "--screenshot", picture});
    EXPECT_EQ(shot.status, 1) << shot.err;
    for (const std::string& said : c.said) EXPECT_NE(shot.err.find(said), std::string::npos) << shot.err;
    EXPECT_NE(::access(picture.c_str(), F_OK), 0);
  }
  ::setenv("NUVIK_PROGRAM_DIR", "C:\\Prog", 1);
  ::unsetenv("QT_QPA_PLATFORM");
}
#endif

TEST_F(Nuvik, ScriptingFormsExitStatusNullJsonAndStandardInput) {
  WriteFile("C:\\db", "b = two\r\nA = say \"hi\"\\ \x01 caf\xc3\xa9 \xe9\r\n");
  // query --exit-status: 0 found, 3 absent; without it, 0 either way.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  } cases[] = {
      {{"query", "--exit-status", "C:\\db", "b"}, 0, "two\n"},
      {{"query", "--exit-status", "C:\\db", "none"}, 3, "\n"},
      {{"query", "C:\\db", "none"}, 0, "\n"},
      {{"list", "--null", "C:\\db"}, 0, std::string("A\0say \"hi\"\\ \x01 caf\xc3\xa9 \xe9\0b\0two\0", 28)},
      {{"list", "--json", "C:\\db"},
       0,
       "[\n  {\"key\": \"A\", \"value\": \"say \\\"hi\\\"\\\\ \\u0001 caf\xc3\xa9 \\udce9\"},\n"
       "  {\"key\": \"b\", \"value\": \"two\"}\n]\n"},
      {{"list", "--json", "C:\\none"}, 0, "[]\n"},
  };
  for (const Case& c : cases) {
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments[0] << " " << c.arguments[1] << result.err;
    EXPECT_EQ(result.out, c.out) << c.arguments[0] << " " << c.arguments[1];
  }
  // In the shell an absent value is no failure.
  EXPECT_EQ(Run({"shell"}, "query --exit-status C:\\db none\n").status, 0);

  // "-" reads the value or the queue text from standard input.
  ProgramResult set = Run({"set", "C:\\db", "c", "-"}, "from input\n");
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(Run({"query", "C:\\db", "c"}).out, "from input\n");
  EXPECT_EQ(Run({"set", "C:\\db", "d", "-"}, "two\nlines\n").status, 1);  // no entry line holds a LF
  ASSERT_EQ(Run({"cfp-write", "C:\\q", "-"}, "first\nsecond\n").status, 0);
  EXPECT_EQ(Run({"cfp-read", "C:\\q"}).out, "first\r\nsecond\r\n");
  // In the shell "-" is a plain word: the shell's input is its script.
  EXPECT_EQ(Run({"shell"}, "set C:\\db e -\nquery C:\\db e\n").out, "-\n-\n");
}

// Every VALUE and TEXT argument, of every command, reads "-" from standard
// input, as the help says; a "-" read there is a value like any other.
TEST_F(Nuvik, EveryValueOrTextDashIsReadFromStandardInput) {
  WriteFile("C:\\db", "List1=x\r\nKey=holds x here\r\n");
  const struct {
    std::vector<std::string> arguments;
    std::string input;
    std::string out;
  } cases[] = {
      {{"append-serial", "C:\\db", "List", "-"}, "y\n", ""},
      {{"find-serial", "C:\\db", "List", "-"}, "y\n", "List2\n"},
      {{"find-serial-number", "C:\\db", "List", "-"}, "y\n", "2\n"},
      {{"find", "C:\\db", "-"}, "here\n", "Key\n"},
      {{"remove-serial", "C:\\db", "List", "-"}, "x\n", ""},
      {{"simple-add-serial", "C:\\db", "List", "-", "5"}, "z\n", ""},
      {{"register-info", "App", "Item", "-"}, "info\n", ""},
      {{"info", "App", "Item"}, "", "info\n"},
      {{"trim-line-breaks", "-"}, "  text  \n", "text\n"},
      {{"prefix-source", "Src", "-"}, "body\n", "SET SOURCE = Src\r\nbody\n"},
      {{"set", "C:\\db", "Dash", "-"}, "-\n", "-\n"},
  };
  for (const auto& c : cases) {
    ProgramResult result = Run(c.arguments, c.input);
    EXPECT_EQ(result.status, 0) << c.arguments[0] << result.err;
    EXPECT_EQ(result.out, c.out) << c.arguments[0];
  }
  EXPECT_EQ(Run({"query", "C:\\db", "List1"}).out, "y\n");  // x removed: the last moved into its place
  EXPECT_EQ(Run({"query", "C:\\db", "List5"}).out, "z\n");
  EXPECT_EQ(Run({"query", "C:\\db", "Dash"}).out, "-\n");
}

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The source of a manual page as plain text: no font changes, no escaped hyphens.
std::string PlainManual(const std::string& path) {
  std::string manual = ReadFile(path);
  for (const char* escape : {"\\fB", "\\fR", "\\fI"})
    for (size_t at; (at = manual.find(escape)) != std::string::npos;) manual.erase(at, 3);
  for (size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.replace(at, 2, "-");
  return manual;
}

}  // namespace

// Every command of the table, and each of its flags, has its entry in the
// manual page made from the help and in the bash completion.
TEST(Documentation, ManualPageAndCompletionFollowTheCommandTable) {
  std::string manual = PlainManual(NUVIK_MANUAL);
  std::string completion = ReadFile(NUVIK_COMPLETION);
  ASSERT_FALSE(manual.empty());
  ASSERT_FALSE(completion.empty());
  auto has_word = [](const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      bool starts = at == 0 || std::string(" \n\"[(").find(text[at - 1]) != std::string::npos;
      bool ends = at + word.size() == text.size() ||
                  std::string(" \n\")]").find(text[at + word.size()]) != std::string::npos;
      if (starts && ends) return true;
    }
    return false;
  };
  for (const cli::Command& command : cli::AllCommands()) {
    EXPECT_TRUE(has_word(manual, command.name)) << command.name << " in the manual";
    EXPECT_TRUE(has_word(completion, command.name)) << command.name << " in the completion";
    for (const std::string& declared : command.flags) {
      std::string flag = declared.substr(0, declared.find(' '));
      EXPECT_TRUE(has_word(manual, flag)) << flag << " in the manual";
      EXPECT_TRUE(has_word(completion, flag)) << flag << " in the completion";
    }
  }
  for (const char* option : {"--log", "--keep-logs", "--init", "--help", "--version", "shell"}) {
    EXPECT_TRUE(has_word(manual, option)) << option;
    EXPECT_TRUE(has_word(completion, option)) << option;
  }
}

// help2man makes a tagged entry (".TP", then the tag on a line of its own) of
// a line of the help whose name and text two blanks or more separate: after a
// synopsis as wide as its column, with one blank, the commands that followed
// ran together into one paragraph. The window styles are a table of their own.
TEST(Documentation, EachCommandAndWindowStyleIsAnEntryOfTheManualPage) {
  std::string manual = PlainManual(NUVIK_MANUAL);
  ASSERT_FALSE(manual.empty());
  auto is_entry = [&](const std::string& tag, size_t from = 0) {
    return manual.find(".TP\n" + tag + " ", from) != std::string::npos ||
           manual.find(".TP\n" + tag + "\n", from) != std::string::npos;
  };
  for (const cli::Command& command : cli::AllCommands())
    EXPECT_TRUE(is_entry(command.name)) << command.name << " has no entry of its own";
  size_t styles = manual.find(".SS \"Window styles");
  ASSERT_NE(styles, std::string::npos) << "no table of the window styles";
  for (const char* style : {"0", "1", "2", "3", "4", "6"}) EXPECT_TRUE(is_entry(style, styles)) << style;
}

#ifdef VESK_MANUAL
// Beside its options, vesk's page says where its files are and which keys it answers.
TEST(Documentation, VeskManualPageHasTheEnvironmentDrivesKeysAndFiles) {
  std::string manual = PlainManual(VESK_MANUAL);
  for (const char* section : {".SH ENVIRONMENT", ".SH DRIVES", ".SH KEYS", ".SH FILES"})
    EXPECT_NE(manual.find(section), std::string::npos) << section;
  for (const char* text : {"NUVIK_ROOT", "Z:", "Ctrl+Shift+F", "VESK Recent"})
    EXPECT_NE(manual.find(text), std::string::npos) << text;
}
#endif

// The completion offers what an argument names: paths of this machine for
// DB, FILE and the like (after flags and their values too), the names of
// C:\FileLoc for NAME, and nothing for a KEY or VALUE.
TEST_F(Nuvik, CompletionOffersPathsForFilesAndFileLocNamesForNames) {
  WriteFile("C:\\FileLoc", "Orders=C:\\Queue\\orders.pof\r\nOther place=C:\\x\r\nSettings=C:\\s\r\n");
  std::string folder = root_ + "/here";
  std::filesystem::create_directories(folder);
  for (const char* name : {"alpha.db", "alps", "beta"}) std::ofstream(folder + "/" + name) << "";
  auto offered = [&](const std::string& line) {
    std::string script =
        "cd '" + folder + "' && source '" + NUVIK_COMPLETION + "' && COMP_WORDS=(" +
        std::string(NUVIK_BINARY) + " " + line +
        ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _nuvik; printf '%s|' \"${COMPREPLY[@]}\"";
    ProgramResult result = RunProgram("/bin/bash", {"-c", script});
    return result.out + result.err;
  };
  EXPECT_EQ(offered("set al"), "alpha.db|alps|");
  EXPECT_EQ(offered("set --if-value old al"), "alpha.db|alps|");
  EXPECT_EQ(offered("apply alpha.db b"), "beta|");
  EXPECT_EQ(offered("check alpha.db al"), "alpha.db|alps|");
  EXPECT_EQ(offered("set alpha.db Key al"), "|");
  EXPECT_EQ(offered("resolve O"), "Orders|Other place|");
  EXPECT_EQ(offered("forget S"), "Settings|");
  EXPECT_EQ(offered("query --e"), "--exit-status|");
}
