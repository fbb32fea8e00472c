#pragma once

#include <string>

// What the STATUS operations share.
namespace STATUS {

// Runs InitStatus when the STATUS databank is not located yet; returns its path.
const std::string& Databank();

// Writes `message` to STATUS.log while the client's log is on.
void Log(const std::string& message);

// "True" or "False", as the log shows truth values.
const char* TruthText(bool value);

}  // namespace STATUS
