#pragma once

#include <functional>
#include <optional>
#include <string>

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

// Reading and writing entries. `value` is taken by reference: an in-place
// write pads it with blanks, and the caller's text holds the padded value.
std::string Query(const std::string& databank, const std::string& key);
void Set(const std::string& databank, const std::string& key, std::string& value);
// The same for a caller that does not need the padded value back.
void Set(const std::string& databank, const std::string& key, const std::string& value);
void RemoveEntry(const std::string& databank, const std::string& key);

// Replaces the whole databank (creating it when missing) with the text that
// `content` gives, which runs under the writers' lock, so it may read the
// databank and decide; nothing is written when it gives none. Readers and a
// crash see the old content or the new.
void ReplaceDatabank(const std::string& databank, const std::function<std::optional<std::string>()>& content);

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
