// Snapshots of a databank's entries and the changes between two of them.
#include <unordered_map>

#include "databank/Data.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

namespace {

// A key as the store matches keys: trimmed, letter case aside.
std::string Folded(const std::string& key) { return platform::Upper(platform::Trim(key)); }

// The entries that count in `text`: per key, its first line, in file order;
// a key whose value is empty counts as absent, as Query answers it.
std::vector<Entry> EntriesThatCount(std::string_view text) {
  std::vector<Entry> entries;
  std::unordered_map<std::string, bool> seen;
  platform::TextLines lines(text);
  std::string line;
  while (lines.ReadLine(line)) {
    if (line.find('=') == std::string::npos) continue;
    std::string key = KeyOfLine(line);
    if (key.empty() || !seen.emplace(Folded(key), true).second) continue;
    std::string value = ValueOfLine(line);
    if (!value.empty()) entries.push_back({key, value});
  }
  return entries;
}

}  // namespace

Snapshot SnapshotOfText(std::string_view text) {
  Snapshot snapshot;
  snapshot.entries = EntriesThatCount(text);
  return snapshot;
}

Snapshot TakeSnapshot(const std::string& databank) {
  std::string path = ResolveDatabank(databank);
  Snapshot snapshot;
  if (path.empty() || platform::EndsWith(path, "\\")) return snapshot;
  // The file is read as one open file: a writer replaces it whole, so the
  // text is the content from before a write or from after it. The stamp is
  // the one of the file that was read, or the reading is made again.
  for (;;) {
    std::optional<platform::Stamp> before = platform::StampOf(path);
    if (!before) return snapshot;
    std::string text;
    try {
      platform::TextFile file(path, platform::TextFile::Mode::kRead);
      text = file.ReadRest();
      file.Close();
    } catch (const platform::Error&) {
      if (!platform::FileExists(path)) return snapshot;  // removed meanwhile: none
      throw;
    }
    if (platform::StampOf(path) != before) continue;
    snapshot.stamp = before;
    snapshot.entries = EntriesThatCount(text);
    return snapshot;
  }
}

std::vector<EntryChange> Changes(const Snapshot& before, const Snapshot& after) {
  std::unordered_map<std::string, const Entry*> old_entries;
  for (const Entry& entry : before.entries) old_entries.emplace(Folded(entry.key), &entry);
  std::vector<EntryChange> changes;
  std::unordered_map<std::string, bool> kept;
  for (const Entry& entry : after.entries) {
    std::string folded = Folded(entry.key);
    auto old = old_entries.find(folded);
    kept.emplace(folded, true);
    if (old == old_entries.end())
      changes.push_back({entry.key, "", entry.value});
    else if (old->second->value != entry.value)
      changes.push_back({entry.key, old->second->value, entry.value});
  }
  for (const Entry& entry : before.entries)
    if (kept.find(Folded(entry.key)) == kept.end()) changes.push_back({entry.key, entry.value, ""});
  return changes;
}

}  // namespace Data
