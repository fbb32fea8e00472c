#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Who a program runs as: a user and the one group that user then has.
struct RunAs {
  uid_t user;
  gid_t group;
};

// Runs `program` with `arguments` (no shell), `input` on its standard input,
// and waits for it; as `as` where given (the caller must be root), else as
// the caller. A program that could not switch users exits with 126. Run as
// another user, it runs from a copy in a folder every user may reach.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input = "", std::optional<RunAs> as = std::nullopt);
