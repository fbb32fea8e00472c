#pragma once

namespace cli {

struct StartOptions {
  bool log = false;
  bool keep_logs = false;
  bool init = false;
};

// The rotations (keep off for --log, on for --keep-logs), then with --init
// the start-up of the three library modules.
void Start(const StartOptions& options);

}  // namespace cli
