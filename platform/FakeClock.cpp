/*
 * Holds a test clock's moment and the seconds it has moved forward, splitting each set time into
 * hour, minute and second.
 */
#include "platform/FakeClock.h"

#include <algorithm>
#include <cmath>

namespace platform {

Moment FakeClock::Now() {
  if (on_reading) on_reading(*this);
  Moment reading = now_;
  if (step_ != 0) Advance(step_);
  return reading;
}

void FakeClock::Set(float seconds_since_midnight) {
  // Only forward moves count: from 5 to 8 adds 3, and from 8 back to 5 adds 0.
  elapsed_ += std::max(0.0, static_cast<double>(seconds_since_midnight) - now_.seconds_since_midnight);
  now_.seconds_since_midnight = seconds_since_midnight;
  int whole = static_cast<int>(std::floor(seconds_since_midnight));
  now_.hour = whole / 3600 % 24;
  now_.minute = whole / 60 % 60;
  now_.second = whole % 60;
}

}  // namespace platform
