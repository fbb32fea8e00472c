#include "databank/private/Writing.h"

#include "databank/private/State.h"
#include "logs/Logs.h"
#include "platform/Files.h"
#include "platform/Hooks.h"

namespace Data {

namespace {

// A rewrite whose new content is in place has succeeded, even where its swap
// name could not be removed (a shared folder that lets only the name's owner
// remove it): that is logged, and the next writer's swap wait deals with it.
void LogLeftover(const std::string& swap, const std::string& reason) {
  if (!reason.empty()) Logs::WriteIoLog("!!! Swap conflict [" + swap + "] left behind: " + reason);
}

}  // namespace

WriteLock::WriteLock(const std::string& path)
    : lock_(path, "databank", [&path] { LogIo("!!! Lock conflict [" + path + "] Waiting..."); }) {
  if (!lock_.warning().empty()) LogIo("!!! Lock warning [" + path + "] " + lock_.warning());
  // The claim of a rewrite that was cut short leaves the swap path as a
  // second name of the databank: that one is ours, and the next rewrite
  // takes it over.
  long others = lock_.names() - 1;
  if (others > 0 && SwapPathIsSecondName(path)) --others;
  if (others <= 0) return;
  std::string warning = platform::OtherNamesWarning(path, others);
  LogIo("!!! Lock warning [" + path + "] " + warning);
  platform::Warn(warning);
}

platform::RewriteSerials RewriteDatabank(const WriteLock& held, const std::string& databank,
                                         const std::string& path,
                                         const std::function<bool(std::string_view)>& keep,
                                         const std::string& tail) {
  platform::CheckWritable(path);
  std::string swap = WaitAndClaimSwap(held, databank, path);
  platform::RewriteSerials serials = platform::RewriteFile(path, swap, keep, tail);
  LogLeftover(swap, serials.leftover);
  return serials;
}

void ReplaceDatabank(const std::string& databank,
                     const std::function<std::optional<std::string>()>& content) {
  std::string path = ResolveDatabank(databank);
  WriteLock lock(path);
  RecoverMissingDatabank(databank, path);
  std::optional<std::string> text = content();
  if (text) ReplaceDatabankText(lock, databank, path, *text);
}

int ReplaceDatabankText(const WriteLock& held, const std::string& databank, const std::string& path,
                        const std::string& text) {
  std::string swap;
  if (platform::FileExists(path)) {
    platform::CheckWritable(path);
    swap = WaitAndClaimSwap(held, databank, path);
  }
  platform::RewriteSerials serials = platform::ReplaceContent(path, text, swap);
  LogLeftover(swap, serials.leftover);
  return serials.rewritten;
}

}  // namespace Data
