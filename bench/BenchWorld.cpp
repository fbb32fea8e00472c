/*
 * Builds the files the benchmarks use: databanks and queues under the sandbox's C:\Data, and large
 * databanks in a /tmp folder serving as drive D:. The constructor points drive D: there and writes
 * FileLoc; Shared keeps one world per process, and LargeDatabank calls it first so D: resolves.
 * MakeDatabank and MakeQueue sync each file before returning its name.
 */
#include "bench/BenchWorld.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Files.h"

namespace {

const char kLargeFolder[] = "/tmp/nuvik-bench-large";

// Writes databank lines to `out` in blocks of about 1 MiB, until it holds
// `entries` lines or, with entries < 0, at least `bytes` bytes.
void WriteDatabankLines(std::ofstream& out, long entries, long bytes) {
  std::string block;
  long written = 0;
  // With entries < 0 the loop stops once written reaches bytes; otherwise after exactly `entries`
  // lines, so entries 0 writes an empty file.
  for (long i = 1; entries < 0 ? written < bytes : i <= entries; ++i) {
    char number[24];
    // to_chars writes no terminator; ptr minus the start is the digit count.
    std::string_view digits(number, std::to_chars(number, number + sizeof number, i).ptr - number);
    size_t before = block.size();
    block.append("Key")
        .append(digits)
        .append(" = value number ")
        .append(digits)
        .append(" of the listing\r\n");
    // Counts bytes as appended, since the block is cleared on each flush.
    written += static_cast<long>(block.size() - before);
    // 1 << 20 is 1048576 bytes.
    if (block.size() >= (1 << 20)) {
      out << block;
      block.clear();
    }
  }
  out << block;
}

// Syncs a file just written, so that the first durable write of a benchmark
// does not pay for flushing what the world wrote.
void Sync(const std::string& path) {
  int descriptor = ::open(path.c_str(), O_RDONLY);
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

BenchWorld::BenchWorld() {
  ::setenv("NUVIK_DRIVE_D", kLargeFolder, 1);
  std::filesystem::create_directories(root_ + "/C/Data");
  std::filesystem::create_directories(kLargeFolder);
  std::ofstream(root_ + "/C/FileLoc", std::ios::binary) << "Temporary path=C:\\Temp\r\n";
}

BenchWorld::~BenchWorld() = default;

BenchWorld& BenchWorld::Shared() {
  static BenchWorld world;
  return world;
}

std::string BenchWorld::MakeDatabank(const std::string& name, long entries) const {
  {
    std::ofstream out(HostPath(name), std::ios::binary);
    WriteDatabankLines(out, entries, 0);
  }
  Sync(HostPath(name));
  return "C:\\Data\\" + name;
}

std::string BenchWorld::MakeSettledDatabank(const std::string& name, long entries) const {
  std::string databank = "C:\\Data\\" + name;
  // Writes only when the databank has no stamp yet, then polls every 100 ms until it settles.
  if (!platform::StampOf(databank)) MakeDatabank(name, entries);
  while (!platform::StampOf(databank)->settled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return databank;
}

std::string BenchWorld::MakeQueue(const std::string& name, long lines) const {
  {
    std::ofstream out(HostPath(name), std::ios::binary);
    // Each entry is two lines, so odd counts round down: 1001 lines give 500 entries.
    for (long i = 1; i <= lines / 2; ++i) out << QueueEntry("ORDER " + std::to_string(i));
  }
  Sync(HostPath(name));
  return "C:\\Data\\" + name;
}

void BenchWorld::Append(const std::string& name, const std::string& text) const {
  std::ofstream(HostPath(name), std::ios::binary | std::ios::app) << text;
}

std::string BenchWorld::LargeDatabank(long bytes) {
  Shared();  // its drive D: is the large folder
  // Named by whole MiB: 256 << 20 bytes gives "large256M".
  std::string name = "large" + std::to_string(bytes >> 20) + "M";
  std::string path = std::string(kLargeFolder) + "/" + name;
  if (!std::filesystem::exists(path)) {
    // Writing to a hidden part file and renaming it means an interrupted run leaves no
    // complete-looking file, so the next run writes again.
    std::string part = std::string(kLargeFolder) + "/." + name + ".part";
    {
      std::ofstream out(part, std::ios::binary);
      WriteDatabankLines(out, -1, bytes);
    }
    std::filesystem::rename(part, path);
  }
  return "D:\\" + name;
}

std::string BenchWorld::QueueEntry(const std::string& text) {
  return "--- Entry by CFP Default on 01-02-2026 10:00:00.5\r\n" + text + "\r\n";
}

std::string BenchWorld::HostPath(const std::string& name) const { return root_ + "/C/Data/" + name; }
