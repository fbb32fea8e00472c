/*
 * Reads and writes the one-line-rows choice as a text value in the settings databank.
 */
#include "explorer/ViewChoice.h"

#include "databank/Data.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace explorer {

namespace {

constexpr char kRowsKey[] = "Rows";
constexpr char kOneLine[] = "one line";
constexpr char kTable[] = "table";

}  // namespace

bool OneLineRowsChosen() {
  try {
    // Compared ignoring case, so any value other than the one-line text means the table.
    return platform::EqualsIgnoringCase(Data::Query(kSettingsDatabank, kRowsKey), kOneLine);
  } catch (const platform::Error&) {
    return false;
  }
}

void ChooseOneLineRows(bool one_line) {
  Data::Set(kSettingsDatabank, kRowsKey, one_line ? kOneLine : kTable);
}

}  // namespace explorer
