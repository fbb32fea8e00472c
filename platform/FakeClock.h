#pragma once

#include <functional>

#include "platform/Clock.h"

// Built into the test-only library (nuvik_test_host), not the shipped one.
namespace platform {

// A clock for tests: it stands at a set moment and moves on by `step` seconds
// after every reading; `on_reading` runs before each reading is returned.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(Moment start, float step = 0) : now_(start), step_(step) {
    Set(start.seconds_since_midnight);
  }
  Moment Now() override;
  void Sleep(double seconds) override { Advance(static_cast<float>(seconds)); }
  // The seconds the clock has moved on since it was made.
  double Elapsed() override { return elapsed_; }
  void Set(float seconds_since_midnight);
  void Advance(float seconds) { Set(now_.seconds_since_midnight + seconds); }
  void SetStep(float step) { step_ = step; }
  float Seconds() const { return now_.seconds_since_midnight; }
  std::function<void(FakeClock&)> on_reading;

 private:
  Moment now_;
  float step_;
  double elapsed_ = 0;
};

}  // namespace platform
