#pragma once

#include <chrono>
#include <thread>

#include "platform/Environment.h"
#include "platform/Hooks.h"
#include "platform/Text.h"
#include "status/Status.h"
#include "status/private/StatusState.h"
#include "tests/StoreWorld.h"

// A started store and STATUS client with both logs on; the STATUS databank
// is C:\Shared\STATUS. Message boxes are recorded, and waiting for events
// sleeps a little.
class StatusWorld : public StoreWorld {
 protected:
  void SetUp() override {
    StoreWorld::SetUp();
    WriteFile("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Shared\\STATUS\r\n");
    MakeFolder("C:\\Shared");
    Logs::RotateStatusLog(false);
    platform::InstallMessageBoxHook(
        [this](const platform::MessageBoxRequest& request) { boxes_.push_back(request); });
    platform::InstallProcessEventsHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  }
  void TearDown() override {
    platform::InstallMessageBoxHook(nullptr);
    platform::InstallProcessEventsHook(nullptr);
    StoreWorld::TearDown();
  }
  std::vector<std::string> StatusLog() { return LogMessages("C:\\Prog\\STATUS.log"); }
  long Count(const std::vector<std::string>& log, const std::string& message) {
    return std::count(log.begin(), log.end(), message);
  }

  std::vector<platform::MessageBoxRequest> boxes_;
};
