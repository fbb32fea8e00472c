#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The world of a fuzz target: drives below a temporary root made once per
// run, the program directory C:\Prog, tempdir C:\Temp, and a fake clock that
// steps, so that a swap conflict never waits in real time.
namespace fuzz {

// Makes the world on the first call; later calls start each input afresh:
// the module state is reset and C:\Data and C:\Temp are emptied.
void FreshWorld();

// The host path of a Windows path below the root (no case lookup).
std::string HostPath(const std::string& windows_path);
void WriteBytes(const std::string& windows_path, const std::string& bytes);
std::string ReadBytes(const std::string& windows_path);
bool FolderEmpty(const std::string& windows_path);

// Aborts the run, so that libFuzzer keeps the input, when `condition` fails.
void Require(bool condition, const char* what);

// Splits an input into the file's bytes and up to two texts that stand after
// the last two NUL bytes: "file\0key\0value". Missing texts take `fallback`.
struct Parts {
  std::string file;
  std::string first;
  std::string second;
};
Parts SplitInput(const uint8_t* data, size_t size, const std::string& fallback_first,
                 const std::string& fallback_second);

}  // namespace fuzz
