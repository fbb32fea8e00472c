/*
 * Puts the system clock behind the Clock interface, lets a test clock stand in for every reading,
 * and turns moments into date and time text. Formatting reads only the given Moment, so it does
 * not depend on which clock made it.
 */
#include "platform/Clock.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

class SystemClock final : public Clock {
 public:
  Moment Now() override {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    Moment moment;
    moment.year = local.tm_year + 1900;
    moment.month = local.tm_mon + 1;
    moment.day = local.tm_mday;
    moment.hour = local.tm_hour;
    moment.minute = local.tm_min;
    moment.second = local.tm_sec;
    // Nanoseconds make the fraction; as a float, values near midnight's end keep only about 1/128
    // second of precision.
    double since_midnight =
        local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
    moment.seconds_since_midnight = static_cast<float>(since_midnight);
    return moment;
  }

  void Sleep(double seconds) override {
    timespec pause;
    pause.tv_sec = static_cast<time_t>(seconds);
    pause.tv_nsec = static_cast<long>((seconds - static_cast<double>(pause.tv_sec)) * 1e9);
    // A signal cuts the sleep short; nanosleep leaves the remaining time in pause, and the loop
    // sleeps again for that.
    while (nanosleep(&pause, &pause) < 0 && errno == EINTR) {
    }
  }

  double Elapsed() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
};

// Not owned; null means the system clock serves.
Clock* installed = nullptr;

std::string Format(const char* pattern, int a, int b, int c) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
  return buffer;
}

}  // namespace

Clock& CurrentClock() {
  static SystemClock system;
  return installed != nullptr ? *installed : system;
}

void InstallClock(Clock* clock) { installed = clock; }

std::string DateText(const Moment& moment) {
  return Format("%02d-%02d-%04d", moment.month, moment.day, moment.year);
}

std::string TimeText(const Moment& moment) {
  return Format("%02d:%02d:%02d", moment.hour, moment.minute, moment.second);
}

std::string DateTimeText(const Moment& moment, const std::string& fraction) {
  return DateText(moment) + " " + TimeText(moment) + fraction;
}

std::string DefaultDateTimeText(int year, int month, int day, int hour, int minute, int second) {
  // Hour 0 shows as 12 AM, hour 12 as 12 PM, hour 13 as 1 PM.
  int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  return Format("%d/%d/%04d", month, day, year) + " " + Format("%d:%02d:%02d", hour12, minute, second) +
         (hour < 12 ? " AM" : " PM");
}

std::string DefaultDateTimeText(const Moment& moment) {
  return DefaultDateTimeText(moment.year, moment.month, moment.day, moment.hour, moment.minute,
                             moment.second);
}

float Timer() { return CurrentClock().Now().seconds_since_midnight; }

}  // namespace platform
