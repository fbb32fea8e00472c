#pragma once

#include <string>

namespace platform {

// One reading of the local clock.
struct Moment {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  // Seconds since local midnight in single precision, as the family's
  // time-of-day counter holds them; log-line fractions derive from it.
  float seconds_since_midnight = 0;

  bool operator==(const Moment&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Moment Now() = 0;
  // Pauses the caller; a fake clock moves on instead.
  virtual void Sleep(double seconds) = 0;
  // Seconds on a clock that only moves forward (not the time of day): for
  // measuring waits, which must not count their sleeps, since a sleep may
  // last longer than asked.
  virtual double Elapsed() = 0;
};

Clock& CurrentClock();
// Installs `clock` (not owned) for all later readings; nullptr restores the system clock.
void InstallClock(Clock* clock);

class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { InstallClock(&clock); }
  ~ScopedClock() { InstallClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

std::string DateText(const Moment& moment);  // MM-DD-YYYY
std::string TimeText(const Moment& moment);  // HH:MM:SS, 24-hour
// "MM-DD-YYYY HH:MM:SS" and then `fraction`, as log lines and queue headers
// show a moment.
std::string DateTimeText(const Moment& moment, const std::string& fraction);

// The default text form of a date-time value, whatever the host's locale:
// M/D/YYYY h:mm:ss AM.
std::string DefaultDateTimeText(int year, int month, int day, int hour, int minute, int second);
std::string DefaultDateTimeText(const Moment& moment);

// The time-of-day counter now.
float Timer();

}  // namespace platform
