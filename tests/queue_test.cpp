/*
 * Tests the queue files that File writes, reads and trims. WriteEntry appends a text under a "---"
 * header line stamped from the installed clock. ReadTopEntry returns the first entry's text
 * without its header. DeleteTopEntry rewrites the queue without that entry, through a swap file in
 * C:\Temp, and CFP_use.log records each step. The fixture's fake clock makes every header
 * predictable. The tests cover the shapes a queue file can take, how swap names are formed,
 * concurrent appends during a deletion, two processes sharing one queue, and the refusal of texts
 * that would forge a header.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>

#include "interface/File.h"
#include "interface/private/FileState.h"
#include "platform/Clock.h"
#include "tests/StoreWorld.h"

using Messages = std::vector<std::string>;

class QueueTest : public QueueWorld {
 protected:
  // The helpers take the path by value because ReadTopEntry rewrites a relative path argument into
  // an absolute one, as the relative-names test shows.
  std::string Read(std::string path = "C:\\Queue\\orders.pof") { return File::ReadTopEntry(path); }
  void Write(const std::string& text, std::string path = "C:\\Queue\\orders.pof") {
    File::WriteEntry(path, text);
  }
  void Delete(std::string path = "C:\\Queue\\orders.pof") { File::DeleteTopEntry(path); }
  std::string Queue() { return ReadFile("C:\\Queue\\orders.pof"); }
  Messages CfpLog() { return LogMessages("C:\\Prog\\CFP_use.log"); }

  // Declared before installed_clock_ so that it is built before being installed; the header stamps
  // in kHeader come from this fixed moment.
  platform::FakeClock clock_{{2003, 12, 31, 0, 0, 0, 86398.5f}};
  platform::ScopedClock installed_clock_{clock_};
};

const char kHeader[] = "--- Entry by CFP Default on 12-31-2003 23:59:58.5\r\n";

TEST_F(QueueTest, TwoEntriesReadAndDeletedOneByOne) {
  MakeFolder("C:\\Queue");
  Write("first\r\nsecond line");
  Write("next");
  // Each text gets CR LF appended, and a line break inside a text stays in its entry.
  EXPECT_EQ(Queue(), std::string(kHeader) + "first\r\nsecond line\r\n" + kHeader + "next\r\n");
  // The top entry runs from after its header up to the next line that begins with "---".
  EXPECT_EQ(Read(), "first\r\nsecond line\r\n");
  Delete();
  EXPECT_EQ(Queue(), std::string(kHeader) + "next\r\n");
  EXPECT_EQ(Read(), "next\r\n");
  Delete();
  // Deleting the last entry leaves an empty file in place, and reading it gives "".
  EXPECT_EQ(Queue(), "");
  EXPECT_EQ(Read(), "");
  // Messages may hold line breaks of their own: look at the log as written.
  std::string log = ReadFile("C:\\Prog\\CFP_use.log");
  EXPECT_NE(log.find("| Wrote down (C:\\Queue\\orders.pof, 1):\r\n --- Entry by CFP Default on 12-31-2003 "
                     "23:59:58.5| first\r\nsecond line\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("| Read (C:\\Queue\\orders.pof, 1): [first\r\nsecond line\r\n]\r\n"), std::string::npos);
  // The swap name holds a counter and one to three hex digits drawn at random, so only its form is
  // matched.
  EXPECT_TRUE(
      std::regex_search(log, std::regex(R"(\| Deleted top entry from C:\\Queue\\orders\.pof, 1, swap )"
                                        R"(C:\\Temp\\CFP\.orders\.pof\.1\.[0-9A-F]{1,3}\.TMP, 2\r\n)")));
  // An empty queue is read without a log line.
  EXPECT_EQ(log.find("| Read (C:\\Queue\\orders.pof, 1): []"), std::string::npos);  // not for the empty queue
  // No swap file is left behind once the deletion is done.
  EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\Temp")));
}

TEST_F(QueueTest, ShapesOfQueueFiles) {
  struct Case {
    std::string content;
    std::string top;
    std::string after_delete;
  } cases[] = {
      {std::string(kHeader) + "a\r\n---inner\r\nb\r\n", "a\r\n", "---inner\r\nb\r\n"},
      {std::string(kHeader) + "text\r\n\r\n", "text\r\n\r\n", ""},  // a text that ended with CR LF
      {std::string(kHeader) + kHeader + "x\r\n", "", std::string(kHeader) + "x\r\n"},
      {"no\r\nseparators\r\n", "no\r\nseparators\r\n", ""},
      {"---only first\r\nrest\r\n", "rest\r\n", ""},
      {"before\r\n" + std::string(kHeader) + "a\r\n" + kHeader + "b\r\n", "before\r\na\r\n",
       std::string(kHeader) + "b\r\n"},
  };
  // Any line beginning with "---" ends the top entry, even one that is not a full header. A header
  // followed directly by another gives an empty top. A file with no separator is a single entry.
  // Text before the first header joins the first entry's text.
  for (const Case& c : cases) {
    WriteFile("C:\\Queue\\orders.pof", c.content);
    EXPECT_EQ(Read(), c.top) << c.content;
    Delete();
    EXPECT_EQ(Queue(), c.after_delete) << c.content;
  }
}

TEST_F(QueueTest, BlankInputAndWholeSecondHeaders) {
  MakeFolder("C:\\Queue");
  // A blank text or a blank path writes nothing, so not even an empty file is created.
  Write("   ");
  Write("x", "  ");
  EXPECT_FALSE(Exists("C:\\Queue\\orders.pof"));
  EXPECT_EQ(Read("  "), "");
  // At a whole second the header's time has no fraction.
  clock_.Set(86399);
  Write("y");
  EXPECT_EQ(Queue(), "--- Entry by CFP Default on 12-31-2003 23:59:59\r\ny\r\n");
  // A missing queue file throws, unlike a blank path.
  EXPECT_THROW(Read("C:\\Queue\\missing.pof"), platform::Error);
  EXPECT_THROW(Delete("C:\\Queue\\missing.pof"), platform::Error);
}

TEST_F(QueueTest, RelativeNamesResolveAgainstTheProgramDirectoryAndComeBack) {
  WriteFile("C:\\Prog\\local.txt", "---\r\nhello\r\n");
  std::string path = "local.txt";
  EXPECT_EQ(File::ReadTopEntry(path), "hello\r\n");
  EXPECT_EQ(path, "C:\\Prog\\local.txt");
}

TEST_F(QueueTest, StartUpOnFirstUseChoosesTheTempdir) {
  // Clearing File::State makes the next call start up again, taking the tempdir from the
  // "Temporary path" line of C:\FileLoc.
  File::State() = {};
  Logs::LogSwitches().CfpLogEnabled = true;
  WriteFile("C:\\FileLoc", "Temporary path = C:\\Temp\r\n");
  std::string path = "C:\\Queue\\q.pof";
  MakeFolder("C:\\Queue");
  File::WriteEntry(path, "x");
  EXPECT_EQ(File::State().tempdir, "C:\\Temp");
  Messages log = CfpLog();
  EXPECT_EQ(log[0], "Innitialized interface file access with tempdir [C:\\Temp]");
  EXPECT_EQ(log[1], "   ");
}

TEST_F(QueueTest, SwapNameForm) {
  WriteFile("C:\\Queue\\Orders.POF", "x\r\n");
  // Seeding makes the random part repeat. The name keeps the case of the file on disk, not of the
  // argument.
  File::State().random.seed(7);
  std::string first = File::AllocateInterfaceSwap("C:\\queue\\orders.pof");
  EXPECT_TRUE(std::regex_match(first, std::regex(R"(C:\\Temp\\CFP\.Orders\.POF\.1\.[0-9A-F]{1,3}\.TMP)")))
      << first;
  WriteFile(first, "taken");
  // With the first name taken, the same draw moves the counter from 1 to 2.
  File::State().random.seed(7);  // the same draw again: the counter moves on
  std::string second = File::AllocateInterfaceSwap("C:\\queue\\orders.pof");
  EXPECT_TRUE(std::regex_match(second, std::regex(R"(C:\\Temp\\CFP\.Orders\.POF\.2\.[0-9A-F]{1,3}\.TMP)")))
      << second;
  // For C:\Queue\none the part between "CFP." and the counter is empty.
  EXPECT_EQ(File::AllocateInterfaceSwap("C:\\Queue\\none").substr(0, 15), "C:\\Temp\\CFP..1.");
}

TEST(TrimLineBreaks, Table) {
  struct Case {
    std::string text;
    std::string variable;
    std::string result;
  } cases[] = {
      {"\r\nabc\r\n", "abc", "abc"},       {"\r\n\r\n x \r\n\r\n", "\r\n x \r\n", "\r\n x \r\n"},
      {" \r\nabc", " \r\nabc", "\r\nabc"},  // a blank first: the line break stays
      {"  abc  ", "  abc  ", "abc"},       {"", "", ""},
  };
  // c is a copy, so TrimLineBreaks may change c.text in place. The argument loses one CR LF pair
  // at each end (two pairs lose only one), and the result also loses blanks at both ends. A blank
  // before the first CR LF shields it, so " \r\nabc" keeps its line break.
  for (Case c : cases) {
    std::string result = File::TrimLineBreaks(c.text);
    EXPECT_EQ(c.text, c.variable);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(QueueTest, AnEntryAnotherProgramAppendsDuringADeletionIsKeptInOrder) {
  // A program that appends without taking the writers' lock, at the claim of
  // the swap name and while the new queue is being synced: its entry is
  // taken along, after the older entries.
  for (auto moment : {platform::FaultHost::kLink, platform::FaultHost::kSync}) {
    WriteFile("C:\\Queue\\orders.pof", std::string(kHeader) + "a\r\n" + kHeader + "b\r\n");
    bool appended = false;
    // The hook fires once, just before the first kLink or kSync call that the deletion makes.
    host_.before_call = [&](platform::FaultHost::Operation op, const std::string&) {
      if (op == moment && !appended) {
        appended = true;
        // Appends straight to the host file, bypassing File and its lock.
        std::ofstream(Host("C:\\Queue\\orders.pof"), std::ios::binary | std::ios::app)
            << kHeader << "late\r\n";
      }
    };
    Delete();
    host_.before_call = nullptr;
    EXPECT_TRUE(appended);
    // Entry a is gone, b remains, and the late entry follows it.
    EXPECT_EQ(Queue(), std::string(kHeader) + "b\r\n" + kHeader + "late\r\n") << moment;
  }
}

TEST_F(QueueTest, SharedByTwoProcessesEveryEntryIsReadOnce) {
  MakeFolder("C:\\Queue");
  constexpr int kEntries = 40;
  // to_writer grants the child one write at a time; to_reader reports that the write is done.
  int to_writer[2], to_reader[2];
  ASSERT_EQ(::pipe(to_writer), 0);
  ASSERT_EQ(::pipe(to_reader), 0);
  // Each process stamps headers from the real clock.
  platform::InstallClock(nullptr);  // both processes on the real clock
  pid_t writer = ::fork();
  if (writer == 0) {
    // The child works on the real host, without the fault host.
    platform::InstallHost(nullptr);
    char token;
    for (int i = 1; i <= kEntries; ++i) {
      // Exit codes 3 and 4 mark pipe failures; the parent expects status 0.
      if (::read(to_writer[0], &token, 1) != 1) ::_exit(3);
      Write("entry " + std::to_string(i));
      if (::write(to_reader[1], &token, 1) != 1) ::_exit(4);
    }
    ::_exit(0);
  }
  // The writer may append while this process reads, never while it deletes.
  std::vector<std::string> received;
  char token = 't';
  int granted = 0;
  while (static_cast<int>(received.size()) < kEntries) {
    // While grants remain, the read may overlap the child's append. The parent then waits for the
    // child's token before deleting, so a deletion never overlaps a write.
    bool writing = granted < kEntries;
    if (writing) {
      ASSERT_EQ(::write(to_writer[1], &token, 1), 1);
      ++granted;
    }
    // Before the first write the file may not exist, and reading a missing queue throws.
    std::string text = Exists("C:\\Queue\\orders.pof") ? Read() : "";
    if (writing) {
      ASSERT_EQ(::read(to_reader[0], &token, 1), 1);
    }
    // An empty read means no entry was visible yet; the loop goes on.
    if (!text.empty()) {
      received.push_back(text);
      Delete();
    }
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(received.size(), static_cast<size_t>(kEntries));
  // Every entry arrives once, in the order it was written.
  for (int i = 1; i <= kEntries; ++i) EXPECT_EQ(received[i - 1], "entry " + std::to_string(i) + "\r\n");
  EXPECT_EQ(Queue(), "");
}

// A line of the text that begins with "---" would read as the header of a
// second entry: the writer refuses the text whole and writes nothing. A lone
// LF is no line end, so "---" after one begins no line.
TEST_F(QueueTest, ATextThatWouldForgeAnEntryIsRefused) {
  MakeFolder("C:\\Queue");
  Write("first");
  const std::string queue = Queue();
  // A "---" after CR LF or after a lone CR begins a line. Each text is refused whole and leaves
  // the queue unchanged.
  for (const char* text :
       {"---forged", "a\r\n---forged", "a\r---", "a\r\nb\r\n--- Entry by CFP Default on x"}) {
    SCOPED_TRACE(text);
    try {
      Write(text);
      ADD_FAILURE() << "accepted";
    } catch (const platform::Error& error) {
      EXPECT_NE(error.reason().find("begins with \"---\""), std::string::npos) << error.what();
    }
    EXPECT_EQ(Queue(), queue);
  }
  // After a lone LF, "---" begins no line, so the text is accepted; the top entry is still the
  // first one.
  Write("a\n---b");
  EXPECT_EQ(Read(), "first\r\n");
}
