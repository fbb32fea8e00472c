#include "explorer/Find.h"

#include <algorithm>
#include <cstring>

#include "explorer/Entries.h"
#include "explorer/Text.h"

namespace explorer {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool AllAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

FindText::FindText(const QString& text) : text_(text) {
  ascii_ = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (!ascii_) return;
  for (QChar c : text) folded_ += Lower(static_cast<char>(c.unicode()));
  folds_from_non_ascii_ = folded_.find_first_of("ks") != std::string::npos;
}

bool FindText::InAscii(std::string_view text) const {
  if (folded_.size() > text.size()) return false;
  const char first = folded_[0];
  const char other = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
  const char* end = text.data() + text.size() - folded_.size() + 1;
  for (const char* at = text.data(); at < end; ++at) {
    if (*at != first && *at != other) continue;
    size_t i = 1;
    while (i < folded_.size() && Lower(at[i]) == folded_[i]) ++i;
    if (i == folded_.size()) return true;
  }
  return false;
}

bool FindText::In(std::string_view item) const {
  if (text_.isEmpty()) return true;
  if (ascii_ && (!folds_from_non_ascii_ || AllAscii(item))) return InAscii(item);
  return ToQt(item).contains(text_, Qt::CaseInsensitive);
}

bool FindText::InEntry(std::string_view item) const { return In(ItemKey(item)) || In(ItemValue(item)); }

}  // namespace explorer
