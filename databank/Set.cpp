#include <algorithm>
#include <functional>
#include <optional>

#include "databank/private/Batch.h"
#include "databank/private/EntryRules.h"
#include "databank/private/KeyScan.h"
#include "databank/private/SetRules.h"
#include "databank/private/State.h"
#include "databank/private/Writing.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Rewrite.h"
#include "platform/Text.h"

namespace Data {

using platform::Trim;

// How Set writes `value` for the key whose stored line is `stored` (none: the
// key is absent or the databank missing), adding each step's words to
// `methods`: an absent key is appended, an equal value (letter case aside)
// left alone, a value that fits the room of its line written in place,
// padded to that room; the rest is left to the standard method. Set on the
// file and a Batch on its text both choose so.
Way ChooseWay(const std::optional<KeyLine>& stored, std::string& value, std::string& methods) {
  if (!stored) {
    methods += "Appending. ";
    return Way::kAppend;
  }
  if (platform::EqualsIgnoringCase(ValueOfLine(Trim(stored->text)), Trim(value))) {
    methods = " Value already recorded. Aborting write.";
    return Way::kAlreadyRecorded;
  }
  // "existant": the family's own spelling of this log text, kept to the letter.
  methods += "Overwriting existant. ";
  size_t equals = stored->text.find('=');
  size_t room = stored->text.size() - (equals + 1);
  if (value.size() > room) return Way::kStandardMethod;
  methods += "Inscribing. ";
  if (value.size() < room) {
    value.append(room - value.size(), ' ');
    methods += "String enlarged (to " + std::to_string(room) + " bytes). ";
  }
  return Way::kInPlace;
}

// The lines that the standard method keeps when it rewrites the databank for
// the key `wanted` (trimmed): not the key's own lines, nor blank lines, nor
// lines that begin or end with "=". Views, not copies: this runs for every
// line of the databank.
bool KeptByStandardMethod(std::string_view line, const std::string& wanted) {
  std::string_view trimmed = platform::TrimmedView(line);
  if (line.find('=') != std::string_view::npos && platform::EqualsIgnoringCase(KeyViewOfLine(line), wanted))
    return false;
  return !trimmed.empty() && trimmed.front() != '=' && trimmed.back() != '=';
}

// The four closing lines of a Set.
void LogClose(const std::string& databank, const std::string& key, const std::string& value,
              const Outcome& outcome) {
  LogIo("Database " + databank + " serial " + SerialText(outcome.databank_serial) + " Set [" + key + "], [" +
        value + "]");
  LogIo(" Methods: " + outcome.methods);
  LogIo(" Swap serial " + SerialText(outcome.swap_serial) + " Set");
  LogIo(" Bytes inscribed " + (outcome.inscribed ? std::to_string(*outcome.inscribed) : std::string()));
}

// The line that RemoveEntry logs before its Set.
void LogRemoveEntry(const std::string& databank, const std::string& key) {
  LogIo("Database " + databank + " serial " + " RemoveEntry [" + key + "]");
}

namespace {

std::optional<KeyLine> FindStoredLine(const std::string& path, const std::string& key) {
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  return FindKeyLine(file, key);
}

bool WriteCacheOn(const StoreState& state) { return !state.WriteCacheOff && !state.CachesOff; }

// Writes the bytes of `value` over the value area that begins at `offset`
// where they differ, in one write from the first differing byte to the last,
// and syncs; returns the number of bytes that differed. When the write or the
// sync fails, the old bytes are put back before the error goes on.
long Inscribe(const std::string& path, int64_t offset, const std::string& value) {
  platform::TextFile file(path, platform::TextFile::Mode::kUpdate);
  std::string old = file.ReadAt(offset, value.size());
  if (old.size() != value.size())
    throw platform::Error("read", path, "read past the end of the file", platform::ToHost(path));
  long differing = 0;
  size_t first = value.size();
  size_t last = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    if (old[i] == value[i]) continue;
    ++differing;
    first = std::min(first, i);
    last = i;
  }
  if (differing == 0) {
    file.Close();
    return 0;
  }
  int64_t at = offset + static_cast<int64_t>(first);
  try {
    file.WriteAt(at, std::string_view(value).substr(first, last + 1 - first));
    file.Sync();
  } catch (...) {
    try {
      file.WriteAt(at, std::string_view(old).substr(first, last + 1 - first));
      file.Sync();
    } catch (const platform::Error&) {
    }
    throw;
  }
  file.Close();
  return differing;
}

// The write cache answers when it holds this very value for the databank as
// it stands: nothing is written then. Asked under the writers' lock only, so
// that no other writer of the system changes the file between the look and
// the answer. A row that is not settled is checked against the file first.
bool AnsweredFromWriteCache(const std::string& path, const std::string& key, const std::string& value) {
  StoreState& state = State();
  std::optional<platform::Stamp> stamp = WriteCacheOn(state) ? platform::StampOf(path) : std::nullopt;
  if (!stamp) return false;
  KeyRow* hit = state.caches.write.Find(*stamp, [&](const KeyRow& row) {
    return Trim(row.path) == Trim(path) && Trim(row.key) == Trim(key) && Trim(row.value) == Trim(value);
  });
  if (hit == nullptr) return false;
  if (!hit->stamp->settled) {
    std::optional<KeyLine> stored = stamp->length > 0 ? FindStoredLine(path, key) : std::nullopt;
    std::string held = stored ? Trim(ValueOfLine(Trim(stored->text))) : "";
    // Letter case aside, as the file scan compares: Set would write nothing either way.
    if (!platform::EqualsIgnoringCase(held, Trim(hit->value)) || platform::StampOf(path) != stamp)
      return false;
    hit->stamp = stamp;
  }
  LogIo("Database " + Trim(path) + " Set [" + Trim(key) + "] ==>> DeCached from write cache [" +
        Trim(hit->value) + "] value already recorded");
  return true;
}

// Where the value area of a stored line begins: the byte after its first "=".
int64_t ValueAreaOf(const KeyLine& stored) {
  return stored.offset + static_cast<int64_t>(stored.text.find('=')) + 1;
}

// Set's ways on the file, but for the standard method, which is left to
// RewriteWithEntry.
void WriteOneEntry(const std::string& path, const std::string& key, std::string& value, Outcome& outcome) {
  std::optional<KeyLine> stored = platform::FileExists(path) ? FindStoredLine(path, key) : std::nullopt;
  switch (ChooseWay(stored, value, outcome.methods)) {
    case Way::kAppend: platform::AppendText(path, key + "=" + value + "\r\n"); break;
    case Way::kAlreadyRecorded: break;
    case Way::kInPlace: outcome.inscribed = Inscribe(path, ValueAreaOf(*stored), value); break;
    case Way::kStandardMethod: outcome.standard_method = true; break;
  }
}

// The standard method: the databank rewritten without every line of the key
// (and without blank lines and lines that begin or end with "="), then the
// key's new line at the end, unless the value is empty.
void RewriteWithEntry(const WriteLock& held, const std::string& databank, const std::string& path,
                      const std::string& key, const std::string& value, Outcome& outcome) {
  outcome.methods += "Doesn't fit in or is empty (using standard method). ";
  std::string wanted = Trim(key);
  std::string tail = value.empty() ? "" : wanted + "=" + Trim(value) + "\r\n";
  if (!platform::FileExists(path)) {
    AllocateSwap(databank);
    if (!tail.empty()) platform::AppendText(path, tail);
    return;
  }
  platform::RewriteSerials serials = RewriteDatabank(
      held, databank, path, [&](std::string_view line) { return KeptByStandardMethod(line, wanted); }, tail);
  outcome.databank_serial = serials.rewritten;
  outcome.swap_serial = serials.swap;
}

// The write-cache row of the value as written, and the four closing lines.
void CacheAndLogWritten(const std::string& databank, const std::string& path, const std::string& key,
                        const std::string& value, const Outcome& outcome) {
  if (WriteCacheOn(State())) {
    std::optional<platform::Stamp> stamp = platform::StampOf(path);
    if (stamp) State().caches.write.Fill({Trim(ResolveDatabank(databank)), stamp, key, value});
  }
  LogClose(databank, key, value, outcome);
}

// The file that Set writes for `databank`, or "" where it writes nothing
// (a name that resolves to no path, or to a folder).
std::string WrittenPath(const std::string& databank) {
  std::string path = ResolveDatabank(databank);
  return platform::EndsWith(path, "\\") ? "" : path;
}

// Set, under the writers' lock of the databank at `path`.
void SetLocked(const WriteLock& held, const std::string& databank, const std::string& path,
               const std::string& key, std::string& value) {
  Outcome outcome;
  bool removing = Trim(value).empty();
  if (!removing && AnsweredFromWriteCache(path, key, value)) return;
  RecoverMissingDatabank(databank, path);
  if (removing) {
    outcome.methods = "Removing. ";
    outcome.standard_method = true;
  } else {
    WriteOneEntry(path, key, value, outcome);
  }
  if (outcome.standard_method) RewriteWithEntry(held, databank, path, key, value, outcome);
  CacheAndLogWritten(databank, path, key, value, outcome);
}

// The value that the key holds in the file now (its first line's, trimmed),
// "" when it is absent; read past every cache.
std::string StoredValue(const std::string& path, const std::string& key) {
  if (!platform::FileExists(path)) return "";
  std::optional<KeyLine> stored = FindStoredLine(path, key);
  return stored ? Trim(ValueOfLine(Trim(stored->text))) : "";
}

// Set, leaving in `value` what was written: padded where it went in place.
void SetPadding(const std::string& databank, const std::string& key, std::string& value) {
  if (Trim(databank).empty() || Trim(key).empty()) return;
  RequireStorable("Set", databank, key, value);
  std::string path = WrittenPath(databank);
  if (path.empty()) return;
  // From here to the end no other writer of the system changes the databank.
  WriteLock lock(path);
  SetLocked(lock, databank, path, key, value);
}

// The compare-and-set of SetIf and RemoveEntryIf: under the writers' lock,
// `write` runs only when the key's stored value equals `expected`.
bool IfStored(const std::string& databank, const std::string& key, const std::string& expected,
              const std::string& value, std::string* found,
              const std::function<void(const WriteLock&, const std::string&)>& write) {
  if (Trim(databank).empty() || Trim(key).empty()) return false;
  RequireStorable("Set", databank, key, value);
  std::string path = WrittenPath(databank);
  if (path.empty()) return false;
  WriteLock lock(path);
  RecoverMissingDatabank(databank, path);
  std::string current = StoredValue(path, key);
  if (found != nullptr) *found = current;
  if (current != Trim(expected)) return false;
  write(lock, path);
  return true;
}

}  // namespace

