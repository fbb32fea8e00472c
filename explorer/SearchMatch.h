#pragma once

#include <memory>
#include <regex>
#include <string>
#include <string_view>

// How search all compares: the text contained in a key or a value, letter
// case aside or not, as a whole word or anywhere, or as a regular
// expression; and which databanks' hits it reports.
namespace explorer {

struct SearchOptions {
  bool match_case = false;
  bool whole_words = false;         // bounded by no letter, digit or "_" on either side
  bool regular_expression = false;  // ECMAScript, as std::regex reads it
  std::string databank_filter;      // only hits of databanks whose path holds it ("": all)
};

class SearchMatch {
 public:
  // Raises platform::Error for a regular expression that does not parse.
  SearchMatch(std::string text, SearchOptions options);
  // Whether `field` holds the text.
  bool In(std::string_view field) const;
  // Whether the hits of the databank at `path` are reported.
  bool Reports(std::string_view path) const;
  bool Empty() const { return text_.empty(); }

 private:
  size_t Find(std::string_view field, size_t from) const;
  std::string text_;
  SearchOptions options_;
  std::unique_ptr<std::regex> regex_;
};

}  // namespace explorer
