#include "cli/ChangeCommands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "cli/Commands.h"
#include "databank/Data.h"
#include "databank/ListingJson.h"
#include "platform/Error.h"
#include "platform/FileWatch.h"
#include "platform/Files.h"
#include "platform/Hooks.h"
#include "platform/Text.h"

namespace cli {

namespace {

using Words = std::vector<std::string>;

// What a compare-and-set found instead of what it expected.
std::string Unmet(const std::string& key, const std::string& found) {
  return "condition not met: " + platform::Trim(key) +
         (found.empty() ? " is absent" : " holds \"" + found + "\"");
}

// The expected value of --if-value OLD or --if-absent; none without either.
std::optional<std::string> Expected(const Flagged& given) {
  if (given.Has("--if-value") && given.Has("--if-absent"))
    throw RejectedWords("--if-value and --if-absent exclude each other");
  if (given.Has("--if-value")) return given.Value("--if-value");
  if (given.Has("--if-absent")) return std::string();
  return std::nullopt;
}

// The text of FILE, or of standard input for "-".
std::string ReadInput(const std::string& file) {
  if (file == "-") {
    if (!DashReadsInput())
      throw std::invalid_argument("\"-\" reads standard input, which is the shell's script here");
    return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  }
  // FILE is a path of this machine, as it stands: named as given and in full.
  std::error_code no_error;
  std::string shown = file + " (" + std::filesystem::absolute(file, no_error).string() + ")";
  if (std::filesystem::is_directory(file, no_error))
    throw std::invalid_argument("FILE " + shown +
                                " is a folder: name the file to read, or - for standard input");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    int error = errno;
    throw std::invalid_argument("cannot read FILE " + shown + ": " + platform::ReasonOf(error));
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of an apply script: "key = value" sets, "key =" removes,
// "key ?= old" is a condition ("key ?=": the key must be absent); blank lines
// and lines that begin with "#" say nothing.
struct Script {
  std::vector<Data::BatchChange> changes;
  std::vector<Data::BatchCondition> conditions;
};
Script ParseScript(const std::string& text) {
  Script script;
  size_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = platform::Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos || platform::Trim(line.substr(0, equals)).empty() ||
        (equals == 1 && line[0] == '?'))
      throw std::invalid_argument("line " + std::to_string(number) + " is no \"key = value\" line: " + line);
    bool condition = line[equals - 1] == '?';
    std::string key = platform::Trim(line.substr(0, condition ? equals - 1 : equals));
    std::string value = platform::Trim(line.substr(equals + 1));
    if (key.empty()) throw std::invalid_argument("line " + std::to_string(number) + " has no key: " + line);
    if (condition)
      script.conditions.push_back({key, value});
    else
      script.changes.push_back({key, value});
  }
  return script;
}

// A change as a line of text ("+ key = new", "- key = old"; a changed entry
// gives both), or as one JSON object: {"key": …, "old": … or null, "new": …}.
void PrintChange(std::ostream& out, const Data::EntryChange& change, bool json) {
  if (json) {
    auto value = [](const std::string& text) {
      return text.empty() ? std::string("null") : Data::JsonString(text);
    };
    PrintValue(out, "{\"key\": " + Data::JsonString(change.key) + ", \"old\": " + value(change.before) +
                        ", \"new\": " + value(change.after) + "}");
    return;
  }
  if (!change.before.empty()) PrintValue(out, "- " + change.key + " = " + change.before);
  if (!change.after.empty()) PrintValue(out, "+ " + change.key + " = " + change.after);
}

// Keeps only the changes of `keys` (all when none are named).
std::vector<Data::EntryChange> OfKeys(std::vector<Data::EntryChange> changes, const Words& keys) {
  if (keys.empty()) return changes;
  std::erase_if(changes, [&](const Data::EntryChange& change) {
    return std::none_of(keys.begin(), keys.end(), [&](const std::string& key) {
      return platform::EqualsIgnoringCase(platform::Trim(key), change.key);
    });
  });
  return changes;
}

}  // namespace

// The store does nothing for a blank key; on the command line that is a
// mistake to say, not a success.
void RequireKey(const std::string& key) {
  if (platform::Trim(key).empty()) throw RejectedWords("KEY is empty or blank: no entry has such a key");
}

// A databank written with LF-only line ends is read as one long line: a set
// there goes on, as told, but says so, as check would.
void WarnOfLfOnlyLineEnds(const std::string& databank) {
  constexpr size_t kLooked = 64 * 1024;
  std::string path = Data::ResolveDatabank(databank);
  if (!platform::FileExists(path)) return;
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  std::string head(kLooked, '\0');
  head.resize(file.ReadInto(head.data(), head.size()));
  file.Close();
  long line = 1;
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) {
      platform::Warn(databank + " has an LF-only line end on line " + std::to_string(line) +
                     ", which the store reads as part of the line: nuvik check names them, nuvik check "
                     "--fix-line-ends mends them");
      return;
    }
    line += head[i] == '\n' || (head[i] == '\r' && (i + 1 == head.size() || head[i + 1] != '\n')) ? 1 : 0;
  }
}

void SetEntry(const Words& a, std::ostream& out) {
  Flagged given = SplitFlags(a, 3);
  const Words& w = given.words;
  RequireKey(w[1]);
  WarnOfLfOnlyLineEnds(w[0]);
  std::string value = w[2];
  std::optional<std::string> expected = Expected(given);
  if (!expected) {
    value = Data::SetReturningPadded(w[0], w[1], value);
  } else {
    std::string found, written;
    if (!Data::SetIf(w[0], w[1], *expected, w[2], &found, &written))
      throw ConditionFailed(Unmet(w[1], found));
    value = written;
  }
  PrintValue(out, value);
}

