// The edits of a data-storage window. They go through the store, so its
// rules hold (padding in place, swap files, caches, log lines), and the window
// lists the databank again to show the result. Every edit is a compare-and-
// set against what the window showed: a value that another program changed
// since the listing is never overwritten unseen.
#include <functional>

#include "databank/Data.h"
#include "explorer/Entries.h"
#include "explorer/LineChanges.h"
#include "explorer/MainBox.h"
#include "explorer/WriteEffect.h"
#include "explorer/aWindow.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace aWindow {

namespace {

bool Editable(const Window& window) {
  return window.view != nullptr && window.format == "DSP" && !window.Tag.empty() && !window.listing;
}

explorer::WindowSystem& Screen() { return *MainBox::State().screen; }

// How the rows of `item`'s key stand: how many rows hold the key, and
// whether `item` itself is one that an earlier line of the key shadows.
struct KeyRows {
  long count = 0;
  bool shadowed = false;
};
KeyRows RowsOfKey(const Window& window, const std::string& item) {
  KeyRows rows;
  std::string key = explorer::SplitItem(item).key;
  for (long row = 0; row < window.view->SortedCount(); ++row) {
    std::string shown = window.view->SortedItem(row);
    if (!platform::EqualsIgnoringCase(explorer::SplitItem(shown).key, key)) continue;
    ++rows.count;
    if (shown == item && window.view->SortedItemShadowed(row)) rows.shadowed = true;
  }
  return rows;
}

// A shadowed row is not what the store reads for its key: an edit of it would
// change the line that counts instead. The user is told, and nothing changes.
bool RefusedAsShadowed(const Window& window, const std::string& what, const std::string& item,
                       const KeyRows& rows) {
  if (!rows.shadowed) return false;
  std::string key = explorer::SplitItem(item).key;
  Screen().ShowMessage("VESK", what + ": \"" + item + "\" is shadowed: an earlier line of \"" + key +
                                   "\" in " + window.Tag +
                                   " counts, and the store reads and writes that one. Edit that entry. "
                                   "Nothing was changed.");
  return true;
}

// The value that the window shows for the key on the row that counts ("":
// not listed).
std::string ShownValue(const Window& window, const std::string& key) {
  for (long row = 0; row < window.view->SortedCount(); ++row) {
    Data::Entry shown = explorer::SplitItem(window.view->SortedItem(row));
    if (platform::EqualsIgnoringCase(shown.key, key) && !window.view->SortedItemShadowed(row))
      return shown.value;
  }
  return "";
}

bool Listed(const Window& window, const std::string& key) {
  for (long row = 0; row < window.view->SortedCount(); ++row)
    if (platform::EqualsIgnoringCase(explorer::SplitItem(window.view->SortedItem(row)).key, key)) return true;
  return false;
}

// What the window showed for a key, and what the file holds now, in words.
std::string Showed(const std::string& value) { return value.empty() ? "no such entry" : "\"" + value + "\""; }
std::string HoldsNow(const std::string& value) {
  return value.empty() ? "now it is not there" : "now it holds \"" + value + "\"";
}

// The refusal of an edit whose entry another program changed meanwhile.
void TellRefused(const Window& window, const std::string& what, const std::string& key,
                 const std::string& before, const std::string& found) {
  Screen().ShowMessage("VESK", what + " refused: \"" + key + "\" changed in " + window.Tag +
                                   " since the window showed it (the window showed " + Showed(before) + "; " +
                                   HoldsNow(found) +
                                   "). The window shows the file again. Nothing was changed.");
}

// Whether the file still holds for the entry what the window showed. When
// not, the user is told before typing an answer that could not be written,
// and the window lists the file again.
bool StillAsShown(Window& window, const std::string& what, const Data::Entry& entry) {
  try {
    Data::BatchOutcome outcome = Data::PreviewBatch(window.Tag, {}, {{entry.key, entry.value}}).outcome;
    if (outcome.applied) return true;
    TellRefused(window, what, entry.key, entry.value, outcome.found);
  } catch (const platform::Error& error) {
    Screen().ShowMessage("VESK", what + " failed: " + error.what());
  }
  Refresh(window);
  return false;
}

// The text of the window's databank file now ("" when it is missing).
std::string FileText(const Window& window) {
  std::string path = Data::ResolveDatabank(window.Tag);
  if (!platform::FileExists(path)) return "";
  platform::TextFile file(path, platform::TextFile::Mode::kRead);
  std::string text = file.ReadRest();
  file.Close();
  return text;
}

// Asks before a write: the question the command asks anyway (`ask`, as
// "Remove ...?"; "" for none) and, where the write would drop lines or put
// the key out of the listing's sight, that too, with the lines named.
// False: the user declined, and nothing was written.
bool Agreed(const Window& window, const std::string& what, const std::string& key, const std::string& ask,
            const Data::BatchPreview& preview) {
  // A write that the compare-and-set refuses is told as such.
  std::string effect = preview.outcome.applied
                           ? explorer::Described(key, explorer::EffectOf(preview.before, preview.after, key))
                           : "";
  std::string question = ask;
  if (!effect.empty())
    question = ask.empty()
                   ? what + " of \"" + key + "\" in " + window.Tag + ": " + effect + " Write it all the same?"
                   : effect + " " + ask;
  if (question.empty() || Screen().Confirm(what, question)) return true;
  Screen().ShowStatus(what + ": nothing was changed in " + window.Tag);
  return false;
}

// What came of a change: whether it was made, and the lines it changed when
// the file holds just what the preview said it would.
struct Made {
  bool changed = false;
  std::optional<explorer::LineChanges> lines;
};

// Makes the key hold `after` ("" removes it) when it still holds `before`
// ("": absent), once the user agreed (Agreed, with `ask`). A refusal or a
// failure is told, prefixed with `what`. The window is listed anew whatever
// came of it, as the file may have changed all the same.
Made Change(Window& window, const std::string& what, const std::string& key, const std::string& before,
            const std::string& after, const std::string& ask = "") {
  Made made;
  std::string found;
  try {
    Data::BatchPreview preview = Data::PreviewBatch(window.Tag, {{key, after}}, {{key, before}});
    if (!Agreed(window, what, key, ask, preview)) return made;
    made.changed = after.empty() ? Data::RemoveEntryIf(window.Tag, key, before, &found)
                                 : Data::SetIf(window.Tag, key, before, after, &found);
    if (!made.changed)
      TellRefused(window, what, key, before, found);
    else if (FileText(window) == preview.after)
      made.lines = explorer::CompareTexts(preview.before, preview.after, key);
  } catch (const platform::Error& error) {
    Screen().ShowMessage("VESK", what + " failed: " + error.what());
  }
  Refresh(window);
  return made;
}

// Makes a change of the user's, asking `ask` first, and keeps it for Undo.
void Edit(Window& window, const std::string& what, const std::string& key, const std::string& before,
          const std::string& after, const std::string& ask = "") {
  std::string old_value = platform::Trim(before);
  std::string new_value = platform::Trim(after);
  if (old_value == new_value) return;
  if (platform::EqualsIgnoringCase(old_value, new_value)) {
    // The store compares values letter case aside: it would write nothing.
    Screen().ShowMessage("VESK", what + ": the store counts \"" + new_value + "\" as the value \"" + key +
                                     "\" already holds (\"" + old_value +
                                     "\": letter case aside) and writes nothing. Nothing was changed.");
    return;
  }
  Made made = Change(window, what, key, before, after, ask);
  if (!made.changed) return;
  window.undo.push_back({key, old_value, new_value, std::move(made.lines)});
  window.redo.clear();
}

// Puts the file back to the other side of `step`'s lines, when it holds
// exactly the text on this side of them; whether it did.
bool Restored(const Window& window, const EditStep& step, bool undoing) {
  if (!step.lines) return false;
  bool restored = false;
  Data::ReplaceDatabank(window.Tag, [&]() -> std::optional<std::string> {
    std::string text = FileText(window);
    std::optional<std::string> other =
        undoing ? explorer::Undone(*step.lines, text) : explorer::Redone(*step.lines, text);
    restored = other.has_value();
    return other;
  });
  return restored;
}

// Moves the last edit of `from` over to `to` by making the file hold its
// `to_value` again: the very lines it had, where the file is as the edit
// left it; else by a compare-and-set of the key's value. An edit that the
// file no longer shows is dropped.
void Step(Window& window, std::vector<EditStep>& from, std::vector<EditStep>& to, bool undoing) {
  if (!Editable(window)) return;
  if (from.empty()) {
    Screen().ShowStatus(undoing ? "Nothing to undo in " + window.Tag : "Nothing to redo in " + window.Tag);
    return;
  }
  EditStep step = from.back();
  from.pop_back();
  const std::string& now = undoing ? step.after : step.before;
  const std::string& then = undoing ? step.before : step.after;
  std::string what = undoing ? "Undo" : "Redo";
  bool restored = false;
  try {
    restored = Restored(window, step, undoing);
  } catch (const platform::Error& error) {
    Screen().ShowMessage("VESK", what + " failed: " + error.what());
    Refresh(window);
    return;
  }
  if (restored) {
    Refresh(window);
  } else {
    Made made = Change(window, what, step.key, now, then);
    if (!made.changed) return;
    step.lines.reset();
    if (made.lines)
      step.lines = undoing ? explorer::Reversed(std::move(*made.lines)) : std::move(*made.lines);
  }
  to.push_back(step);
  Screen().ShowStatus(what + ": \"" + step.key + "\" in " + window.Tag + " " +
                      (then.empty() ? std::string("removed") : "holds \"" + then + "\"") + " again");
}

}  // namespace

