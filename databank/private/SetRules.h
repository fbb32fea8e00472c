#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "databank/private/KeyScan.h"

// The rules by which Set and RemoveEntry change a databank, shared by the
// writes on the file and by a Batch on the text held in memory.
namespace Data {

// What one call of Set did, for its closing log lines.
struct Outcome {
  std::string methods;
  int databank_serial = 0;        // the new databank file the standard method wrote
  int swap_serial = 0;            // the old content it read
  std::optional<long> inscribed;  // bytes the in-place write changed
  bool standard_method = false;   // the value needs the whole databank rewritten
};

// The ways in which Set writes a value that is not empty.
enum class Way { kAppend, kAlreadyRecorded, kInPlace, kStandardMethod };

// How Set writes `value` for the key whose stored line is `stored` (none: the
// key is absent or the databank missing), adding each step's words to
// `methods`: an absent key is appended, an equal value (letter case aside)
// left alone, a value that fits the room of its line written in place,
// padded to that room; the rest is left to the standard method.
Way ChooseWay(const std::optional<KeyLine>& stored, std::string& value, std::string& methods);

// The lines that the standard method keeps when it rewrites the databank for
// the key `wanted` (trimmed): not the key's own lines, nor blank lines, nor
// lines that begin or end with "=".
bool KeptByStandardMethod(std::string_view line, const std::string& wanted);

// The four closing lines of a Set.
void LogClose(const std::string& databank, const std::string& key, const std::string& value,
              const Outcome& outcome);

// The line that RemoveEntry logs before its Set.
void LogRemoveEntry(const std::string& databank, const std::string& key);

}  // namespace Data
