/*
 * Writes and reads an application's entries in the STATUS databank. Registration marks the
 * application running with this program's path and the current date and time, unregistration marks
 * it not running, and free-form items sit under "<application> <item>". RegisterApplication reads
 * its running entry back and repeats all four writes until that entry holds YES.
 */
#include "databank/Data.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "status/Status.h"
#include "status/private/Client.h"

namespace STATUS {

namespace {

void SetEntry(const std::string& key, const std::string& value) { Data::Set(Databank(), key, value); }

}  // namespace

void RegisterApplication(const std::string& application) {
  // Directory C:\Prog and program name APP give C:\Prog\APP.EXE.
  std::string program = platform::ProgramDirectory() + "\\" + platform::ProgramName() + ".EXE";
  for (int attempt = 1;; ++attempt) {
    SetEntry(application + " running", "Yes");
    SetEntry(application + " last login date", platform::DateText(platform::CurrentClock().Now()));
    SetEntry(application + " last login time", platform::TimeText(platform::CurrentClock().Now()));
    SetEntry(application + " path", program);
    Log("Registered application [" + application + "] at [" + program + "]");
    // Read straight from the store rather than through IsRunning, but compared the same way:
    // trimmed, upper-cased, equal to YES.
    std::string running = Data::Query(Databank(), application + " running");
    if (platform::Upper(platform::Trim(running)) == "YES") return;
    Log("Registration was unsuccesfull [" + running + "]. Retrying...");
    // A databank into which Set writes nothing would repeat this for ever.
    if (attempt == kRegistrationAttempts)
      throw platform::Error("RegisterApplication", Databank(),
                            "the running entry of " + application + " did not read back as YES after " +
                                std::to_string(kRegistrationAttempts) + " attempts",
                            platform::ToHost(Databank()));
  }
}

void UnregisterApplication(const std::string& application) {
  // Unlike registration, nothing is read back here.
  SetEntry(application + " running", "No");
  Log("Unregistered application [" + application + "]");
}

void RegisterAdditionalInformation(const std::string& application, const std::string& item,
                                   const std::string& value) {
  // The key joins application and item with one blank, so application "A B" with item "C" and
  // application "A" with item "B C" share the key "A B C".
  SetEntry(application + " " + item, value);
  Log("Registered additional information (" + item + ") for [" + application + "]: [" + value + "]");
}

std::string RetrieveAdditionalInformation(const std::string& application, const std::string& item) {
  // Read straight through the store, untrimmed, with the same key that
  // RegisterAdditionalInformation builds.
  std::string value = Data::Query(Databank(), application + " " + item);
  Log("Retrieved additional information (" + item + ") for [" + application + "]: [" + value + "]");
  return value;
}

}  // namespace STATUS