void SetValue(Window& window, const std::string& item) {
  if (!Editable(window) || item.empty()) return;
  Data::Entry entry = explorer::SplitItem(item);
  KeyRows rows = RowsOfKey(window, item);
  if (RefusedAsShadowed(window, "Set value", item, rows) || !StillAsShown(window, "Set value", entry)) return;
  std::string value = entry.value;
  std::string label = "Value of \"" + entry.key + "\" in " + window.Tag + ":";
  if (rows.count > 1)
    label += "\n(\"" + entry.key + "\" stands on " + std::to_string(rows.count) +
             " lines; this first one counts. A value longer than its line leaves the key on one line.)";
  auto one_line = [](const std::string& answer) {
    return answer.find_first_of("\r\n") == std::string::npos
               ? std::string()
               : "A value is one line: it holds no line break. Take the break out, or Cancel.";
  };
  if (!Screen().AskText("Set value", label, value, one_line)) return;
  if (platform::Trim(value).empty()) {
    Edit(window, "Remove entry", entry.key, entry.value, "",
         "An empty value removes \"" + entry.key + "\" from " + window.Tag + ". Remove it?");
    return;
  }
  Edit(window, "Set value", entry.key, entry.value, value);
}

void AddEntry(Window& window) {
  if (!Editable(window)) return;
  std::string key, value;
  if (!Screen().AskEntry("Add entry", "A new entry of " + window.Tag + ":", key, value)) return;
  key = platform::Trim(key);
  if (key.empty() || key.find('=') != std::string::npos || platform::Trim(value).empty()) {
    Screen().ShowMessage("VESK", "An entry needs a key without \"=\" and a value. Nothing was changed.");
    return;
  }
  if (Listed(window, key)) {
    Screen().ShowMessage("VESK", window.Tag + " has an entry \"" + key +
                                     "\" already; Set value changes it. Nothing was changed.");
    return;
  }
  Edit(window, "Add entry", key, "", value);
}

