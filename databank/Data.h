#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Stamp.h"

// The databank store. Databanks are text files of "key = value" lines; the
// store resolves their names, reads and writes entries, keeps five small
// caches of recent results, and rewrites whole databanks through swap files.
namespace Data {

struct Entry {
  std::string key;
  std::string value;
  bool operator==(const Entry&) const = default;
};

// Names and lines.
std::string ResolveDatabank(const std::string& name);
std::string KeyOfLine(const std::string& line);
std::string ValueOfLine(const std::string& line);

// Start-up: chooses tempdir (the "Temporary path" of C:\FileLoc, else NUVIK,
// TEMP, TMP, else the program directory, written back when missing) and
// runpath (the program directory).
void InitDatabankAccess();

// The temporary-directory rule that the store and the interface-file module
// share: the "Temporary path" of C:\FileLoc; when missing, NUVIK, TEMP, TMP
// or the program directory, which is then written back to C:\FileLoc.
std::string ChooseTemporaryDirectory();

// The store's temporary directory (the swap files' folder), once started.
std::string TemporaryDirectory();

// The path that the machine-wide setting `key` of C:\FileLoc names; when it
// names none, `name` in the store's temporary directory, which is then
// written back to C:\FileLoc.
std::string MachinePath(const std::string& key, const std::string& name);

// Caches. ClearCaches also forgets the line indexes and a listing's kept text.
void ClearCaches();
void ForgetCachedEntries(const std::string& name);
// Lets go of what listings kept for later lookups by line number: the text
// of a databank (up to 64 MiB) and the line indexes (eight bytes a line).
// For a caller that holds the entries it listed and needs no second copy;
// the next lookup by line number reads the file again.
void ForgetListings();

// Swap files.
std::string AllocateSwap(const std::string& databank);
std::string NextNumberedFileName(std::string& folder);

// Reading and writing entries.
std::string Query(const std::string& databank, const std::string& key);
void Set(const std::string& databank, const std::string& key, const std::string& value);
// Set, answering the value as it was written: where Set wrote it in place
// over a longer value it is padded with blanks to that value's room ("re"
// over "red" answers "re "), which is what the family's programs show after
// a set; in every other case `value` as given.
std::string SetReturningPadded(const std::string& databank, const std::string& key, const std::string& value);
void RemoveEntry(const std::string& databank, const std::string& key);

// Compare-and-set. Under the databank's writers' lock, reads the value that
// `key` holds in the file now (the first line of the key counts, as for
// Query; trimmed; "" when the key is absent or its value empty), never from a
// cache, and only when it equals `expected` (trimmed, letter case counting)
// writes `value` as Set does (RemoveEntryIf: removes the key as RemoveEntry
// does), with their ways and log lines. Returns whether the condition held
// and the write was made (a value equal to the stored one, letter case aside,
// is left as Set leaves it). `found`, when given, receives the value read. Raises
// platform::Error as Set does; a databank name that resolves to no file path
// returns false and writes nothing.
bool SetIf(const std::string& databank, const std::string& key, const std::string& expected,
           const std::string& value, std::string* found = nullptr);
bool RemoveEntryIf(const std::string& databank, const std::string& key, const std::string& expected,
                   std::string* found = nullptr);

// Batches: sets and removals of one databank made together or not at all.
struct BatchChange {
  std::string key;
  std::string value;  // "" (or blanks): the key is removed
};
struct BatchCondition {
  std::string key;
  std::string expected;  // the value the key must hold; "": it must be absent
};
struct BatchOutcome {
  bool applied = false;
  std::string key;    // when a condition failed: its key
  std::string found;  // and the value found ("": absent)
};
// Under the databank's one writers' lock: reads the databank, checks every
// condition against it as SetIf does (first line of the key, trimmed, letter
// case counting, never from a cache), and only when all hold makes the
// changes in order, each by Set's or RemoveEntry's rules and with their log
// lines. Several changes reach the file by one replacement (one rename,
// synced), so readers and a crash see the databank from before the batch or
// from after it, never a part, and the caches see one change (the file's
// stamp); a single change is one Set or RemoveEntry (in place where it
// fits). Every change is checked as Set checks it before anything is read or
// written: a refused key or value raises platform::Error and writes nothing.
// A name that resolves to no file path applies nothing.
BatchOutcome ApplyBatch(const std::string& databank, const std::vector<BatchChange>& changes,
                        const std::vector<BatchCondition>& conditions = {});

// Replaces the whole databank (creating it when missing) with the text that
// `content` gives, which runs under the writers' lock, so it may read the
// databank and decide; nothing is written when it gives none. Readers and a
// crash see the old content or the new.
void ReplaceDatabank(const std::string& databank, const std::function<std::optional<std::string>()>& content);

// Snapshots and changes: what another program changed between two readings.
// A snapshot holds the entries that count (per key, as the store matches
// keys, its first line; a key with an empty value is absent, as Query
// answers), in file order, and the stamp of the file they were read from
// (none: the file is missing, and the snapshot is empty). Taking one reads
// the file once, without a log line or a cache, and is consistent: the
// content of one version of the file.
struct Snapshot {
  std::optional<platform::Stamp> stamp;
  std::vector<Entry> entries;
};
Snapshot TakeSnapshot(const std::string& databank);
// One entry that differs: `before` "" for an added key, `after` "" for a
// removed one (values trimmed, letter case counting).
struct EntryChange {
  std::string key;
  std::string before;
  std::string after;
  bool operator==(const EntryChange&) const = default;
};
// The changes from `before` to `after`: added and changed entries in the
// order of `after`, then the removed ones in the order of `before`.
std::vector<EntryChange> Changes(const Snapshot& before, const Snapshot& after);

// Line-number access and line count.
Entry QueryByLineNumber(const std::string& databank, long line_number);
long CountLines(const std::string& databank);

// The key of the last entry whose value contains `text` (case aside).
std::string FindEntry(const std::string& databank, const std::string& text);

// Serial lists: values under the keys prefix + 1, 2, 3, ...
long NextSerial(const std::string& databank, const std::string& prefix);
void AppendSerial(const std::string& databank, const std::string& prefix, const std::string& value);
std::string FindSerial(const std::string& databank, const std::string& prefix, const std::string& value);
long FindSerialNumber(const std::string& databank, const std::string& prefix, const std::string& value);
void RemoveSerial(const std::string& databank, const std::string& prefix, const std::string& value);
void RemoveAllSerials(const std::string& databank, const std::string& prefix);
void SimpleAddSerial(const std::string& databank, const std::string& prefix, const std::string& value,
                     long number);
long SerialNumberOfKey(const std::string& key);

// Record flags: "INTERNAL FLAG", "TDS", "Unreal delete".
void AddTdsRecord(const std::string& databank);
void DeleteDatabank(const std::string& databank);

// The data-storage listing: asks for lines 1, 2, 3, ... and hands each
// entry with a key to `add` as "key = value", up to the first empty entry
// (a line with an empty key and a value is passed over). `after_line` runs
// after every line; it returns false to end the listing early.
void ListDataStorage(const std::string& databank, const std::function<void(const std::string&)>& add,
                     const std::function<bool()>& after_line = {});

}  // namespace Data
