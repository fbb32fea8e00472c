#include "databank/private/Writing.h"

#include "databank/private/State.h"
#include "platform/Files.h"

namespace Data {

WriteLock::WriteLock(const std::string& path)
    : lock_(path, "databank", [&path] { LogIo("!!! Lock conflict [" + path + "] Waiting..."); }) {}

platform::RewriteSerials RewriteDatabank(const std::string& databank, const std::string& path,
                                         const std::function<bool(const std::string&)>& keep,
                                         const std::string& tail) {
  platform::CheckWritable(path);
  std::string swap = ClaimSwap(databank, path);
  return platform::RewriteFile(path, swap, keep, tail);
}

void ReplaceDatabank(const std::string& databank, const std::function<std::optional<std::string>()>& content) {
  std::string path = ResolveDatabank(databank);
  WriteLock lock(path);
  RecoverMissingDatabank(databank, path);
  std::optional<std::string> text = content();
  if (text) ReplaceDatabankText(databank, path, *text);
}

int ReplaceDatabankText(const std::string& databank, const std::string& path, const std::string& text) {
  std::string swap;
  if (platform::FileExists(path)) {
    platform::CheckWritable(path);
    swap = ClaimSwap(databank, path);
  }
  return platform::ReplaceContent(path, text, swap);
}

}  // namespace Data
