#pragma once

#include <string>

// A drive root in a temporary folder with the program directory at C:\Prog,
// removed at exit.
class BenchWorld {
 public:
  BenchWorld();
  ~BenchWorld();
  // Writes a databank of `entries` lines "KeyN = value N" to C:\Data\<name>.
  std::string MakeDatabank(const std::string& name, long entries) const;

 private:
  std::string root_;
};
