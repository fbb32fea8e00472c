#include <cerrno>
#include <cmath>

#include "databank/private/State.h"
#include "databank/private/Writing.h"
#include "logs/Logs.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Rewrite.h"
#include "platform/Text.h"

namespace Data {

namespace {

// The name of the folder that holds the databank, as the swap path shows it.
// The root databank and texts whose folder comes out empty use "Root"; a
// databank at the root of a drive uses "Root-" and the drive letter, so that
// no ":" stands inside the swap file's name. A bare name without "\" is taken
// in the folder it resolves to, which every program of the family derives alike.
// "\" and "/" both separate, as in every path.
std::string FolderPiece(const std::string& databank) {
  if (databank == "C:\\FileLoc") return "Root";
  std::string text = databank;
  if (text.find_first_of("\\/") == std::string::npos) text = ResolveDatabank(databank);
  size_t last = text.find_last_of("\\/");
  std::string remainder = last == std::string::npos ? "" : text.substr(0, last);
  size_t previous = remainder.find_last_of("\\/");
  std::string piece = previous == std::string::npos ? remainder : remainder.substr(previous + 1);
  if (piece.empty()) return "Root";
  if (piece.size() == 2 && piece[1] == ':') return "Root-" + platform::Upper(piece.substr(0, 1));
  for (char& c : piece)
    if (c == ':') c = '-';
  return piece;
}

// Moves a swap file that outlived the wait aside, to swap + ".stale" (or
// ".stale2", ...), since it may hold the only whole copy of a databank whose
// rewrite was interrupted. No databank's swap path ends so. Names kept so
// before that are only second names of the databank itself hold nothing of
// their own, and are removed on the way.
std::string KeepStaleSwap(const std::string& swap, const std::string& path) {
  std::string kept = swap + ".stale";
  for (int n = 2; !platform::NameIsFree(kept); ++n) {
    if (platform::LookAtSwap(kept, path) == platform::SwapFound::kTheFileItself) {
      platform::DeleteFile(kept);
      break;
    }
    kept = swap + ".stale" + std::to_string(n);
  }
  platform::MoveFile(swap, kept);
  return kept;
}

std::string SwapPath(const std::string& databank, const std::string& name) {
  return State().tempdir + "\\DSP." + FolderPiece(databank) + "." + name + ".TMP";
}

constexpr double kSecondsBetweenMessages = 1;
constexpr int kMostClaims = 100;
constexpr double kSecondsBeforeTimeout = 7;

// Waits while a file is at `swap`: another program's rewrite of the databank
// is under way. After seven seconds the file is taken for the remains of an
// interrupted rewrite: a second name of the databank is removed; where the
// databank is missing it is the databank's old content and becomes the
// databank again; otherwise it is kept aside. What stands at the swap path
// is looked at without following links, and anything but a swap file of
// this system there is an error (platform::LookAtSwap): in a shared
// temporary folder another user may have put it there. Returns whether the
// path came free: a swap file that this user may not remove nor set aside
// (another user's name in a shared folder) is left where it is once it has
// outlived the wait, and at once when it has stood longer than the wait
// already, since waiting cannot free it; the caller goes on without a swap
// name then.
bool WaitWhileTaken(const std::string& databank, const std::string& swap) {
  bool conflict_seen = false;
  double conflict_start = 0;
  double last_message = 0;
  std::string path = ResolveDatabank(databank);
  // The wait neither sleeps nor lets the window system run: every program of
  // the family waits so, and a rewrite it waits for takes milliseconds.
  for (platform::SwapFound found;
       (found = platform::LookAtSwap(swap, path)) != platform::SwapFound::kNothing;) {
    double now = platform::Timer();
    if (!conflict_seen) {
      conflict_start = now;
      conflict_seen = true;
      if (!platform::MayRemoveName(swap) && platform::StoodLongerThan(swap, kSecondsBeforeTimeout))
        conflict_start = now - kSecondsBeforeTimeout - 1;
    }
    if (std::fabs(now - last_message) > kSecondsBetweenMessages) {
      LogIo("!!! Swap conflict [" + swap + "] Waiting...");
      last_message = platform::RoundHalfEven(now);
    }
    if (std::fabs(conflict_start - now) > kSecondsBeforeTimeout) {
      bool missing = !path.empty() && !platform::FileExists(path);
      if (!missing && !platform::MayRemoveName(swap)) {
        Logs::WriteIoLog(
            "!!! Swap conflict [" + swap +
            "] TIMEOUT. Another user's name in a shared folder, which only its owner may remove: "
            "writing without a swap name.");
        return false;
      }
      if (found == platform::SwapFound::kTheFileItself) {
        platform::DeleteFile(swap);
        Logs::WriteIoLog("!!! Swap conflict [" + swap + "] TIMEOUT. File removed.");
        continue;
      }
      std::string kept = missing ? path : KeepStaleSwap(swap, path);
      if (missing) platform::MoveFile(swap, path);
      Logs::WriteIoLog("!!! Swap conflict [" + swap + "] TIMEOUT. File removed.");
      Logs::WriteIoLog("!!! Swap conflict [" + swap + "] stale copy " +
                       (missing ? "restored as [" : "kept as [") + kept + "]");
    }
  }
  return true;
}

void LogAllocated(const std::string& databank, const std::string& swap) {
  LogIo("Database [" + databank + "] ==>> allocated swap [" + swap + "]");
}

}  // namespace

std::string AllocateSwap(const std::string& databank) {
  std::string swap = SwapPath(databank, platform::ListedName(databank));
  WaitWhileTaken(databank, swap);
  LogAllocated(databank, swap);
  return swap;
}

std::string WaitAndClaimSwap(const WriteLock&, const std::string& databank, const std::string& path) {
  for (int attempt = 1;; ++attempt) {
    std::string swap = SwapPath(databank, platform::ListedName(databank));
    // A second name of the databank there is what a claim leaves when it
    // could not be removed (another user's name in a shared folder) or its
    // writer was killed: no rewrite is under way, since the caller holds the
    // writers' lock, and the name is just what this claim would make. It is
    // taken over as it stands, so that it never blocks a writer.
    platform::SwapFound found = platform::LookAtSwap(swap, path);
    if (found == platform::SwapFound::kTheFileItself) {
      LogAllocated(databank, swap);
      return swap;
    }
    if (found != platform::SwapFound::kNothing && !WaitWhileTaken(databank, swap)) return "";
    if (!platform::MakeSwapName(path, swap)) {
      // Taken again since the wait: a program that ignores the writers' lock
      // won it. The wait looks again, and says what stands there; a name
      // that never comes free ends the claim.
      if (attempt == kMostClaims) platform::CheckHostResult(-EEXIST, "link", swap);
      continue;
    }
    try {
      LogAllocated(databank, swap);
    } catch (...) {
      platform::DeleteFile(swap);
      throw;
    }
    return swap;
  }
}

bool SwapPathIsSecondName(const std::string& path) {
  return platform::LookAtSwap(SwapPath(path, platform::ListedName(path)), path) ==
         platform::SwapFound::kTheFileItself;
}

void RecoverMissingDatabank(const std::string& databank, const std::string& path) {
  if (path.empty() || platform::FileExists(path)) return;
  std::string swap = SwapPath(databank, path.substr(path.find_last_of('\\') + 1));
  if (platform::LookAtSwap(swap, path) != platform::SwapFound::kNothing) WaitWhileTaken(databank, swap);
}

}  // namespace Data