bool SetIf(const std::string& databank, const std::string& key, const std::string& expected,
           const std::string& value, std::string* found, std::string* written) {
  return IfStored(databank, key, expected, value, found, [&](const WriteLock& held, const std::string& path) {
    std::string padded = value;
    SetLocked(held, databank, path, key, padded);
    if (written != nullptr) *written = std::move(padded);
  });
}

bool RemoveEntryIf(const std::string& databank, const std::string& key, const std::string& expected,
                   std::string* found) {
  return IfStored(databank, key, expected, "", found, [&](const WriteLock& held, const std::string& path) {
    LogRemoveEntry(databank, key);
    std::string none;
    SetLocked(held, databank, path, key, none);
  });
}

namespace {

// The part that ApplyBatch and PreviewBatch share: every change checked as
// Set checks it, then, under the databank's writers' lock, the databank read
// into a Batch and the conditions checked against it; `act` runs only when
// they all hold, and `outcome` says which failed otherwise. `read`, when
// given, receives the databank's text as read.
void WithConditionsHeld(const std::string& databank, const std::vector<BatchChange>& changes,
                        const std::vector<BatchCondition>& conditions, BatchOutcome& outcome,
                        const std::function<void(const WriteLock&, Batch&, const std::string& path)>& act,
                        std::string* read = nullptr) {
  if (Trim(databank).empty()) return;
  for (const BatchChange& change : changes) RequireStorable("Set", databank, change.key, change.value);
  std::string path = WrittenPath(databank);
  if (path.empty()) return;
  WriteLock lock(path);
  Batch batch(databank, path);
  if (read != nullptr) *read = batch.Read();
  for (const BatchCondition& condition : conditions) {
    std::string now = batch.Holds(condition.key);
    if (now == Trim(condition.expected)) continue;
    outcome.key = condition.key;
    outcome.found = now;
    return;
  }
  act(lock, batch, path);
  outcome.applied = true;
}

}  // namespace

