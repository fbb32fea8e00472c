// Many nuvik processes at once on one databank and one queue, and nuvik
// killed in the middle of its writes: what the family's programs see when
// they really share files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tests/RunProgram.h"
#include "tests/World.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs `body` in a child process; its exit status is the number of faults
// it found.
pid_t Actor(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(std::min(body(), 100));
  return child;
}

int Faults(pid_t actor) {
  int status = 0;
  ::waitpid(actor, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace

class Processes : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\n");
    MakeFolder("C:\\Data");
    MakeFolder("C:\\Queue");
  }
  // Runs nuvik; a failure's words go to standard error, to be seen in the
  // test's output.
  static ProgramResult Nuvik(const std::vector<std::string>& arguments, const std::string& input = "") {
    ProgramResult result = RunProgram(NUVIK_BINARY, arguments, input);
    if (result.status != 0 && arguments[0] != "cfp-take")
      std::cerr << arguments[0] << " failed: " << result.err;
    return result;
  }
};

TEST_F(Processes, ConcurrentWritersLoseNothingAndReadersNeverSeeAWrongValue) {
  const std::string db = "C:\\Data\\shared";
  const std::string queue = "C:\\Queue\\orders.pof";
  constexpr int kStable = 300, kWriters = 3, kRounds = 12, kQueueWriters = 2, kEntries = 15;
  std::string initial;
  for (int s = 1; s <= kStable; ++s)
    initial += "S" + std::to_string(s) + " = stable " + std::to_string(s) + "\r\n";
  WriteFile(db, initial);

  // Writer w, round k: a value of changing length under W<w> (in place when
  // it fits, else the standard method), a new key (append), the removal of
  // the previous round's new key (standard method), and an element of the
  // one serial list. The shell writer does the same in one process.
  auto round_commands = [&](const std::string& w, int k) {
    std::string value = "v" + std::to_string(k) + std::string(static_cast<size_t>(k % 4) * 5, 'x');
    std::vector<std::vector<std::string>> commands{
        {"set", db, "W" + w, value},
        {"set", db, "A" + w + "_" + std::to_string(k), "new"},
        {"append-serial", db, "Slot", w + "-" + std::to_string(k)}};
    if (k > 1) commands.push_back({"remove", db, "A" + w + "_" + std::to_string(k - 1)});
    return commands;
  };
  std::vector<pid_t> writers;
  for (int w = 1; w <= kWriters; ++w)
    writers.push_back(Actor([&, w] {
      int faults = 0;
      for (int k = 1; k <= kRounds; ++k)
        for (const auto& command : round_commands(std::to_string(w), k)) faults += Nuvik(command).status != 0;
      return faults;
    }));
  writers.push_back(Actor([&] {
    std::string script;
    for (int k = 1; k <= kRounds; ++k)
      for (const auto& command : round_commands("sh", k)) {
        for (const std::string& word : command) script += "'" + word + "' ";
        script += "\n";
      }
    return Nuvik({"shell"}, script).status != 0 ? 1 : 0;
  }));
  for (int q = 1; q <= kQueueWriters; ++q)
    writers.push_back(Actor([&, q] {
      int faults = 0;
      for (int e = 1; e <= kEntries; ++e)
        faults += Nuvik({"cfp-write", queue, "q" + std::to_string(q) + "-" + std::to_string(e)}).status != 0;
      return faults;
    }));

  // Takers write what they took, in order, to a file of their own; readers
  // count wrong answers until told to stop.
  std::string stop = Host("C:\\stop");
  std::vector<pid_t> takers, readers;
  for (int t = 1; t <= 2; ++t)
    takers.push_back(Actor([&, t] {
      std::string taken;
      int faults = 0;
      for (;;) {
        bool done = fs::exists(stop);
        ProgramResult result = Nuvik({"cfp-take", queue});
        // Before the first entry the queue does not exist yet.
        if (result.status != 0 && result.err.find("file not found") == std::string::npos) ++faults;
        if (!result.out.empty()) {
          taken += result.out;
          continue;
        }
        if (done) break;
      }
      WriteFile("C:\\taken" + std::to_string(t), taken);
      return faults;
    }));
  for (int r = 1; r <= 2; ++r)
    readers.push_back(Actor([&] {
      int faults = 0;
      for (int n = 0; !fs::exists(stop); ++n) {
        int s = 1 + n * 37 % kStable;
        ProgramResult query = Nuvik({"query", db, "S" + std::to_string(s)});
        faults += query.status != 0 || query.out != "stable " + std::to_string(s) + "\n";
        if (n % 5 == 0) {
          ProgramResult list = Nuvik({"list", db});
          int stable = 0;
          for (const std::string& line : LinesOf(list.out))
            stable += line.rfind("S", 0) == 0 && line.find(" = stable ") != std::string::npos;
          faults += list.status != 0 || stable != kStable;
        }
      }
      return faults;
    }));

  int write_faults = 0;
  for (pid_t writer : writers) write_faults += Faults(writer);
  WriteFile("C:\\stop", "");
  int take_faults = 0, read_faults = 0;
  for (pid_t taker : takers) take_faults += Faults(taker);
  for (pid_t reader : readers) read_faults += Faults(reader);
  EXPECT_EQ(write_faults, 0);
  EXPECT_EQ(take_faults, 0);
  EXPECT_EQ(read_faults, 0);

  // Every update is there.
  auto query = [&](const std::string& key) {
    std::string out = Nuvik({"query", db, key}).out;
    return out.empty() ? out : out.substr(0, out.size() - 1);
  };
  for (int s = 1; s <= kStable; s += 29)
    EXPECT_EQ(query("S" + std::to_string(s)), "stable " + std::to_string(s));
  std::set<std::string> serials;
  std::vector<std::string> names{"sh"};
  for (int w = 1; w <= kWriters; ++w) names.push_back(std::to_string(w));
  for (const std::string& w : names) {
    std::string last = "v" + std::to_string(kRounds) + std::string(static_cast<size_t>(kRounds % 4) * 5, 'x');
    EXPECT_EQ(query("W" + w), last) << w;
    EXPECT_EQ(query("A" + w + "_" + std::to_string(kRounds)), "new") << w;
    EXPECT_EQ(query("A" + w + "_" + std::to_string(kRounds - 1)), "") << w;
    for (int k = 1; k <= kRounds; ++k) serials.insert(w + "-" + std::to_string(k));
  }
  // The serial list: every element once, numbered 1 to N without a gap.
  int total = static_cast<int>(serials.size());
  std::set<std::string> listed;
  for (int n = 1; n <= total; ++n) listed.insert(query("Slot" + std::to_string(n)));
  EXPECT_EQ(listed, serials);
  EXPECT_EQ(query("Slot" + std::to_string(total + 1)), "");

  // Every queue entry taken exactly once, each writer's in its order.
  std::multiset<std::string> taken;
  for (int t = 1; t <= 2; ++t) {
    std::map<std::string, int> last_of_writer;
    for (const std::string& line : LinesOf(ReadFile("C:\\taken" + std::to_string(t)))) {
      std::string entry = line.substr(0, line.find('\r'));
      taken.insert(entry);
      std::string writer = entry.substr(0, entry.find('-'));
      int number = std::stoi(entry.substr(entry.find('-') + 1));
      EXPECT_GT(number, last_of_writer[writer]) << entry;
      last_of_writer[writer] = number;
    }
  }
  std::multiset<std::string> written;
  for (int q = 1; q <= kQueueWriters; ++q)
    for (int e = 1; e <= kEntries; ++e) written.insert("q" + std::to_string(q) + "-" + std::to_string(e));
  EXPECT_EQ(taken, written);
  EXPECT_EQ(ReadFile(queue), "");
}

