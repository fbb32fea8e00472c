#include "cli/ChangeCommands.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "cli/Commands.h"
#include "databank/Data.h"
#include "databank/ListingJson.h"
#include "platform/FileWatch.h"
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
    throw std::invalid_argument("--if-value and --if-absent exclude each other");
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
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::invalid_argument("cannot read " + file);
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

// The snapshot that `script` would leave of `before`: each change made as the
// store makes it, in order (a key's entry that counts takes the new value).
Data::Snapshot AfterScript(const Data::Snapshot& before, const Script& script) {
  Data::Snapshot after = before;
  for (const Data::BatchChange& change : script.changes) {
    std::string value = platform::Trim(change.value);
    auto same = [&](const Data::Entry& entry) { return platform::EqualsIgnoringCase(entry.key, change.key); };
    auto found = std::find_if(after.entries.begin(), after.entries.end(), same);
    if (found != after.entries.end()) after.entries.erase(found);
    if (!value.empty()) after.entries.push_back({platform::Trim(change.key), value});
  }
  return after;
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

void SetEntry(const Words& a, std::ostream& out) {
  Flagged given = SplitFlags(a, 3);
  const Words& w = given.words;
  std::string value = w[2];
  std::optional<std::string> expected = Expected(given);
  if (!expected) {
    value = Data::SetReturningPadded(w[0], w[1], value);
  } else {
    std::string found;
    if (!Data::SetIf(w[0], w[1], *expected, value, &found)) throw ConditionFailed(Unmet(w[1], found));
  }
  PrintValue(out, value);
}

void RemoveEntry(const Words& a, std::ostream&) {
  Flagged given = SplitFlags(a, 2);
  const Words& w = given.words;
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
    Data::Snapshot before = Data::TakeSnapshot(databank);
    for (const Data::BatchCondition& condition : script.conditions) {
      auto same = [&](const Data::Entry& entry) {
        return platform::EqualsIgnoringCase(entry.key, condition.key);
      };
      auto found = std::find_if(before.entries.begin(), before.entries.end(), same);
      std::string now = found == before.entries.end() ? "" : found->value;
      if (now != condition.expected) throw ConditionFailed(Unmet(condition.key, now));
    }
    for (const Data::EntryChange& change : Data::Changes(before, AfterScript(before, script)))
      PrintChange(out, change, false);
    return;
  }
  Data::BatchOutcome outcome = Data::ApplyBatch(databank, script.changes, script.conditions);
  if (!outcome.applied && !outcome.key.empty()) throw ConditionFailed(Unmet(outcome.key, outcome.found));
}

void ImportEntries(const Words& a, std::ostream&) {
  std::vector<Data::BatchChange> changes;
  for (Data::Entry& entry : Data::ReadJsonListing(ReadInput(a[1])))
    changes.push_back({std::move(entry.key), std::move(entry.value)});
  Data::ApplyBatch(a[0], changes);
}

void DiffDatabanks(const Words& a, std::ostream& out) {
  Flagged given = SplitFlags(a, 2);
  std::vector<Data::EntryChange> changes =
      Data::Changes(Data::TakeSnapshot(given.words[0]), Data::TakeSnapshot(given.words[1]));
  for (const Data::EntryChange& change : changes) PrintChange(out, change, given.Has("--json"));
  if (!changes.empty()) throw Differ{};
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
