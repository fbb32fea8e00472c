#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "interface/File.h"
#include "interface/private/FileState.h"
#include "logs/Logs.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Hooks.h"
#include "platform/Rewrite.h"
#include "platform/Text.h"
#include "platform/WriterLock.h"

namespace File {

namespace {

// The random part of a swap name runs from 0 to this, three hexadecimal digits.
constexpr float kLargestRandomPart = 4095.0f;
constexpr int kMostClaims = 100;

bool IsSeparator(std::string_view line) { return line.substr(0, 3) == "---"; }

void Log(const std::string& message) {
  if (Logs::LogSwitches().CfpLogEnabled) Logs::WriteLog("CFP_use.log", message);
}

std::string Hex(unsigned long number) {
  char text[32];
  std::snprintf(text, sizeof text, "%lX", number);
  return text;
}

// Seeds from the time of day; the process number is mixed in so that two
// programs deleting at the same moment draw different swap names.
void SeedFromTimeOfDay() {
  float now = platform::Timer();
  uint32_t bits;
  static_assert(sizeof bits == sizeof now);
  std::memcpy(&bits, &now, sizeof bits);
  State().random.seed(bits ^ (static_cast<uint32_t>(::getpid()) << 16));
}

// The writers' lock of the queue at the resolved `path`; a write without it,
// or with one that does not reach other machines, is logged.
class QueueLock {
 public:
  explicit QueueLock(const std::string& path)
      : lock_(path, "queue", [&path] { Log("!!! Lock conflict [" + path + "] Waiting..."); }) {
    if (!lock_.warning().empty()) Log("!!! Lock warning [" + path + "] " + lock_.warning());
    if (lock_.names() > 1) {
      std::string warning = platform::OtherNamesWarning(path, lock_.names() - 1);
      Log("!!! Lock warning [" + path + "] " + warning);
      platform::Warn(warning);
    }
  }

 private:
  platform::WriterLock lock_;
};

}  // namespace

std::string ReadTopEntry(std::string& path) {
  if (platform::Trim(path).empty()) return "";
  path = ResolveFilePath(path);
  if (platform::FileLength(path) == 0) return "";
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  int serial = file.serial();
  std::string result;
  bool seen = false;
  std::string line;
  while (file.ReadLine(line)) {
    if (IsSeparator(line)) {
      if (seen) break;
      seen = true;
    } else {
      result += line + "\r\n";
    }
  }
  file.Close();
  if (!result.empty()) Log("Read (" + path + ", " + std::to_string(serial) + "): [" + result + "]");
  return result;
}

void WriteEntry(std::string& path, const std::string& text) {
  if (platform::Trim(text).empty() || platform::Trim(path).empty()) return;
  path = ResolveFilePath(path);
  platform::TextLines lines(text);
  std::string line;
  for (long number = 1; lines.ReadLine(line); ++number) {
    if (IsSeparator(line))
      throw platform::Error("WriteEntry", path,
                            "invalid argument: line " + std::to_string(number) +
                                " of the text begins with \"---\", which every reader of the queue takes "
                                "for the start of another entry");
  }
  // One reading for date, time and fraction, so the header never shows the
  // fraction of another second.
  platform::Moment moment = platform::CurrentClock().Now();
  std::string fraction = platform::FractionText(moment.seconds_since_midnight);
  std::string header = "--- Entry by CFP Default on " + platform::DateTimeText(moment, fraction);
  QueueLock lock(path);
  int serial = platform::AppendText(path, header + "\r\n" + text + "\r\n");
  if (Logs::LogSwitches().CfpLogEnabled) {
    // The log line reads the clock again for its date and time but shows the
    // header's fraction: that pairing is the family's log format, which log
    // readers match against the queue's header; only the header itself must
    // be one reading.
    platform::Moment again = platform::CurrentClock().Now();
    Log("Wrote down (" + path + ", " + std::to_string(serial) + "):\r\n --- Entry by CFP Default on " +
        platform::DateTimeText(again, fraction) + "| " + text);
  }
}

void DeleteTopEntry(std::string& path) {
  SeedFromTimeOfDay();
  path = ResolveFilePath(path);
  QueueLock lock(path);
  if (platform::FileLength(path) == 0) return;
  platform::CheckWritable(path);
  // A name that another program takes between the choice and the claim
  // sends it back for another; a name that is never free ends it.
  std::string swap = AllocateInterfaceSwap(path);
  for (int attempt = 1; !platform::MakeSwapName(path, swap); ++attempt) {
    if (attempt == kMostClaims) platform::CheckHostResult(-EEXIST, "link", swap);
    swap = AllocateInterfaceSwap(path);
  }
  bool seen = false;
  bool copying = false;
  platform::RewriteSerials serials = platform::RewriteFile(
      path, swap,
      [&](std::string_view line) {
        if (IsSeparator(line)) {
          if (seen) copying = true;
          seen = true;
        }
        return copying;
      },
      "", platform::OpenOrder::kSwapFirst);
  Log("Deleted top entry from " + path + ", " + std::to_string(serials.swap) + ", swap " + swap + ", " +
      std::to_string(serials.rewritten));
  if (!serials.leftover.empty()) Log("!!! Swap [" + swap + "] left behind: " + serials.leftover);
}

std::string TakeTopEntry(std::string& path) {
  if (platform::Trim(path).empty()) return "";
  path = ResolveFilePath(path);
  QueueLock lock(path);
  std::string entry = ReadTopEntry(path);
  DeleteTopEntry(path);
  return entry;
}

std::string AllocateInterfaceSwap(const std::string& path) {
  ModuleState& state = State();
  std::string name = platform::ListedName(path);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  for (unsigned long counter = 1;; ++counter) {
    float r = uniform(state.random);
    auto drawn =
        static_cast<unsigned long>(platform::RoundHalfEven(static_cast<double>(r * kLargestRandomPart)));
    std::string swap = state.tempdir + "\\CFP." + name + "." + Hex(counter) + "." + Hex(drawn) + ".TMP";
    // Free: nothing at all stands there. A link to nowhere, a FIFO or a
    // folder takes the name as a file does, or the claim could never have it.
    if (platform::NameIsFree(swap)) return swap;
  }
}

std::string TrimLineBreaks(std::string& text) {
  if (platform::StartsWith(text, "\r\n")) text.erase(0, 2);
  if (platform::EndsWith(text, "\r\n")) text.erase(text.size() - 2);
  return platform::Trim(text);
}

}  // namespace File
