#include <cmath>

#include "databank/State.h"
#include "logs/Logs.h"
#include "platform/Clock.h"
#include "platform/Files.h"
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
// rewrite was interrupted. No databank's swap path ends so.
std::string KeepStaleSwap(const std::string& swap) {
  std::string kept = swap + ".stale";
  for (int n = 2; platform::FileExists(kept); ++n) kept = swap + ".stale" + std::to_string(n);
  platform::MoveFile(swap, kept);
  return kept;
}

}  // namespace

std::string AllocateSwap(const std::string& databank) {
  std::string swap =
      State().tempdir + "\\DSP." + FolderPiece(databank) + "." + platform::ListedName(databank) + ".TMP";
  bool conflict_seen = false;
  double conflict_start = 0;
  double last_message = 0;
  while (platform::FileExists(swap)) {
    double now = platform::Timer();
    if (!conflict_seen) {
      conflict_start = now;
      conflict_seen = true;
    }
    if (std::fabs(now - last_message) > 1) {
      LogIo("!!! Swap conflict [" + swap + "] Waiting...");
      last_message = platform::RoundHalfEven(now);
    }
    if (std::fabs(conflict_start - now) > 7) {
      std::string kept = KeepStaleSwap(swap);
      Logs::WriteIoLog("!!! Swap conflict [" + swap + "] TIMEOUT. File removed.");
      Logs::WriteIoLog("!!! Swap conflict [" + swap + "] stale copy kept as [" + kept + "]");
    }
  }
  LogIo("Database [" + databank + "] ==>> allocated swap [" + swap + "]");
  return swap;
}

std::string NextNumberedFileName(std::string& folder) {
  if (!platform::EndsWith(folder, "\\")) folder += "\\";
  for (long n = 1;; ++n) {
    std::string path = folder + std::to_string(n);
    if (!platform::FileExists(path)) return path;
  }
}

}  // namespace Data
