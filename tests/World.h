#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The fake clock of the test-only library, which every test may install.
#include "platform/FakeClock.h"
#include "tests/Sandbox.h"

// A fresh world for each test: drives below a temporary root, the program
// directory at C:\Prog, no NUVIK/TEMP/TMP, and all module state reset.
class World : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host path of a Windows path (no case lookup; for test set-up).
  std::string Host(const std::string& windows_path) const;
  void WriteFile(const std::string& windows_path, const std::string& bytes) const;
  std::string ReadFile(const std::string& windows_path) const;
  bool Exists(const std::string& windows_path) const;
  void MakeFolder(const std::string& windows_path) const;
  // The messages of a log, one per line, without date, time and fraction.
  std::vector<std::string> LogMessages(const std::string& log = "C:\\Prog\\Database_IO.log") const;
  void ClearLog(const std::string& log = "C:\\Prog\\Database_IO.log") const;

  std::optional<Sandbox> sandbox_;
  std::string root_;
};
