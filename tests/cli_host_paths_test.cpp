#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/Nuvik.h"

// Arguments as a person at a Linux terminal types them: host paths, a
// databank that is not there, a Windows path whose backslashes the shell ate.
class HostPaths : public Nuvik {
 protected:
  void SetUp() override {
    Nuvik::SetUp();
    // A folder on no drive of the world (Z: is "/"), and the current folder below it.
    outside_ = root_ + "/outside";
    std::filesystem::create_directories(outside_ + "/sub");
    WriteHost(outside_ + "/bank", "Colour = red\r\n");
    WriteFile("C:\\Data\\settings", "Colour = blue\r\n");
    old_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(outside_ + "/sub");
  }
  void TearDown() override {
    std::filesystem::current_path(old_folder_);
    Nuvik::TearDown();
  }

  static void WriteHost(const std::string& host_path, const std::string& bytes) {
    std::ofstream(host_path, std::ios::binary) << bytes;
  }
  static std::string ReadHost(const std::string& host_path) {
    std::ifstream in(host_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::string Shown(const std::vector<std::string>& arguments) {
    std::string shown = "nuvik";
    for (const std::string& argument : arguments) shown += " " + argument;
    return shown;
  }
  // The Z: form of a host path.
  static std::string OnZ(std::string host_path) {
    std::replace(host_path.begin(), host_path.end(), '/', '\\');
    return "Z:" + host_path;
  }

  std::string outside_;
  std::filesystem::path old_folder_;
};

// A host path names what the shell around nuvik means by it: relative ones
// from the current folder, a folder of a drive by that drive, any other by
// Z:. Only "/", "./", "../", "." and ".." make one; a name stays a name of
// the program folder.
TEST_F(HostPaths, ResolveShowsTheDriveFormOfAHostPath) {
  struct Case {
    std::string argument;
    std::string resolved;
    std::string err = "";
  } cases[] = {
      {"./x", OnZ(outside_ + "/sub/x")},
      {".", OnZ(outside_ + "/sub")},
      {"..", OnZ(outside_)},
      {"../bank", OnZ(outside_ + "/bank")},
      {"./a/../b/./c", OnZ(outside_ + "/sub/b/c")},
      {outside_ + "/bank", OnZ(outside_ + "/bank")},
      {"/", "Z:\\"},
      {"/../tmp", "Z:\\tmp"},
      {"../../C/Data/settings", "C:\\Data\\settings"},
      {root_ + "/C/Data/settings", "C:\\Data\\settings"},
      {root_ + "/C", "C:\\"},
      {"sub/x", "C:\\Prog\\sub/x",
       "nuvik: warning: sub/x is taken as a name in the program folder, not as a path of this machine: a "
       "path of this machine begins with \"/\", \"./\" or \"../\" (./sub/x)\n"},
      {".hidden", "C:\\Prog\\.hidden"},
      {"C:\\Data\\settings", "C:\\Data\\settings"},
  };
  for (const Case& c : cases) {
    ProgramResult result = Run({"resolve", c.argument});
    EXPECT_EQ(result.status, 0) << c.argument << ": " << result.err;
    EXPECT_EQ(result.out, c.resolved + "\n") << c.argument;
    EXPECT_EQ(result.err, c.err) << c.argument;
  }
}

// A Z: of its own holds only what lies below its folder: a host path on no
// drive then has no drive form, and the command fails before it runs.
TEST_F(HostPaths, AZOfItsOwnHoldsOnlyItsFolder) {
  ::setenv("NUVIK_DRIVE_Z", outside_.c_str(), 1);
  ProgramResult inside = Run({"resolve", "../bank"});
  ProgramResult elsewhere = Run({"list", "/"});
  ::unsetenv("NUVIK_DRIVE_Z");
  EXPECT_EQ(inside.out, "Z:\\bank\n");
  EXPECT_EQ(elsewhere.status, 1);
  EXPECT_EQ(elsewhere.out, "");
  EXPECT_EQ(elsewhere.err, "nuvik: list: map: no drive holds this host path: / (/)\n");
}

// Every command that opens a databank or a file takes a host path there.
TEST_F(HostPaths, CommandsOpenWhatAHostPathNames) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int status = 0;
    std::string input = "";
  } cases[] = {
      {{"list", outside_ + "/bank"}, "Colour = red\n"},
      {{"list", "--json", "../bank"}, "[\n  {\"key\": \"Colour\", \"value\": \"red\"}\n]\n"},
      {{"query", "../../C/Data/settings", "colour"}, "blue\n"},
      {{"set", "./new", "Key", "v"}, "v\n"},
      {{"count", "./new"}, "1\n"},
      {{"find", "../bank", "re"}, "Colour\n"},
      {{"append-serial", "./new", "Item", "one"}, ""},
      {{"find-serial-number", "./new", "Item", "one"}, "1\n"},
      {{"check", "../bank", "./new"},
       OnZ(outside_ + "/bank") + ": 0 findings, 0 notes\n" + OnZ(outside_ + "/sub/new") +
           ": 0 findings, 0 notes\n"},
      {{"diff", "../bank", "../../C/Data/settings"}, "- Colour = red\n+ Colour = blue\n", 1},
      {{"apply", "./new", "-"}, "", 0, "Added = yes\n"},
      {{"cfp-write", "./orders.pof", "ORDER 7"}, ""},
      {{"write-log", "./trace", "hello"}, ""},
      {{"next-numbered-file", "."}, OnZ(outside_ + "/sub") + "\\1\n"},
      {{"shell"},
       "yes\nv\n",
       0,
       "begin ./new\nset ./new Key w\nrollback\nquery ./new added\nquery ./new Key\n"},
  };
  for (const Case& c : cases) {
    std::string shown = Shown(c.arguments);
    ProgramResult result = Run(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status) << shown << ": " << result.err;
    EXPECT_EQ(result.out, c.out) << shown;
  }
  EXPECT_EQ(ReadHost(outside_ + "/sub/new"), "Key=v\r\nItem1=one\r\nAdded=yes\r\n");
  EXPECT_NE(ReadHost(outside_ + "/sub/orders.pof").find("ORDER 7\r\n"), std::string::npos);
  EXPECT_NE(ReadHost(outside_ + "/sub/trace.log").find("hello"), std::string::npos);
  // The queue is read and emptied through the same path.
  EXPECT_NE(Run({"cfp-take", "./orders.pof"}).out.find("ORDER 7"), std::string::npos);
  EXPECT_EQ(Run({"cfp-read", "./orders.pof"}).out, "");
}