void RemoveEntry(const Words& a, std::ostream&) {
  Flagged given = SplitFlags(a, 2);
  const Words& w = given.words;
  RequireKey(w[1]);
  if (!given.Has("--if-value")) return Data::RemoveEntry(w[0], w[1]);
  std::string found;
  if (!Data::RemoveEntryIf(w[0], w[1], given.Value("--if-value"), &found))
    throw ConditionFailed(Unmet(w[1], found));
}

void ApplyChanges(const Words& a, std::ostream& out) {
  Flagged given = SplitFlags(a, 2);
  const std::string& databank = given.words[0];
  Script script = ParseScript(ReadInput(given.words[1]));
  if (given.Has("--dry-run")) {
    // Exactly what diff shows after the apply: the changes made in memory by
    // the store's own rules, on the text read under the writers' lock; and,
    // as diff, exit status 1 when there are any.
    Data::BatchPreview preview = Data::PreviewBatch(databank, script.changes, script.conditions);
    if (!preview.outcome.applied && !preview.outcome.key.empty())
      throw ConditionFailed(Unmet(preview.outcome.key, preview.outcome.found));
    std::vector<Data::EntryChange> changes =
        Data::Changes(Data::SnapshotOfText(preview.before), Data::SnapshotOfText(preview.after));
    for (const Data::EntryChange& change : changes) PrintChange(out, change, false);
    if (!changes.empty()) throw Differ{};
    return;
  }
  Data::BatchOutcome outcome = Data::ApplyBatch(databank, script.changes, script.conditions);
  if (!outcome.applied && !outcome.key.empty()) throw ConditionFailed(Unmet(outcome.key, outcome.found));
}

void ExportEntries(const Words& a, std::ostream& out) {
  const std::string& databank = a.back();
  Data::Snapshot snapshot = Data::TakeSnapshot(databank);
  // The entries that answer, through the whole file, in the listing's order.
  std::vector<std::string> items;
  items.reserve(snapshot.entries.size());
  for (const Data::Entry& entry : snapshot.entries) items.push_back(entry.key + " = " + entry.value);
  std::stable_sort(items.begin(), items.end(), Data::ListedBefore);
  std::vector<std::string_view> views(items.begin(), items.end());
  Data::WriteJsonListing(out, views);
  if (!snapshot.stamp) {
    std::string none = platform::WhyNoFile("no databank", Data::ResolveDatabank(databank));
    if (!none.empty()) throw NoDatabank{{none}};
  }
}

void ImportEntries(const Words& a, std::ostream&) {
  std::vector<Data::BatchChange> changes;
  for (Data::ImportedEntry& entry : Data::ReadImport(ReadInput(a[1])))
    changes.push_back({std::move(entry.key), entry.removal ? std::string() : std::move(entry.value)});
  Data::ApplyBatch(a[0], changes);
}

void DiffDatabanks(const Words& a, std::ostream& out) {
  Flagged given = SplitFlags(a, 2);
  NoDatabank none;
  auto snapshot = [&none](const std::string& databank) {
    Data::Snapshot taken = Data::TakeSnapshot(databank);
    std::string why = taken.stamp ? "" : platform::WhyNoFile("no databank", Data::ResolveDatabank(databank));
    if (!why.empty()) none.texts.push_back(why);
    return taken;
  };
  Data::Snapshot before = snapshot(given.words[0]);
  std::vector<Data::EntryChange> changes = Data::Changes(before, snapshot(given.words[1]));
  for (const Data::EntryChange& change : changes) PrintChange(out, change, given.Has("--json"));
  none.differ = !changes.empty();
  if (!none.texts.empty()) throw none;
  if (none.differ) throw Differ{};
}

void WatchDatabank(const Words& a, std::ostream& out) {
  // The flags given come first; the databank, then the keys, follow.
  size_t flags = 0;
  while (flags < a.size() && (a[flags] == "--json" || a[flags] == "--exit-on-change")) ++flags;
  Flagged given = SplitFlags(a, a.size() - flags);
  bool json = given.Has("--json");
  bool once = given.Has("--exit-on-change");
  const std::string& databank = given.words.front();
  Words keys(given.words.begin() + 1, given.words.end());
  platform::CatchInterrupts();
  platform::FileWatch watch(Data::ResolveDatabank(databank));
  Data::Snapshot seen = Data::TakeSnapshot(databank);
  // A burst of writes gives one reading: the watch takes what is there, then
  // waits a moment for more before it reads the databank; a writer that
  // never pauses is read at least every kLongestMs all the same.
  constexpr int kQuietMs = 20;
  constexpr auto kLongest = std::chrono::milliseconds(200);
  while (!platform::Interrupted()) {
    if (!watch.Wait(-1)) continue;
    auto first = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - first < kLongest && watch.Wait(kQuietMs)) {
    }
    Data::Snapshot now = Data::TakeSnapshot(databank);
    std::vector<Data::EntryChange> changes = OfKeys(Data::Changes(seen, now), keys);
    seen = std::move(now);
    for (const Data::EntryChange& change : changes) PrintChange(out, change, json);
    out.flush();
    if (once && !changes.empty()) return;
  }
}

}  // namespace cli
