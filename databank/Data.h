#pragma once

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

// Caches.
void ClearCaches();
void ForgetCachedEntries(const std::string& name);

// Swap files.
std::string AllocateSwap(const std::string& databank);
std::string NextNumberedFileName(std::string& folder);

// Reading and writing entries. `value` is taken by reference: an in-place
// write pads it with blanks, and the caller's text holds the padded value.
std::string Query(const std::string& databank, const std::string& key);
void Set(const std::string& databank, const std::string& key, std::string& value);
void RemoveEntry(const std::string& databank, const std::string& key);

}  // namespace Data
