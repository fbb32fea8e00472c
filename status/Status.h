#pragma once

#include <string>

// The client of the STATUS databank, the family's shared register of running
// programs: each program records there that it runs, where its program file
// lies and when it last started.
namespace STATUS {

// Locates the STATUS databank ("STATUS" in C:\FileLoc, else tempdir\STATUS,
// written back) and runs the upkeep check on its size.
void InitStatus();

void RegisterApplication(const std::string& application);
void UnregisterApplication(const std::string& application);
void RegisterAdditionalInformation(const std::string& application, const std::string& item,
                                   const std::string& value);
std::string RetrieveAdditionalInformation(const std::string& application, const std::string& item);

std::string RetrieveLocalID();
long RetrievePulse();
bool IsRunning(const std::string& application);
bool IsInstalled(const std::string& application);
// Starts the program that the application's path entry names, without waiting;
// an error names the application and the path.
void RunApplication(const std::string& application, int window_style);
std::string DetermineRunTime(const std::string& application);
std::string DetermineRunDate(const std::string& application);
std::string DetermineRunPath(const std::string& application);

// Starts an installed application unless it runs, and waits (letting the
// window system run) until it has registered as running.
void EnsureRunning(const std::string& application, int window_style);

// How many attempts RegisterApplication makes before it gives up.
constexpr int kRegistrationAttempts = 100;

}  // namespace STATUS
