#pragma once

#include <ostream>
#include <string>
#include <vector>

// The commands of nuvik that change a databank under a condition, apply a
// batch, and show what changed: set and remove with their conditions,
// apply, diff and watch.
namespace cli {

// set [--if-value OLD | --if-absent] DB KEY VALUE
void SetEntry(const std::vector<std::string>& words, std::ostream& out);
// remove [--if-value OLD] DB KEY
void RemoveEntry(const std::vector<std::string>& words, std::ostream& out);
// apply [--dry-run] DB FILE|-
void ApplyChanges(const std::vector<std::string>& words, std::ostream& out);
// diff [--json] A B
void DiffDatabanks(const std::vector<std::string>& words, std::ostream& out);
// export DB: the entries that answer, as JSON
void ExportEntries(const std::vector<std::string>& words, std::ostream& out);
// import DB FILE|-
void ImportEntries(const std::vector<std::string>& words, std::ostream& out);
// watch [--json] [--exit-on-change] DB [KEY...]
void WatchDatabank(const std::vector<std::string>& words, std::ostream& out);

// Raised by diff when the databanks differ: exit status 1 with no message,
// as diff(1) has it.
struct Differ {};

}  // namespace cli
