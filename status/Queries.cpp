/*
 * Reads STATUS entries and turns them into answers: the local ID, the pulse number, whether an
 * application runs or is installed, and its recorded path, login date and time; RunApplication
 * starts the program that the path entry names. Every read goes through Read, and so through
 * Databank, which locates the databank first. Each answer is logged before it is returned.
 */
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "databank/Data.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "status/Status.h"
#include "status/private/Client.h"

namespace STATUS {

namespace {

// Databank() runs InitStatus on first use, so any query may locate the databank and run the upkeep
// check.
std::string Read(const std::string& key) { return Data::Query(Databank(), key); }

// A number as the pulse line shows it: a blank in place of the sign when not
// negative, the fraction when there is one, always in plain decimal: fifteen
// significant digits where they show it without an exponent, else the
// shortest decimal that reads back as the same number.
std::string SignedNumberText(double number) {
  // The buffer holds any double in plain fixed notation, the longest being a few hundred digits,
  // plus the terminator.
  char text[512];
  if (number == std::floor(number) && std::fabs(number) < 1e15)
    std::snprintf(text, sizeof text, "%.0f", number);
  else
    std::snprintf(text, sizeof text, "%.15G", number);
  // %G turns to an exponent at 1e15 and above or below 1e-4, so 1e20 first prints as 1E+20;
  // to_chars then rewrites it as 100000000000000000000.
  if (std::strchr(text, 'E') != nullptr)
    *std::to_chars(text, text + sizeof text - 1, number, std::chars_format::fixed).ptr = '\0';
  // -3 shows as -3, 3 as " 3", and 2.5 as " 2.5".
  std::string shown = number >= 0 ? " " : "";
  shown += text;
  return shown;
}

// Reads the entry "<application><suffix>" and logs it under `what`; the value comes back as
// stored, untrimmed.
std::string Determine(const std::string& application, const std::string& suffix, const std::string& what) {
  std::string value = Read(application + suffix);
  Log("Application [" + application + "]'s " + what + " determined to be [" + value + "]");
  return value;
}

}  // namespace

std::string RetrieveLocalID() {
  std::string value = Read("Local ID");
  Log("Retrieved local ID as [" + value + "]");
  return value;
}

long RetrievePulse() {
  std::string stored = Read("Pulse");
  double number = platform::LeadingDecimal(stored);
  // A value that reads as 0 is replaced in the databank by 1000, so later reads find 1000.
  if (number == 0) {
    Data::Set(Databank(), "Pulse", "1000");
    number = 1000;
  }
  Log("Retrieved NUVIK Pulse as [" + SignedNumberText(number) + "]");
  // Rounded before the range check: 2.5 gives 2 and 3.5 gives 4; 2147483647.4 passes, while
  // 2147483648 raises.
  double rounded = platform::RoundHalfEven(number);
  if (rounded > std::numeric_limits<int32_t>::max() || rounded < std::numeric_limits<int32_t>::min())
    throw platform::Error(
        "RetrievePulse", Databank(),
        "overflow: the Pulse value " + platform::Trim(stored) + " is beyond the 32-bit range",
        platform::ToHost(Databank()));
  return static_cast<long>(rounded);
}

bool IsRunning(const std::string& application) {
  // Only YES counts, in any letter case and with surrounding blanks trimmed: " yes " is true,
  // while "Y" or "True" is false.
  bool running = platform::Upper(platform::Trim(Read(application + " running"))) == "YES";
  Log("Determined if [" + application + "] is running as [" + TruthText(running) + "]");
  return running;
}

bool IsInstalled(const std::string& application) {
  // Installed means only a non-blank path entry; whether that path exists is not looked at.
  bool installed = !platform::Trim(Read(application + " path")).empty();
  Log("Determined if [" + application + "] is installed as [" + TruthText(installed) + "]");
  return installed;
}

void RunApplication(const std::string& application, int window_style) {
  std::string command_line = Read(application + " path");
  // A blank path entry raises before anything is started.
  if (platform::Trim(command_line).empty())
    throw platform::Error("start", Databank(), "the application " + application + " has no path entry",
                          platform::ToHost(Databank()));
  try {
    platform::StartProgram(command_line, window_style);
  } catch (const platform::Error& error) {
    throw platform::Error(error.operation(), error.path(),
                          "application " + application + ": " + error.reason(), error.host_path(),
                          error.error_number());
  }
  // Logged only once the start has not raised.
  Log("Running application [" + application + "] (path is [" + command_line + "]) in state [" +
      std::to_string(window_style) + "]");
}

std::string DetermineRunTime(const std::string& application) {
  return Determine(application, " last login time", "run time");
}

std::string DetermineRunDate(const std::string& application) {
  return Determine(application, " last login date", "run date");
}

std::string DetermineRunPath(const std::string& application) {
  return Determine(application, " path", "run path");
}

}  // namespace STATUS
