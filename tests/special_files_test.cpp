#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "databank/Health.h"
#include "interface/File.h"
#include "tests/StoreWorld.h"

// A FIFO or a device node where a databank or a queue should be: every
// reader and writer refuses it by its kind before it opens, locks or writes,
// and makes nothing beside it.
class SpecialFiles : public StoreWorld {
 protected:
  void SetUp() override {
    StoreWorld::SetUp();
    MakeFolder("C:\\D");
  }

  // A special file at C:\D\<name>; false where this user may not make it.
  bool Make(const std::string& name, mode_t kind, dev_t device = 0) {
    return ::mknod(Host("C:\\D\\" + name).c_str(), kind | 0666, device) == 0;
  }

  // The names in C:\D: only the special files the test made.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host("C:\\D")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SpecialFiles, EveryReaderAndWriterRefusesThemByKind) {
  struct Kind {
    std::string name;
    mode_t mode;
    dev_t device;
    std::string reason;
  };
  // The block device's number names no device (a write would fail anyway,
  // which must not matter); the character device is the null device, which
  // takes any write and gives no byte back.
  std::vector<Kind> kinds = {{"fifo", S_IFIFO, 0, "a FIFO, not a regular file"},
                             {"blk", S_IFBLK, makedev(240, 77), "a block device, not a regular file"},
                             {"chr", S_IFCHR, makedev(1, 3), "a character device, not a regular file"}};
  struct Operation {
    std::string what;
    std::function<void(const std::string&)> run;
  };
  std::vector<Operation> operations = {
      {"Set", [](const std::string& db) { Data::Set(db, "Key", "value"); }},
      {"Set of a long value", [](const std::string& db) { Data::Set(db, "Key", std::string(5000, 'v')); }},
      {"RemoveEntry", [](const std::string& db) { Data::RemoveEntry(db, "Key"); }},
      {"AppendSerial", [](const std::string& db) { Data::AppendSerial(db, "S", "x"); }},
      {"ApplyBatch",
       [](const std::string& db) {
         Data::ApplyBatch(db, {{"A", "1"}, {"B", "2"}});
       }},
      {"AddTdsRecord", [](const std::string& db) { Data::AddTdsRecord(db); }},
      {"ReplaceDatabank", [](const std::string& db) { Data::ReplaceDatabank(db, [] { return "A=1\r\n"; }); }},
      {"WriteEntry",
       [](const std::string& db) {
         std::string path = db;
         File::WriteEntry(path, "text");
       }},
      {"DeleteTopEntry",
       [](const std::string& db) {
         std::string path = db;
         File::DeleteTopEntry(path);
       }},
      {"CheckDatabank", [](const std::string& db) { Data::CheckDatabank(db); }},
      {"CountLines", [](const std::string& db) { Data::CountLines(db); }},
  };
  for (const Kind& kind : kinds) {
    if (!Make(kind.name, kind.mode, kind.device)) {
      EXPECT_NE(kind.mode, S_IFIFO) << "any user may make a FIFO";
      std::cout << "[ note ] " << kind.name << ": only root makes device nodes; not tried\n";
      continue;
    }
    std::string db = "C:\\D\\" + kind.name;
    // A reader waiting at the FIFO would get whatever is written into it.
    int reader = kind.mode == S_IFIFO ? ::open(Host(db).c_str(), O_RDONLY | O_NONBLOCK) : -1;
    for (const Operation& operation : operations) {
      try {
        operation.run(db);
        ADD_FAILURE() << operation.what << " of " << kind.name << " raised nothing";
      } catch (const platform::Error& error) {
        EXPECT_EQ(error.reason(), kind.reason) << operation.what << ": " << error.what();
        EXPECT_EQ(error.path(), db) << operation.what;
      }
    }
    if (reader >= 0) {
      char byte;
      EXPECT_NE(::read(reader, &byte, 1), 1) << "a byte reached the FIFO's reader";
      ::close(reader);
    }
  }
  // Nothing beside them: no lock file, no new file.
  for (const std::string& name : Names())
    EXPECT_TRUE(name == "fifo" || name == "blk" || name == "chr") << name << " was made beside them";
}

// The readers that answer "none" for what is no databank keep doing so.
TEST_F(SpecialFiles, ReadersFindNoDatabankInAFifo) {
  ASSERT_TRUE(Make("fifo", S_IFIFO));
  EXPECT_EQ(Data::Query("C:\\D\\fifo", "Key"), "");
  EXPECT_EQ(Data::QueryByLineNumber("C:\\D\\fifo", 1).key, "");
  EXPECT_TRUE(Data::TakeSnapshot("C:\\D\\fifo").entries.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"fifo"});
}
