/*
 * Gives every fuzz target one sandbox for the whole process, in which Windows paths map to host
 * paths below one root. FreshWorld must run before each input: the first call writes C:\FileLoc
 * and the STATUS databank and installs the fake clock, and every call empties C:\Data and C:\Temp
 * and resets the modules. SplitInput cuts one fuzz input into file bytes and up to two texts.
 */
#include "fuzz/FuzzWorld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/FakeClock.h"
#include "tests/Sandbox.h"

namespace fuzz {

namespace {

// The fuzz targets' world, for the whole run of the process.
Sandbox& World() {
  // A function-local static, so the root is made on the first call and kept until the process
  // ends.
  static Sandbox sandbox("nuvik-fuzz");
  return sandbox;
}

void Empty(const std::string& windows_path) {
  // Removing and then recreating leaves the folder present but empty for each input.
  std::filesystem::remove_all(HostPath(windows_path));
  std::filesystem::create_directories(HostPath(windows_path));
}

}  // namespace

void FreshWorld() {
  // Static because the installed clock must outlive every call that reads it.
  static platform::FakeClock clock({2026, 12, 12, 10, 0, 0, 36000.0f}, 0.25f);
  static bool made = false;
  if (!made) {
    made = true;
    World();
    // Only the first call writes these files, so later inputs find them as they were left.
    WriteBytes("C:\\FileLoc", "Temporary path=C:\\Temp\r\nSTATUS=C:\\Prog\\STATUS\r\n");
    WriteBytes("C:\\Prog\\STATUS", "Local ID = 10.0.0.9\r\n");
    platform::InstallClock(&clock);
  }
  Empty("C:\\Data");
  Empty("C:\\Temp");
  Sandbox::ResetModules();
}

std::string HostPath(const std::string& windows_path) { return World().Host(windows_path); }

void WriteBytes(const std::string& windows_path, const std::string& bytes) {
  std::ofstream(HostPath(windows_path), std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& windows_path) {
  std::ifstream in(HostPath(windows_path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FolderEmpty(const std::string& windows_path) {
  return std::filesystem::is_empty(HostPath(windows_path));
}

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz: property broken: %s\n", what);
  std::abort();
}

Parts SplitInput(const uint8_t* data, size_t size, const std::string& fallback_first,
                 const std::string& fallback_second) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Parts parts{bytes, fallback_first, fallback_second};
  size_t last = bytes.rfind('\0');
  if (last == std::string::npos) return parts;
  // When the last NUL is at 0, last - 1 would wrap around and find that same NUL again. For
  // example, "ab\0k\0v" gives last 4 and before 2, so file is "ab", first "k" and second "v".
  size_t before = last == 0 ? std::string::npos : bytes.rfind('\0', last - 1);
  // With a single NUL, second keeps its fallback.
  if (before == std::string::npos) {
    parts.file = bytes.substr(0, last);
    parts.first = bytes.substr(last + 1);
    return parts;
  }
  parts.file = bytes.substr(0, before);
  parts.first = bytes.substr(before + 1, last - before - 1);
  parts.second = bytes.substr(last + 1);
  return parts;
}

}  // namespace fuzz
