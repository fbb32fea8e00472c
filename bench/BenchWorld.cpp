#include "bench/BenchWorld.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

BenchWorld::BenchWorld() {
  char pattern[] = "/tmp/nuvik-bench-XXXXXX";
  root_ = ::mkdtemp(pattern);
  ::setenv("NUVIK_ROOT", root_.c_str(), 1);
  ::setenv("NUVIK_PROGRAM_DIR", "C:\\Prog", 1);
  std::filesystem::create_directories(root_ + "/C/Prog");
  std::filesystem::create_directories(root_ + "/C/Data");
  std::filesystem::create_directories(root_ + "/C/Temp");
  std::ofstream(root_ + "/C/FileLoc", std::ios::binary) << "Temporary path=C:\\Temp\r\n";
}

BenchWorld::~BenchWorld() { std::filesystem::remove_all(root_); }

std::string BenchWorld::MakeDatabank(const std::string& name, long entries) const {
  std::ofstream out(root_ + "/C/Data/" + name, std::ios::binary);
  for (long i = 1; i <= entries; ++i) out << "Key" << i << " = value number " << i << " of the listing\r\n";
  return "C:\\Data\\" + name;
}
