// The queue reader and DeleteTopEntry on arbitrary queue bytes: the top entry
// is read and deleted, round after round; no file stays open and no swap file
// is left behind.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzWorld.h"
#include "interface/File.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshWorld();
  const std::string queue = "C:\\Data\\queue.pof";
  fuzz::WriteBytes(queue, std::string(reinterpret_cast<const char*>(data), size));
  for (int round = 0; round < 8 && !fuzz::ReadBytes(queue).empty(); ++round) {
    std::string path = queue;
    File::ReadTopEntry(path);
    File::DeleteTopEntry(path);
    fuzz::Require(platform::OpenFileCount() == 0, "the queue operations close every file");
    fuzz::Require(fuzz::FolderEmpty("C:\\Temp"), "DeleteTopEntry leaves no swap file");
  }
  return 0;
}