// list and query of a databank that is no file say so on standard error,
// with the host path; what they print and their exit statuses stay.
TEST_F(HostPaths, AMissingDatabankIsSaidWithItsHostPath) {
  WriteHost(outside_ + "/sub/empty", "");
  WriteHost(outside_ + "/sub/.hidden", "K = v\r\n");
  ASSERT_EQ(::mkfifo((outside_ + "/sub/pipe").c_str(), 0600), 0);
  MakeFolder("C:\\Prog\\folder");
  std::string missing = OnZ(outside_ + "/sub/nosuch") + " (" + outside_ + "/sub/nosuch)";
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int status;
    std::string err;
  } cases[] = {
      {{"list", "./nosuch"}, "", 0, "nuvik: list: no databank: file not found: " + missing + "\n"},
      {{"list", "--json", "./nosuch"},
       "[]\n",
       0,
       "nuvik: list: no databank: file not found: " + missing + "\n"},
      {{"query", "./nosuch", "k"}, "\n", 0, "nuvik: query: no databank: file not found: " + missing + "\n"},
      {{"query", "--exit-status", "./nosuch", "k"},
       "\n",
       3,
       "nuvik: query: no databank: file not found: " + missing + "\n"},
      {{"list", "./gone/bank"},
       "",
       0,
       "nuvik: list: no databank: path not found: " + OnZ(outside_ + "/sub/gone/bank") + " (" + outside_ +
           "/sub/gone/bank)\n"},
      {{"query", "nosuch", "k"},
       "\n",
       0,
       "nuvik: query: no databank: file not found: C:\\Prog\\nosuch (" + root_ + "/C/Prog/nosuch)\n"},
      {{"list", "folder"},
       "",
       0,
       "nuvik: list: no databank: a folder: C:\\Prog\\folder (" + root_ + "/C/Prog/folder)\n"},
      {{"query", "./.hidden", "K"},
       "\n",
       0,
       "nuvik: query: no databank: a hidden file: " + OnZ(outside_ + "/sub/.hidden") + " (" + outside_ +
           "/sub/.hidden)\n"},
      {{"list", "./pipe"},
       "",
       0,
       "nuvik: list: no databank: a FIFO, not a regular file: " + OnZ(outside_ + "/sub/pipe") + " (" +
           outside_ + "/sub/pipe)\n"},
      // A databank that is there says nothing, empty or without the key.
      {{"list", "./empty"}, "", 0, ""},
      {{"query", "--exit-status", "../bank", "nokey"}, "\n", 3, ""},
  };
  for (const Case& c : cases) {
    std::string shown = Shown(c.arguments);
    ProgramResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_EQ(result.out, c.out) << shown;
    EXPECT_EQ(result.err, c.err) << shown;
  }
  // In the shell, on the line's own prefix; a missing databank is no failure there.
  ProgramResult shell = Run({"shell"}, "query ./nosuch k\nlist ../bank\n");
  EXPECT_EQ(shell.status, 0);
  EXPECT_EQ(shell.out, "\nColour = red\n");
  EXPECT_EQ(shell.err, "nuvik: line 1: query: no databank: file not found: " + missing + "\n");
}

// A drive letter without its separator is what a shell leaves of an unquoted
// Windows path: nuvik warns and still does what it was told.
TEST_F(HostPaths, ADriveLetterWithoutSeparatorWarns) {
  const std::string warning =
      "warning: C:Datasettings has no \"\\\" after \"C:\": a shell drops the backslashes of a path that is "
      "not "
      "quoted; write it in quotes, as 'C:\\Data\\bank'\n";
  ProgramResult set = Run({"set", "C:Datasettings", "Colour", "blue"});
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.out, "blue\n");
  EXPECT_EQ(set.err, "nuvik: " + warning);
  EXPECT_EQ(ReadFile("C:\\Datasettings"), "Colour=blue\r\n");
  ProgramResult shell = Run({"shell"}, "query C:Datasettings colour\n");
  EXPECT_EQ(shell.out, "blue\n");
  EXPECT_EQ(shell.err, "nuvik: line 1: " + warning);
  // A drive with its separator, a bare drive and other words are no such path.
  for (std::vector<std::string> quiet :
       std::vector<std::vector<std::string>>{{"query", "C:\\Data\\settings", "Colour"},
                                             {"query", "c:/Data/settings", "Colour"},
                                             {"resolve", "C:"},
                                             {"set", "C:\\Data\\settings", "C:x", "C:y"}}) {
    ProgramResult result = Run(quiet);
    EXPECT_EQ(result.status, 0) << Shown(quiet);
    EXPECT_EQ(result.err, "") << Shown(quiet);
  }
}
