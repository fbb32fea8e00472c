#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The names of `path` between its separators, "." dropped and each ".."
// taking away the name before it (none above the top): a path settled by its
// words, as a shell's "cd" settles one, without following links.
std::vector<std::string> SettledComponents(const std::string& path, std::string_view separators);

}  // namespace platform
