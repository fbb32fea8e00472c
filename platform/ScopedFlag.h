#pragma once

namespace platform {

// Sets a flag for the lifetime of the object and clears it on every way out,
// a raised error included: a module's start-up guard must never stay on
// after a start-up that failed, or the module would never start again.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace platform