void RemoveEntry(Window& window, const std::string& item) {
  if (!Editable(window) || item.empty()) return;
  Data::Entry entry = explorer::SplitItem(item);
  KeyRows rows = RowsOfKey(window, item);
  if (RefusedAsShadowed(window, "Remove entry", item, rows) || !StillAsShown(window, "Remove entry", entry))
    return;
  std::string question = "Remove \"" + entry.key + "\" from " + window.Tag + "?";
  if (rows.count > 1) question += " It stands on " + std::to_string(rows.count) + " lines: all of them go.";
  Edit(window, "Remove entry", entry.key, entry.value, "", question);
}

void Paste(Window& window, const std::string& text) {
  if (!Editable(window)) return;
  std::vector<Data::Entry> entries = explorer::PastedEntries(text);
  if (entries.empty()) {
    Screen().ShowStatus("Paste: the clipboard holds no line \"key = value\"");
    return;
  }
  for (const Data::Entry& entry : entries) {
    if (!Editable(window)) return;  // closed meanwhile
    Edit(window, "Paste", entry.key, ShownValue(window, entry.key), entry.value);
  }
}

void Undo(Window& window) { Step(window, window.undo, window.redo, true); }

void Redo(Window& window) { Step(window, window.redo, window.undo, false); }

}  // namespace aWindow
