#pragma once

// How data-storage windows show their entries: as a table of keys and
// values (the default) or as the one-line rows "key = value". The choice is
// kept in the databank "VESK Settings" of the program folder, under "Rows".
namespace explorer {

constexpr char kSettingsDatabank[] = "VESK Settings";

// The choice kept; the table when none is, or the databank cannot be read.
bool OneLineRowsChosen();
// Keeps the choice; raises platform::Error when it cannot be written.
void ChooseOneLineRows(bool one_line);

}  // namespace explorer
