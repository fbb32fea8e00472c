#include "databank/Rewrite.h"

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

namespace {

bool EndsWithLineEnd(platform::TextFile& file, int64_t length) {
  if (length == 0) return true;
  char last = file.ReadByteAt(length - 1);
  if (last == '\r') return true;
  return last == '\n' && length >= 2 && file.ReadByteAt(length - 2) == '\r';
}

// Puts the swap file's content back at `path`, replacing what was written.
void Restore(const std::string& swap, const std::string& path) {
  try {
    platform::ReplaceFile(swap, path);
  } catch (const platform::Error&) {
    platform::MoveFile(swap, path);
  }
}

}  // namespace

RewriteSerials RewriteThroughSwap(const std::string& path, const std::string& swap,
                                  const std::function<bool(const std::string&)>& keep,
                                  const std::string& tail) {
  platform::MoveFile(path, swap);
  RewriteSerials serials;
  try {
    platform::TextFile databank(path, platform::TextFile::Mode::kCreate);
    platform::TextFile old_content(swap, platform::TextFile::Mode::kRead);
    serials = {databank.serial(), old_content.serial()};
    std::string line;
    while (old_content.ReadLine(line))
      if (keep(line)) databank.Write(line + "\r\n");
    old_content.Close();
    databank.Write(tail);
    databank.Close();
    platform::DeleteFile(swap);
  } catch (...) {
    try {
      Restore(swap, path);
    } catch (const platform::Error&) {
      // The old content stays in the swap file, where the next rewrite of the
      // databank finds it and keeps it as a stale copy.
    }
    throw;
  }
  return serials;
}

int AppendDatabankLine(const std::string& path, const std::string& line) {
  platform::TextFile file(path, platform::TextFile::Mode::kAppend);
  int serial = file.serial();
  int64_t length = platform::FileLength(path);
  file.Write(EndsWithLineEnd(file, length) ? line + "\r\n" : "\r\n" + line + "\r\n");
  file.Close();
  return serial;
}

}  // namespace Data