BatchOutcome ApplyBatch(const std::string& databank, const std::vector<BatchChange>& changes,
                        const std::vector<BatchCondition>& conditions) {
  BatchOutcome outcome;
  WithConditionsHeld(databank, changes, conditions, outcome,
                     [&](const WriteLock& lock, Batch& batch, const std::string& path) {
                       if (changes.size() != 1) {
                         for (const BatchChange& change : changes) batch.Change(change);
                         batch.Commit(lock);
                         return;
                       }
                       // One change is one Set or RemoveEntry, in place where it fits; a
                       // blank key is nothing to either, as in a batch of several.
                       if (Trim(changes.front().key).empty()) return;
                       std::string value = changes.front().value;
                       if (Trim(value).empty()) LogRemoveEntry(databank, changes.front().key);
                       SetLocked(lock, databank, path, changes.front().key, value);
                     });
  return outcome;
}

BatchPreview PreviewBatch(const std::string& databank, const std::vector<BatchChange>& changes,
                          const std::vector<BatchCondition>& conditions) {
  BatchPreview preview;
  std::optional<std::string> after;
  WithConditionsHeld(
      databank, changes, conditions, preview.outcome,
      [&](const WriteLock&, Batch& batch, const std::string&) {
        for (const BatchChange& change : changes) batch.Change(change);
        after = batch.Text();
      },
      &preview.before);
  preview.after = after.value_or(preview.before);
  return preview;
}

void Set(const std::string& databank, const std::string& key, const std::string& value) {
  SetReturningPadded(databank, key, value);
}

std::string SetReturningPadded(const std::string& databank, const std::string& key,
                               const std::string& value) {
  std::string written = value;
  SetPadding(databank, key, written);
  return written;
}

void RemoveEntry(const std::string& databank, const std::string& key) {
  LogRemoveEntry(databank, key);
  Set(databank, key, std::string());
}

}  // namespace Data
