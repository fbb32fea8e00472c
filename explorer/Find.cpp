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
  // A character that folds to none of ASCII can stand in no text of ASCII alone.
  beyond_ascii_ =
      std::any_of(text.begin(), text.end(), [](QChar c) { return c.toCaseFolded().unicode() >= 0x80; });
  if (!ascii_) return;
  for (QChar c : text) folded_ += Lower(static_cast<char>(c.unicode()));
  folds_from_non_ascii_ = folded_.find_first_of("ks") != std::string::npos;
  letters_ = std::any_of(folded_.begin(), folded_.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

size_t FindText::InAscii(std::string_view text, size_t from) const {
  // Without letters, case does not matter: the plain search is the fastest.
  if (!letters_) return text.find(folded_, from);
  if (from > text.size() || folded_.size() > text.size() - from) return std::string_view::npos;
  // A letter and its capital differ in the bit 0x20 alone, and no other
  // byte becomes the small letter when that bit is set.
  const char first = folded_[0];
  const char case_bit = first >= 'a' && first <= 'z' ? 0x20 : 0;
  const char* end = text.data() + text.size() - folded_.size() + 1;
  for (const char* at = text.data() + from; at < end; ++at) {
    if ((*at | case_bit) != first) continue;
    size_t i = 1;
    while (i < folded_.size() && Lower(at[i]) == folded_[i]) ++i;
    if (i == folded_.size()) return static_cast<size_t>(at - text.data());
  }
  return std::string_view::npos;
}

bool FindText::Bytewise(std::string_view item) const {
  return ascii_ && (!folds_from_non_ascii_ || AllAscii(item));
}

bool FindText::In(std::string_view item) const {
  if (text_.isEmpty()) return true;
  if (Bytewise(item)) return InAscii(item, 0) != std::string_view::npos;
  if (beyond_ascii_ && AllAscii(item)) return false;
  return ToQt(item).contains(text_, Qt::CaseInsensitive);
}

bool FindText::InEntry(std::string_view item) const {
  if (text_.isEmpty() || !Bytewise(item)) return In(ItemKey(item)) || In(ItemValue(item));
  // One pass over the whole item; a place that straddles the " = " between
  // key and value does not count.
  size_t at = InAscii(item, 0);
  if (at == std::string_view::npos) return false;
  std::string_view key = ItemKey(item);
  for (; at != std::string_view::npos; at = InAscii(item, at + 1)) {
    if (key.size() == item.size() || at + folded_.size() <= key.size() || at >= key.size() + 3) return true;
  }
  return false;
}

}  // namespace explorer
