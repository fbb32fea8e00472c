#pragma once

#include <string>
#include <vector>

namespace explorer {

// The Window menu's labels for windows with these captions, in the order of
// opening: a caption that several windows share is followed by " (1)",
// " (2)", ... in that order, so that each label names one window.
std::vector<std::string> WindowLabels(const std::vector<std::string>& captions);

}  // namespace explorer