// nuvik killed at a random moment of a write on a large databank or queue:
// the file holds its old content or its new one, never a third state.
// NUVIK_CRASH_RUNS sets the kills per command (scripts/crash-test.sh runs
// a few hundred).
TEST_F(Processes, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewContent) {
  const char* runs_variable = std::getenv("NUVIK_CRASH_RUNS");
  int runs = runs_variable != nullptr ? std::atoi(runs_variable) : 8;
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);

  std::string bank, orders;
  for (int i = 1; i <= 60000; ++i)
    bank += "Key" + std::to_string(i) + " = value number " + std::to_string(i) + "\r\n";
  bank += "Slot1=a\r\nSlot2=b\r\n";
  for (int i = 1; i <= 20000; ++i)
    orders += "--- Entry by CFP Default on 12-31-2003 23:59:58\r\norder " + std::to_string(i) + "\r\n";
  struct Case {
    std::string file, before;
    std::vector<std::string> command;
  } cases[] = {
      {"C:\\Data\\bank",
       bank,
       {"set", "C:\\Data\\bank", "Key30000", "a value longer than the one it replaces"}},
      {"C:\\Data\\bank", bank, {"remove", "C:\\Data\\bank", "Key100"}},
      {"C:\\Data\\bank", bank, {"append-serial", "C:\\Data\\bank", "Slot", "c"}},
      {"C:\\Queue\\orders.pof", orders, {"cfp-delete", "C:\\Queue\\orders.pof"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0]);
    WriteFile(c.file, c.before);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Nuvik(c.command).status, 0);
    auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::string after = ReadFile(c.file);
    ASSERT_NE(after, c.before);
    int old_seen = 0, new_seen = 0;
    for (int run = 0; run < runs; ++run) {
      WriteFile(c.file, c.before);
      std::vector<std::string> words{NUVIK_BINARY};
      words.insert(words.end(), c.command.begin(), c.command.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      pid_t child = ::fork();
      if (child == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (took.count() + 1)));
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      std::string content = ReadFile(c.file);
      ASSERT_TRUE(content == c.before || content == after)
          << "run " << run << ", " << content.size() << " bytes";
      (content == c.before ? old_seen : new_seen)++;
      // A swap name left by the kill is the old content under a second name;
      // it goes, so the next run does not wait out its seven seconds.
      for (const auto& entry : fs::directory_iterator(Host("C:\\Temp"))) {
        EXPECT_EQ(ReadFile("C:\\Temp\\" + entry.path().filename().string()), c.before);
        fs::remove(entry.path());
      }
    }
    std::cout << c.command[0] << ": " << old_seen << " old, " << new_seen << " new of " << runs << " kills\n";
  }
}
