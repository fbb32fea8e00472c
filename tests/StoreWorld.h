#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "databank/Data.h"
#include "databank/private/State.h"
#include "interface/private/FileState.h"
#include "logs/Logs.h"
#include "platform/Error.h"
#include "platform/FaultHost.h"
#include "tests/World.h"

// A started store with its log on: tempdir C:\Temp, runpath C:\Prog, and a
// fault-injecting host that counts every call.
class StoreWorld : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    Data::State().tempdir = "C:\\Temp";
    Data::State().runpath = "C:\\Prog";
    Logs::RotateIoLog(false);
  }

  // Lets the files as they stand, and every later change, count as changed
  // long ago: the host's clock runs platform::kSettledSeconds ahead of the
  // times it gives files. Cached results are then trusted without a look at
  // the file, as they are a few seconds after a change.
  void LetFilesSettle() { host_.ShiftWallClock(static_cast<int64_t>(platform::kSettledSeconds * 1e9)); }

  std::string SetValue(const std::string& databank, const std::string& key, const std::string& value) {
    return Data::SetReturningPadded(databank, key, value);
  }

  // Runs `write` on a file at `path` that holds `before` (none: no file), once
  // with each of the host's operations failing at its Nth call, and once with
  // it failing from its Nth call on, for every N until a run goes through
  // without meeting the fault. After every run the
  // file holds `before` or `after` (none: no file), byte for byte, never a
  // third state; its folder holds no leftover but the hidden lock file; and
  // C:\Temp holds no swap file, unless the write failed only after its new
  // content was in place, or succeeded but could not remove its swap name
  // (a write that has committed reports success; the name is logged).
  // `moved_across` names swap files that cannot be linked, as on another
  // file system ("" for none).
  void CheckEveryFault(const std::string& path, const std::optional<std::string>& before,
                       const std::optional<std::string>& after, const std::function<void()>& write,
                       const std::string& moved_across = "") {
    using platform::FaultHost;
    // A fault of one call, and a disk that stays broken: every call of the
    // operation from the Nth on fails.
    for (bool lasting : {false, true}) {
      for (auto op : {FaultHost::kOpen, FaultHost::kRead, FaultHost::kWrite, FaultHost::kSync,
                      FaultHost::kRename, FaultHost::kRemove, FaultHost::kTruncate, FaultHost::kChmod,
                      FaultHost::kChown, FaultHost::kLink, FaultHost::kLock}) {
        for (int n = 1;; ++n) {
          SCOPED_TRACE(std::string(lasting ? "from " : "only ") + "operation " + std::to_string(op) +
                       ", call " + std::to_string(n));
          std::filesystem::remove(Host(path));
          if (before) WriteFile(path, *before);
          Data::ClearCaches();
          host_.Heal();
          if (!moved_across.empty()) host_.FailFrom(FaultHost::kLink, 1, EXDEV, moved_across);
          if (lasting)
            host_.FailFrom(op, n, ENOSPC);
          else
            host_.FailNth(op, n, ENOSPC);
          bool failed = false;
          try {
            write();
          } catch (const platform::Error&) {
            failed = true;
          }
          host_.Heal();
          std::optional<std::string> content;
          if (Exists(path)) content = ReadFile(path);
          EXPECT_TRUE(content == before || content == after) << content.value_or("(no file)");
          EXPECT_EQ(Leftovers(path), std::vector<std::string>{});
          if ((!failed && op != FaultHost::kRemove) || content != after) {
            EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\Temp")));
          }
          std::filesystem::remove_all(Host("C:\\Temp"));
          MakeFolder("C:\\Temp");
          if (!failed) {
            EXPECT_EQ(content, after);
            break;
          }
          ASSERT_LT(n, 60);
        }
      }
    }
  }

  // Hidden files in the folder of `path` other than lock files: what a write
  // left behind.
  std::vector<std::string> Leftovers(const std::string& path) const {
    std::vector<std::string> found;
    std::filesystem::path folder = std::filesystem::path(Host(path)).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      if (name[0] == '.' && !name.ends_with(".lock")) found.push_back(name);
    }
    return found;
  }

  platform::FaultHost host_;
  platform::ScopedHost installed_{host_};
};

// The same with the interface files started: their tempdir C:\Temp and
// their log on.
class QueueWorld : public StoreWorld {
 protected:
  void SetUp() override {
    StoreWorld::SetUp();
    File::State().tempdir = "C:\\Temp";
    Logs::RotateCfpLog(false);
  }
};
