#pragma once

#include <string>

// The client of the STATUS databank, the family's shared register of running
// programs: each program records there that it runs, where its program file
// lies and when it last started.
//
// Every operation reads and writes the STATUS databank through the store's
// Query and Set (databank/Data.h), with their errors, their empty answers and
// their writes: a question whose entry holds an empty value removes it. An
// absent entry answers "" (false for IsRunning and IsInstalled). The first
// operation starts the client (InitStatus), which may write C:\FileLoc and may
// wait for the upkeep program. Refusals of the client's own raise
// platform::Error with error number 0: a name or value that the store refuses
// (as "Set"), a registration that does not read back, a pulse beyond the 32-bit
// range, an application without a path entry.
//
// Threads and reentrancy: as for the whole library, databank/Data.h. The client
// keeps the STATUS databank's path in one unguarded struct.
namespace STATUS {

// Locates the STATUS databank ("STATUS" in C:\FileLoc, else tempdir\STATUS,
// written back) and runs the upkeep check on its size: where "Upkeep path"
// names the upkeep program and the databank is over 30 KiB, shows a message
// box, starts the program (EnsureRunning) and then waits, without a time limit
// and without letting the window system run, until the databank is below 50 KiB
// and the program no longer runs.
void InitStatus();

// Sets "<application> running" to Yes and records the last login date and time
// and the path of this program file; tries again while the running entry does
// not read back as YES, and raises after kRegistrationAttempts.
void RegisterApplication(const std::string& application);
void UnregisterApplication(const std::string& application);
void RegisterAdditionalInformation(const std::string& application, const std::string& item,
                                   const std::string& value);
std::string RetrieveAdditionalInformation(const std::string& application, const std::string& item);

std::string RetrieveLocalID();
// The "Pulse" value, rounded half to even; where it is absent or reads as 0,
// 1000, which is then written.
long RetrievePulse();
// Whether "<application> running" holds YES (letter case aside), and whether
// "<application> path" is not blank.
bool IsRunning(const std::string& application);
bool IsInstalled(const std::string& application);
// Starts the program that the application's path entry names, without waiting;
// an error names the application and the path, and keeps the host's error
// number. Raises for an application without a path entry.
void RunApplication(const std::string& application, int window_style);
std::string DetermineRunTime(const std::string& application);
std::string DetermineRunDate(const std::string& application);
std::string DetermineRunPath(const std::string& application);

// Starts an installed application unless it runs, and waits (letting the window
// system run through the process-events hook, which may call the library) until
// it has registered as running, without a time limit. Does nothing for an
// application that is not installed; raises as RunApplication does.
void EnsureRunning(const std::string& application, int window_style);

// How many attempts RegisterApplication makes before it gives up.
constexpr int kRegistrationAttempts = 100;

}  // namespace STATUS
