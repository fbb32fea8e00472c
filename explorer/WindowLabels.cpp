/*
 * Numbers shared captions in two passes: the first counts each caption, and the second numbers the
 * copies in order. A, B, A gives "A (1)", "B", "A (2)".
 */
#include "explorer/WindowLabels.h"

#include <map>

namespace explorer {

std::vector<std::string> WindowLabels(const std::vector<std::string>& captions) {
  std::map<std::string, int> total;
  for (const std::string& caption : captions) ++total[caption];
  std::map<std::string, int> seen;
  std::vector<std::string> labels;
  for (const std::string& caption : captions) {
    int number = ++seen[caption];
    labels.push_back(total[caption] > 1 ? caption + " (" + std::to_string(number) + ")" : caption);
  }
  return labels;
}

}  // namespace explorer
