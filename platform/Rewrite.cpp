#include "platform/Rewrite.h"

#include <optional>

#include "platform/Error.h"
#include "platform/Files.h"

namespace platform {

namespace {

bool EndsWithLineEnd(TextFile& file, int64_t length) {
  if (length == 0) return true;
  char last = file.ReadByteAt(length - 1);
  if (last == '\r') return true;
  return last == '\n' && length >= 2 && file.ReadByteAt(length - 2) == '\r';
}

// Puts the swap file's content back at `path`, replacing what was written.
void Restore(const std::string& swap, const std::string& path) {
  try {
    ReplaceFile(swap, path);
  } catch (const Error&) {
    MoveFile(swap, path);
  }
}

}  // namespace

RewriteSerials RewriteThroughSwap(const std::string& path, const std::string& swap,
                                  const std::function<bool(const std::string&)>& keep,
                                  const std::string& tail, OpenOrder order) {
  MoveFile(path, swap);
  RewriteSerials serials;
  try {
    std::optional<TextFile> old_content;
    if (order == OpenOrder::kSwapFirst) old_content.emplace(swap, TextFile::Mode::kRead);
    // Appending: a line that another program wrote at the path meanwhile is kept.
    TextFile rewritten(path, TextFile::Mode::kAppend);
    if (order == OpenOrder::kNewFileFirst) old_content.emplace(swap, TextFile::Mode::kRead);
    serials = {rewritten.serial(), old_content->serial()};
    std::string line;
    while (old_content->ReadLine(line))
      if (keep(line)) rewritten.Write(line + "\r\n");
    old_content->Close();
    rewritten.Write(tail);
    rewritten.Close();
    DeleteFile(swap);
  } catch (...) {
    try {
      Restore(swap, path);
    } catch (const Error&) {
      // The old content stays in the swap file, where the next rewrite finds
      // it and keeps it as a stale copy.
    }
    throw;
  }
  return serials;
}

int AppendText(const std::string& path, const std::string& text) {
  TextFile file(path, TextFile::Mode::kAppend);
  int serial = file.serial();
  int64_t length = FileLength(path);
  file.Write(EndsWithLineEnd(file, length) ? text : "\r\n" + text);
  file.Close();
  return serial;
}

}  // namespace platform
