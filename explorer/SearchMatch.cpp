/*
 * Decides whether a key or value holds the search text under the chosen options, and whether a
 * databank's hits are reported. The constructor compiles any regular expression once. In then
 * takes one of three routes: the compiled expression, a plain substring test, or a whole-word scan
 * that walks each occurrence Find gives and checks the bytes on either side.
 */
#include "explorer/SearchMatch.h"

#include "platform/Error.h"
#include "platform/Text.h"

namespace explorer {

namespace {

bool WordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

SearchMatch::SearchMatch(std::string text, SearchOptions options)
    : text_(std::move(text)), options_(std::move(options)) {
  if (!options_.regular_expression || text_.empty()) return;
  auto flags = std::regex::ECMAScript;
  if (!options_.match_case) flags |= std::regex::icase;
  // The non-capturing group makes the word bounds apply to the whole pattern, so an alternation
  // such as a|b is bounded at both ends, not just its first and last branch.
  std::string pattern = options_.whole_words ? "\\b(?:" + text_ + ")\\b" : text_;
  try {
    regex_ = std::make_unique<std::regex>(pattern, flags);
  } catch (const std::regex_error& error) {
    throw platform::Error("search", "", "not a regular expression: " + text_ + " (" + error.what() + ")");
  }
}

size_t SearchMatch::Find(std::string_view field, size_t from) const {
  if (options_.match_case) return field.find(text_, from);
  // Without match case, each start position is tried in turn, so a field costs up to its length
  // times the text's length in comparisons.
  for (size_t at = from; at + text_.size() <= field.size(); ++at)
    if (platform::EqualsIgnoringCase(field.substr(at, text_.size()), text_)) return at;
  return std::string_view::npos;
}

bool SearchMatch::In(std::string_view field) const {
  if (text_.empty()) return false;
  if (regex_ != nullptr) return std::regex_search(field.begin(), field.end(), *regex_);
  if (!options_.whole_words)
    return options_.match_case ? field.find(text_) != std::string_view::npos
                               : platform::ContainsIgnoringCase(field, text_);
  // Restarting at at + 1 tries every occurrence, overlapping ones too: text "ab" in "xab ab" is
  // first found at 1 and rejected for the 'x' before it, then found at 4, where a blank precedes
  // it and the field ends, so it matches.
  for (size_t at = Find(field, 0); at != std::string_view::npos; at = Find(field, at + 1)) {
    size_t end = at + text_.size();
    if ((at == 0 || !WordByte(field[at - 1])) && (end == field.size() || !WordByte(field[end]))) return true;
  }
  return false;
}

bool SearchMatch::Reports(std::string_view path) const {
  return options_.databank_filter.empty() || platform::ContainsIgnoringCase(path, options_.databank_filter);
}

}  // namespace explorer
