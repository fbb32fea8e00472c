#pragma once

#include <string>

#include "tests/Sandbox.h"

// A drive root in a temporary folder with the program directory at C:\Prog,
// removed at exit. Drive D: is a folder kept in /tmp between runs for the
// large databanks, which take long to write.
class BenchWorld {
 public:
  BenchWorld();
  ~BenchWorld();
  // The world that a benchmark binary shares among its benchmarks.
  static BenchWorld& Shared();

  // Writes a databank of `entries` lines "KeyN = value number N of the
  // listing" to C:\Data\<name> and returns that name.
  std::string MakeDatabank(const std::string& name, long entries) const;
  // The same, made once, and returned only once its last change lies
  // platform::kSettledSeconds back: what a long-running program meets, whose
  // caches are trusted without a look at a file that settled so.
  std::string MakeSettledDatabank(const std::string& name, long entries) const;
  // Writes a command-flow queue of `lines` lines to C:\Data\<name>: entries of
  // a header line and one line of text. Returns the queue's name.
  std::string MakeQueue(const std::string& name, long lines) const;
  // Appends `text` to C:\Data\<name> as it is, without a lock or a sync.
  void Append(const std::string& name, const std::string& text) const;
  // A databank of the same lines and at least `bytes` bytes on drive D:,
  // written only when a complete one is not there yet. Returns its name.
  static std::string LargeDatabank(long bytes);

  // The text of a queue entry: its header line and `text`, each with CR LF.
  static std::string QueueEntry(const std::string& text);

 private:
  std::string HostPath(const std::string& name) const;
  Sandbox sandbox_{"nuvik-bench"};
  std::string root_ = sandbox_.root();
};
