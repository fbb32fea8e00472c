#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>

#include "databank/Data.h"
#include "databank/State.h"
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

  std::string SetValue(const std::string& databank, const std::string& key, std::string value) {
    Data::Set(databank, key, value);
    return value;
  }

  // Runs `rewrite` on a file at `path` that holds `before`, once with each of
  // the file operations failing at its Nth call, for every N until a run goes
  // through without meeting the fault. After every run the file holds
  // `before` or `after`, byte for byte, and C:\Temp holds no swap file.
  // `moved_across` names swap files whose move must copy, as from another
  // file system ("" for none).
  void CheckEveryFault(const std::string& path, const std::string& before, const std::string& after,
                       const std::function<void()>& rewrite, const std::string& moved_across = "") {
    for (auto op : {platform::FaultHost::kOpen, platform::FaultHost::kRead, platform::FaultHost::kWrite,
                    platform::FaultHost::kRename, platform::FaultHost::kRemove}) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(op) + ", call " + std::to_string(n));
        WriteFile(path, before);
        Data::ClearCaches();
        host_.Heal();
        if (!moved_across.empty()) host_.FailFrom(platform::FaultHost::kRename, 1, EXDEV, moved_across);
        host_.FailNth(op, n, ENOSPC);
        bool failed = false;
        try {
          rewrite();
        } catch (const platform::Error&) {
          failed = true;
        }
        host_.Heal();
        std::string content = ReadFile(path);
        EXPECT_TRUE(content == before || content == after) << content;
        EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\Temp")));
        if (!failed) {
          EXPECT_EQ(content, after);
          break;
        }
        ASSERT_LT(n, 50);
      }
    }
  }

  platform::FaultHost host_;
  platform::ScopedHost installed_{host_};
};
