#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stamp.h"

// The databank store. Databanks are text files of "key = value" lines; the
// store resolves their names, reads and writes entries, keeps five small
// caches of recent results, and rewrites whole databanks through swap files.
//
// Errors. An operation that reads or writes a file raises platform::Error when
// a host call fails (a missing folder, no right, a full disk, a lost drive, a
// drive folder that cannot be made): the error names the operation, the Windows
// path and its host path, and carries the host's error number (error_number()).
// The store's own refusals raise the same type with error number 0: a write
// whose key holds CR, LF or "=" or whose value holds CR or LF (refused before
// anything is read or written), and a serial number beyond the 32-bit range. A
// write that raises leaves the file's old content. A write first takes the
// writers' lock of its databank: it waits while another program holds it and
// raises after 60 seconds ("lock: databank is locked by another program",
// EAGAIN); a write also waits up to 7 seconds while a swap file of another
// program's rewrite stands at its swap path (what then: platform/README.md,
// Recovery). The store starts itself at its first name resolution
// (InitDatabankAccess), which queries C:\FileLoc and may write to it: that
// first call can also raise for C:\FileLoc.
//
// The empty text. An absent value and an empty one are one answer, "". A
// databank that does not exist is no error for the readers (Query,
// QueryByLineNumber, FindEntry, FindSerial, FindSerialNumber, NextSerial,
// TakeSnapshot, ListDataStorage): they answer "", 0, 1 or nothing, as each note
// says (CountLines raises: below). "Exists" means a regular file whose name
// does not begin with ".": a folder or a hidden file is no databank. The
// writers create a missing databank, never its folder.
//
// Reading may write. Query removes an entry whose first line it reads from the
// file holds an empty value ("Key=" or "Key=  "): a RemoveEntry, which rewrites
// the databank under the writers' lock, logs, may wait for the lock and raises
// as a write does. So does every operation that asks through Query: NextSerial,
// AppendSerial, RemoveSerial, AddTdsRecord, DeleteDatabank,
// ChooseTemporaryDirectory, MachinePath, the interface files' start-up and the
// STATUS client's questions.
//
// Threads. The library is single-threaded. Its state is module-level and
// unguarded: each module's State() (the store's caches, line indexes,
// remembered name and temporary directory; the interface files' and the STATUS
// client's), the path mappings that platform/ remembers, its table of 255 file
// serials, the log files it keeps open and the one batch of gathered log lines,
// the writers' locks held (counted per program: a lock held by one thread lets
// a second thread of the same program through, since it keeps out other
// processes, not threads), the one 256 KiB block into which every key scan
// (Query, Set) reads, the installed host, clock and hooks, and the start-up
// guards (the store's and the interface files' Initialising flags: a call made
// on another thread while a module starts would find the flag on and use the
// module unstarted, without a temporary directory). A program with several
// threads calls the library from one thread only, or holds one mutex of its own
// around every call, a recursive one where a callback of its own calls the
// library again (below). Separate processes, the program's child processes
// among them, each have state of their own and may use one databank at once:
// the writers' lock orders their writes, and each cache row is checked against
// the file's stamp.
//
// Reentrancy. A call into the library from inside another is made only where a
// note says so: from ListDataStorage's `add` and `after_line` (between two
// lines, when the listing holds no file open; the explorer runs its event loop
// there), from ReplaceDatabank's `content` (under the writers' lock, which
// nests within the program), and from the process-events hook while
// STATUS::EnsureRunning waits. The other hooks of platform/Hooks.h run in the
// middle of an operation (a warning in the middle of a write, the upkeep
// check's message box while the STATUS client starts): a call into the library
// from them is not supported.
namespace Data {

struct Entry {
  std::string key;
  std::string value;
  bool operator==(const Entry&) const = default;
};

// Names and lines. ResolveDatabank takes a name without ":" in the program
// directory and remembers its last answer; the first call starts the store.
// KeyOfLine and ValueOfLine split at the first "=" and trim blanks; a line
// without "=" is all key, and all value.
std::string ResolveDatabank(const std::string& name);
std::string KeyOfLine(const std::string& line);
std::string ValueOfLine(const std::string& line);

// Numbered files: the first of `folder`\1, `folder`\2, ... that names no
// existing file; `folder` is given its closing "\" first.
std::string NextNumberedFileName(std::string& folder);

// Start-up: chooses tempdir (the "Temporary path" of C:\FileLoc, else NUVIK,
// TEMP, TMP, else the program directory, written back when missing) and
// runpath (the program directory).
void InitDatabankAccess();

// The temporary-directory rule that the store and the interface-file module
// share: the "Temporary path" of C:\FileLoc; when missing, NUVIK, TEMP, TMP
// or the program directory, which is then written back to C:\FileLoc.
std::string ChooseTemporaryDirectory();

// The store's temporary directory (the swap files' folder), once started;
// "" before.
std::string TemporaryDirectory();

// The path that the machine-wide setting `key` of C:\FileLoc names; when it
// names none, `name` in the store's temporary directory, which is then
// written back to C:\FileLoc.
std::string MachinePath(const std::string& key, const std::string& name);

// Caches. ClearCaches also forgets the line indexes, a listing's kept text
// and the key indexes.
//
// Key indexes: a program that reads one databank again and again (its
// file unchanged, by the same stamp, for a few seconds) gets an index of
// where each key's first line begins, built by its second scan of the file;
// later scans behind cache misses look the key up there and read one line.
// Any change of the file drops its index. The indexes of all databanks take
// at most 256 MiB together, the least recently used giving way; a file whose
// index alone would take more is scanned as before.
void ClearCaches();
void ForgetCachedEntries(const std::string& name);
// Lets go of what listings kept for later lookups by line number: the text
// of a databank (up to 64 MiB) and the line indexes (eight bytes a line).
// For a caller that holds the entries it listed and needs no second copy;
// the next lookup by line number reads the file again.
void ForgetListings();

// Swap files.
std::string AllocateSwap(const std::string& databank);

// Reading and writing entries.
//
// Query answers the value of the key's first line, trimmed, from a cache row
// while the file's stamp holds, else from the file. "" for an empty databank
// name or key, a name that resolves to no existing file, an empty file, an
// absent key, and a key whose first line holds an empty value, which it then
// removes (above: a write under the writers' lock). Raises for a file that
// cannot be read.
std::string Query(const std::string& databank, const std::string& key);
// Set writes `value` as the key's value: an absent key is appended (the
// databank made where it is missing), an equal value (letter case aside) left
// as it is, a value that fits the room of the key's first line written there in
// place, padded with blanks, any other by the standard method: the databank
// rewritten without every line of the key (and without blank lines and lines
// that begin or end with "="), the key's line at the end. An empty value
// removes every line of the key; a value of blanks does so and appends the key
// bare ("Key="): Query answers "" either way. Does nothing for a blank databank
// name or key, or a name that resolves to a folder ("...\"). Raises for a
// refused key or value (invalid argument, nothing written), a lock it cannot
// get, and a failed host call; the file keeps its old content then.
void Set(const std::string& databank, const std::string& key, const std::string& value);
// Set, answering the value as it was written: where Set wrote it in place
// over a longer value it is padded with blanks to that value's room ("re"
// over "red" answers "re "), which is what the family's programs show after
// a set; in every other case `value` as given.
std::string SetReturningPadded(const std::string& databank, const std::string& key, const std::string& value);
// Removes every line of the key by the standard method; raises as Set does.
void RemoveEntry(const std::string& databank, const std::string& key);

// Compare-and-set. Under the databank's writers' lock, reads the value that
// `key` holds in the file now (the first line of the key counts, as for
// Query; trimmed; "" when the key is absent or its value empty), never from a
// cache, and only when it equals `expected` (trimmed, letter case counting)
// writes `value` as Set does (RemoveEntryIf: removes the key as RemoveEntry
// does), with their ways and log lines. Returns whether the condition held
// and the write was made (a value equal to the stored one, letter case aside,
// is left as Set leaves it). `found`, when given, receives the value read;
// `written`, when given and the write was made, the value as written (padded
// where it went in place, as SetReturningPadded answers it). Raises
// platform::Error as Set does; a databank name that resolves to no file path
// returns false and writes nothing.
bool SetIf(const std::string& databank, const std::string& key, const std::string& expected,
           const std::string& value, std::string* found = nullptr, std::string* written = nullptr);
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
// What ApplyBatch would do, worked out without writing: under the writers'
// lock the databank is read once, the conditions are checked against it and,
// when they hold, the changes are made on its text in memory by the same
// rules (in place, appended, or by the standard method, which drops blank
// lines and lines that begin or end with "="). Nothing is written or logged.
// `before` is the file's text as read ("" for a missing file), `after` what
// the batch would leave (equal to `before` when a condition fails or nothing
// changes). For a caller that wants to see a write's effect before it asks
// for it; the databank may change between the look and the write.
struct BatchPreview {
  BatchOutcome outcome;  // as ApplyBatch would answer
  std::string before;
  std::string after;
};
BatchPreview PreviewBatch(const std::string& databank, const std::vector<BatchChange>& changes,
                          const std::vector<BatchCondition>& conditions = {});

// Replaces the whole databank (creating it when missing) with the text that
// `content` gives, which runs under the writers' lock, so it may read the
// databank and decide (through the store too); nothing is written when it gives
// none. Readers and a crash see the old content or the new. Raises for a lock
// it cannot get and a failed host call, and lets what `content` raises go on;
// the databank is not replaced then.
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
// Raises for a file that exists but cannot be read.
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

// The entries that count in a databank's text, as a snapshot of its file
// would hold them (no stamp): with PreviewBatch, what a batch would change.
Snapshot SnapshotOfText(std::string_view text);

// Line-number access and line count. QueryByLineNumber answers the entry of
// line `line_number` (from 1; CR LF or a lone CR ends a line), its key and
// value trimmed; the empty entry for a line without "=", a number outside the
// file, a name that resolves to no path or a folder, and a missing or empty
// file. CountLines counts the lines (a last empty line aside): 0 for an empty
// file; unlike the readers, it raises for a missing databank ("length: file not
// found") and for a folder.
Entry QueryByLineNumber(const std::string& databank, long line_number);
long CountLines(const std::string& databank);

// The key of the last entry whose value contains `text` (case aside); ""
// when none does and for a missing or empty databank.
std::string FindEntry(const std::string& databank, const std::string& text);

// Serial lists: values under the keys prefix + 1, 2, 3, ... The list ends at
// the first number whose value is "": NextSerial answers that number (1 for a
// missing databank). FindSerial answers the key (prefix and number) of the last
// entry whose value equals `value` (letter case aside) and whose key contains
// the prefix, "" when there is none; FindSerialNumber the number after the
// prefix in that key, 0 when there is none. RemoveSerial moves the last element
// into the place of the one removed and does nothing when `value` is not in the
// list. AppendSerial and SimpleAddSerial refuse what Set refuses (as
// "AppendSerial", "SimpleAddSerial"); SimpleAddSerial, FindSerialNumber and
// SerialNumberOfKey raise for a number beyond the 32-bit range.
// SerialNumberOfKey reads no file: the number that follows the key's leading
// letters, 0 when nothing follows them.
long NextSerial(const std::string& databank, const std::string& prefix);
void AppendSerial(const std::string& databank, const std::string& prefix, const std::string& value);
std::string FindSerial(const std::string& databank, const std::string& prefix, const std::string& value);
long FindSerialNumber(const std::string& databank, const std::string& prefix, const std::string& value);
void RemoveSerial(const std::string& databank, const std::string& prefix, const std::string& value);
void RemoveAllSerials(const std::string& databank, const std::string& prefix);
void SimpleAddSerial(const std::string& databank, const std::string& prefix, const std::string& value,
                     long number);
long SerialNumberOfKey(const std::string& key);

// Record flags: "INTERNAL FLAG", "TDS", "Unreal delete". AddTdsRecord gives the
// databank "INTERNAL FLAG = EXISTS!" where the flag holds anything else, and a
// "TDS" record where it has none: the file's modification time, or the time now
// for a databank that it creates. DeleteDatabank deletes the file, or only sets
// "INTERNAL FLAG = DELETED!" where "Unreal delete" holds YES; it does nothing
// for a missing databank.
void AddTdsRecord(const std::string& databank);
void DeleteDatabank(const std::string& databank);

// The data-storage listing: asks for lines 1, 2, 3, ... and hands each entry
// with a key to `add` as "key = value", up to the first empty entry (a line
// with an empty key and a value is passed over). `after_line` runs after every
// line; it returns false to end the listing early. Both may call the library
// (the header's Reentrancy). Nothing for a name that resolves to no path or for
// a missing or empty databank. Raises for a file that cannot be read, and for a
// log that cannot be written: at the listing's first line, or where a gathered
// piece of its log lines is written, at the latest at the listing's end.
void ListDataStorage(const std::string& databank, const std::function<void(const std::string&)>& add,
                     const std::function<bool()>& after_line = {});

// The order in which `nuvik list` and the explorer show the items of
// ListDataStorage ("key = value"): byte by byte with the letters A to Z
// folded to a to z, a text that begins another before it. A stable sort with
// it (std::stable_sort) keeps the items that it finds equal in the listing's
// order, as `nuvik list` does.
bool ListedBefore(std::string_view a, std::string_view b);

}  // namespace Data
