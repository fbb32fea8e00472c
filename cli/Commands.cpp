/*
 * Holds the command table of nuvik and the helpers its handlers share. AllCommands builds the
 * table once; FindCommand looks a name up in it, and each entry pairs a name, its argument words,
 * its help text, a handler and the flags it takes. A handler gets its words with any flags first;
 * SplitFlags cuts them apart by counting the arguments from the end. One flag of shared state,
 * dash_reads_input, set through ReadDashFromStandardInput, decides whether a word "-" means
 * standard input. Handlers print through PrintValue or PrintRaw and report failure by throwing, as
 * FailedResult, NoDatabank or AbsentResult.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <thread>

#include "cli/ChangeCommands.h"
#include "cli/PathArguments.h"
#include "databank/Data.h"
#include "databank/Health.h"
#include "databank/ListingJson.h"
#include "interface/File.h"
#include "logs/Logs.h"
#include "platform/CaseOrder.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Hooks.h"
#include "platform/HostHelp.h"
#include "platform/Memory.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "status/Status.h"

namespace cli {

namespace {

using Words = std::vector<std::string>;

// A key or an answer as the refusal of --fix-line-ends shows it: quoted, an
// LF (which an answer that ran over a line end holds) as "\n".
std::string Quoted(const std::string& text) {
  // Only LF is escaped; a CR or any other byte is copied as it is, so a key "a\nb" shows as "a\nb"
  // in quotes on one line.
  std::string shown = "\"";
  for (char c : text) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
  return shown + "\"";
}

// Why the line ends of a databank were left as they are: the keys whose
// answers the fix would change (the first ten), each with its answer now and
// after the fix.
std::string LeftAsTheyAre(const std::vector<Data::ChangedAnswer>& changed) {
  // One changed answer in the list form: key, then its answer before and after the fix, each
  // quoted.
  auto one = [](const Data::ChangedAnswer& answer) {
    return Quoted(answer.key) + " (" + Quoted(answer.before) + ", then " + Quoted(answer.after) + ")";
  };
  std::string text = "line ends left as they are: made CR LF, they would change what ";
  // A single key gets a sentence of its own, with no count in front of it.
  if (changed.size() == 1)
    return text + "the key " + Quoted(changed[0].key) + " answers (" + Quoted(changed[0].before) + ", then " +
           Quoted(changed[0].after) + ")";
  // With more keys the count comes first and at most ten follow; for 12 keys the text ends with
  // the tenth, then ", ...". An empty list would give "0 keys answer: " with nothing after it.
  text += std::to_string(changed.size()) + " keys answer: ";
  for (size_t i = 0; i < changed.size() && i < 10; ++i) text += (i > 0 ? ", " : "") + one(changed[i]);
  return changed.size() > 10 ? text + ", ..." : text;
}

// Prints the remarks of the health check on each databank, then a summary
// line for it; fails when any databank has a finding. With --fix-line-ends,
// fixes each databank whose answers the fix keeps, says what it did for
// each, and fails when it left any as it was.
void CheckDatabanks(const Words& words, std::ostream& out) {
  // The flag is only seen as the first word; every word after it is taken as a databank.
  if (words.front() == "--fix-line-ends") {
    size_t databanks = words.size() - 1;
    long left = 0;
    for (auto databank = words.begin() + 1; databank != words.end(); ++databank) {
      // A fix that was not made leaves the file as it was; its changed answers explain why, and
      // the loop goes on to the next databank.
      Data::LineEndFix fix = Data::FixLineEnds(*databank);
      if (!fix.Made()) {
        ++left;
        PrintValue(out, *databank + ": " + LeftAsTheyAre(fix.changed_answers));
        continue;
      }
      PrintValue(out, *databank + ": " + std::to_string(fix.line_ends) +
                          (fix.line_ends == 1 ? " line end" : " line ends") + " made CR LF");
    }
    // The failure comes only after every databank was tried, so one refusal does not stop the
    // others; with 1 of 3 left it reads "line ends left as they are in 1 of 3 databanks".
    if (left > 0)
      throw FailedResult("line ends left as they are in " + std::to_string(left) + " of " +
                         std::to_string(databanks) + (databanks == 1 ? " databank" : " databanks"));
    return;
  }
  const Words& databanks = words;
  long with_findings = 0;
  for (const std::string& databank : databanks) {
    long findings = 0;
    long notes = 0;
    // Each remark is printed as "DB:LINE: finding: text" or "... note: ...", and counted by its
    // kind.
    for (const Data::Remark& remark : Data::CheckDatabank(databank)) {
      bool finding = remark.kind == Data::Remark::Kind::kFinding;
      (finding ? findings : notes)++;
      PrintValue(out, databank + ":" + std::to_string(remark.line) + ": " + (finding ? "finding" : "note") +
                          ": " + remark.text);
    }
    // The summary follows the remarks of each databank, singular or plural by its count.
    PrintValue(out, databank + ": " + std::to_string(findings) +
                        (findings == 1 ? " finding, " : " findings, ") + std::to_string(notes) +
                        (notes == 1 ? " note" : " notes"));
    if (findings > 0) ++with_findings;
  }
  // As with the fix, the failure waits until every databank has been checked and summed up.
  if (with_findings > 0)
    throw FailedResult("findings in " + std::to_string(with_findings) + " of " +
                       std::to_string(databanks.size()) +
                       (databanks.size() == 1 ? " databank" : " databanks"));
}

// False until ReadDashFromStandardInput turns it on; while false, a word "-" is an ordinary value.
bool dash_reads_input = false;

// A queue entry exactly as read, CR LF and all, with nothing added.
void PrintRaw(std::ostream& out, const std::string& text) {
  // Unlike PrintValue, adds no line end, so a queue entry's own CR LF is kept as the only one.
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void ListEntries(const Words& a, std::ostream& out) {
  // The last word is the databank; any before it are flags.
  Flagged given = SplitFlags(a, 1);
  // The items are kept end to end in one text, each known by where it
  // starts, and sorted by their places: a million short strings would each
  // cost an allocation. Their room is taken from the file's length.
  platform::LargeText text;
  platform::LargeVector<size_t> starts;
  // (A name that resolves to no path or to a folder lists nothing: no look.)
  std::string path = Data::ResolveDatabank(given.words[0]);
  std::optional<platform::Stamp> stamp;
  // A path that is empty or ends in a backslash gets no stamp: nothing is reserved, and the
  // listing itself decides what comes out.
  if (!path.empty() && path.back() != '\\') stamp = platform::StampOf(path);
  if (stamp) {
    // Reserving the file's length in one step keeps the text from being copied as it grows; the
    // items cannot be longer than the lines they come from.
    text.reserve(static_cast<size_t>(stamp->length));
    // A line is rarely shorter than sixteen bytes; fewer lines leave the rest untouched.
    starts.reserve(static_cast<size_t>(stamp->length / 16 + 1));
  }
  // Each item is appended to the shared text, and its start is noted before the text grows.
  Data::ListDataStorage(given.words[0], [&](const std::string& item) {
    starts.push_back(text.size());
    text += item;
  });
  // Said after the listing (JSON: "[]"), which stays as it is.
  auto tell_none = [none = starts.empty() ? platform::WhyNoFile("no databank", path) : ""] {
    if (!none.empty()) throw NoDatabank{{none}};
  };
  // A closing start after the last item lets item i run from starts[i] to starts[i + 1]: for "a =
  // 1" and "b = 2" the starts are 0, 5 and 10.
  starts.push_back(text.size());
  auto item_at = [&](size_t i) {
    return std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]);
  };
  // Only the indexes are sorted; the text stays in file order and is read through item_at.
  platform::LargeVector<platform::RankedText> ranked =
      platform::RankCaseInsensitive(starts.size() - 1, item_at);
  // In sorted order the items are read from all over memory (they stand in
  // the order the file gave them): each is asked for a while ahead, its
  // place first and its text a little later, by its first and its last
  // byte, since an item of a few dozen bytes often spans two cache lines
  // (an item is never empty: it holds at least " = ").
  constexpr size_t kAhead = 16;
  auto sorted_item = [&](size_t i) {
    // Places are asked for 32 items ahead, so that 16 items ahead their texts can be asked for by
    // those places.
    if (i + 2 * kAhead < ranked.size()) __builtin_prefetch(&starts[ranked[i + 2 * kAhead].index]);
    if (i + kAhead < ranked.size()) {
      size_t ahead = ranked[i + kAhead].index;
      __builtin_prefetch(text.data() + starts[ahead]);
      // The last byte is the one before the next start; it exists because no item is empty.
      __builtin_prefetch(text.data() + starts[ahead + 1] - 1);
    }
    return item_at(ranked[i].index);
  };
  if (given.Has("--json")) {
    platform::LargeVector<std::string_view> items;
    items.reserve(ranked.size());
    for (size_t i = 0; i < ranked.size(); ++i) items.push_back(sorted_item(i));
    // The ranks are let go before writing, since the views point into text, not into ranked; text
    // and starts must stay alive until the listing is written.
    ranked = {};
    Data::WriteJsonListing(out, items);
    // PrintValue is not used here; the JSON listing goes out first, and only then may the missing
    // databank be reported.
    return tell_none();
  }
  // An item is "key = value": the key holds no "=" and both are trimmed.
  bool null_ended = given.Has("--null");
  // A million items go out in pieces of a few hundred kilobytes, not two
  // stream calls each.
  constexpr size_t kPiece = 256 * 1024;
  std::string piece;
  piece.reserve(kPiece + 4096);
  for (size_t i = 0; i < ranked.size(); ++i) {
    std::string_view item = sorted_item(i);
    if (null_ended) {
      // The first " = " splits the item; the key holds no "=", so the value may hold " = " without
      // being cut.
      size_t equals = item.find(" = ");
      piece.append(item.substr(0, equals)).push_back('\0');
      piece.append(item.substr(equals + 3)).push_back('\0');
    } else {
      piece.append(item).push_back('\n');
    }
    // Writing once a piece passes 256 KiB keeps the calls few; the extra 4096 reserved bytes take
    // the item that crosses the mark.
    if (piece.size() >= kPiece) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      piece.clear();
    }
  }
  // Whatever is left, possibly nothing, goes out before the missing databank is reported.
  out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  tell_none();
}

// The wait of EnsureRunning lets events run between its checks; with a
// timeout those moments also end the wait once the time is up.
void EnsureRunningCommand(const Words& a, std::ostream&) {
  Flagged given = SplitFlags(a, 2);
  const std::string& application = given.words[0];
  // STYLE must be a number; std::stoi throws on a word that starts with none.
  int style = std::stoi(given.words[1]);
  if (!given.Has("--timeout")) return STATUS::EnsureRunning(application, style);
  int seconds = std::stoi(given.Value("--timeout"));
  // A negative timeout counts as zero, so the first check of the hook already ends the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 0));
  // The hook runs between the checks of EnsureRunning's wait: past the deadline it ends the wait
  // with an error, otherwise it pauses as the usual hook does.
  platform::InstallProcessEventsHook([&] {
    if (std::chrono::steady_clock::now() >= deadline)
      throw platform::Error("wait", "",
                            application + " did not register within " + std::to_string(seconds) + " seconds");
    PauseWhileWaiting();
  });
  // The hook refers to locals of this call; the destructor puts PauseWhileWaiting back on return
  // and on a throw alike, so no later wait calls it after they are gone.
  struct Restore {
    ~Restore() { platform::InstallProcessEventsHook(PauseWhileWaiting); }
  } restore;
  STATUS::EnsureRunning(application, style);
}

// FindCommand searches this list in order, so a name should appear only once; the handlers listed
// by name are defined with the change commands.
std::vector<Command> MakeCommands() {
  return {
      {"resolve",
       {{"NAME"}},
       "the path of a databank name",
       [](const Words& a, std::ostream& out) { PrintValue(out, Data::ResolveDatabank(a[0])); }},
      {"query",
       {{"DB"}, {"KEY"}},
       "the value of KEY in DB; with --exit-status, exit status 3 when it is absent",
       [](const Words& a, std::ostream& out) {
         // Two words are the databank and the key; any before them are flags.
         Flagged given = SplitFlags(a, 2);
         std::string value = Data::Query(given.words[0], given.words[1]);
         // The value is printed even when empty, so an absent key still gives one empty line.
         PrintValue(out, value);
         // Absence is only reported through the exit status when --exit-status was given.
         bool absent = value.empty() && given.Has("--exit-status");
         std::string none =
             value.empty() ? platform::WhyNoFile("no databank", Data::ResolveDatabank(given.words[0])) : "";
         // An empty value from a databank that cannot be found is reported as that, and the flag's
         // absence result travels with it.
         if (!none.empty()) throw NoDatabank{{none}, absent};
         if (absent) throw AbsentResult{};
       },
       {"--exit-status"}},
      {"set",
       {{"DB"}, {"KEY"}, {"VALUE"}},
       "sets KEY in DB (VALUE - : from standard input); prints the value as written; with --if-value OLD "
       "only while KEY holds OLD, with --if-absent only while it is absent: else exit status 4 and the "
       "value found on standard error",
       SetEntry,
       {"--if-value OLD", "--if-absent"}},
      {"remove",
       {{"DB"}, {"KEY"}},
       "removes KEY from DB; with --if-value OLD only while KEY holds OLD (else exit status 4)",
       RemoveEntry,
       {"--if-value OLD"}},
      {"apply",
       {{"DB"}, {"FILE"}},
       "makes the changes of FILE (- : standard input) in DB together or not at all: \"key = value\" "
       "sets, \"key =\" removes, \"key ?= old\" is a condition (\"key ?=\": absent), lines with # "
       "say nothing; exit status 4 when a condition fails; --dry-run prints what would change",
       ApplyChanges,
       {"--dry-run"}},
      {"export",
       {{"DB"}},
       "the entries of DB that answer, as JSON: each key's line that counts (its first), through the whole "
       "file, sorted as list sorts; unlike list --json, which lists up to the first line without \"=\" "
       "as the explorer does; bytes that are not UTF-8 as \\udc80-\\udcff, so that import into an empty "
       "DB gives a databank whose every key answers as DB's",
       ExportEntries,
       {"--json"}},
      {"import",
       {{"DB"}, {"FILE"}},
       "sets the entries of a JSON array of {\"key\": ..., \"value\": ...} objects (as export writes it) "
       "from FILE (- : standard input) in DB, all in one batch; \"value\": null removes the key; malformed "
       "JSON, a missing or unknown member, an empty or blank key or value and a NUL, CR or LF (or \"=\" in "
       "a key) are refused with their place, and nothing is written",
       ImportEntries},
      {"diff",
       {{"A"}, {"B"}},
       "the entries that differ from databank A to B (\"- key = old\", \"+ key = new\"); --json: one "
       "object a line; exit status 1 when they differ",
       DiffDatabanks,
       {"--json"}},
      {"watch",
       {{"DB"}, {"KEY", false, true, true}},
       "prints every change of DB (or of the KEYs) as it happens, as diff does, until Ctrl+C; "
       "--exit-on-change: ends after the first change",
       WatchDatabank,
       {"--json", "--exit-on-change"}},
      {"line",
       {{"DB"}, {"N", true}},
       "the entry on line N, as key=value",
       [](const Words& a, std::ostream& out) {
         // N is read with std::stol, which throws on a word that does not start with a number.
         Data::Entry entry = Data::QueryByLineNumber(a[0], std::stol(a[1]));
         PrintValue(out, entry.key + "=" + entry.value);
       }},
      {"count",
       {{"DB"}},
       "the number of lines of DB",
       [](const Words& a, std::ostream& out) { PrintValue(out, std::to_string(Data::CountLines(a[0]))); }},
      {"list",
       {{"DB"}},
       "the entries of DB as the explorer lists them, sorted; --null: key NUL value NUL, --json: an array",
       ListEntries,
       {"--null", "--json"}},
      {"find",
       {{"DB"}, {"TEXT"}},
       "the key of the last entry whose value holds TEXT",
       [](const Words& a, std::ostream& out) { PrintValue(out, Data::FindEntry(a[0], a[1])); }},
      {"check",
       {{"DB", false, true}},
       "reads each DB without changing it and reports findings and notes by line; with --fix-line-ends, "
       "rewrites its LF-only line ends as CR LF and says how many, unless that would change what a key "
       "answers: then it names the key, leaves that DB as it is and fails",
       CheckDatabanks,
       {"--fix-line-ends"}},
      {"next-serial",
       {{"DB"}, {"PREFIX"}},
       "the next free serial number",
       [](const Words& a, std::ostream& out) {
         // The serial number is printed as decimal text.
         PrintValue(out, std::to_string(Data::NextSerial(a[0], a[1])));
       }},
      {"append-serial",
       {{"DB"}, {"PREFIX"}, {"VALUE"}},
       "appends VALUE to the serial list",
       [](const Words& a, std::ostream&) { Data::AppendSerial(a[0], a[1], a[2]); }},
      {"find-serial",
       {{"DB"}, {"PREFIX"}, {"VALUE"}},
       "the serial key that holds VALUE",
       [](const Words& a, std::ostream& out) { PrintValue(out, Data::FindSerial(a[0], a[1], a[2])); }},
      {"find-serial-number",
       {{"DB"}, {"PREFIX"}, {"VALUE"}},
       "the serial number that holds VALUE",
       [](const Words& a, std::ostream& out) {
         // The number found is printed as decimal text.
         PrintValue(out, std::to_string(Data::FindSerialNumber(a[0], a[1], a[2])));
       }},
      {"remove-serial",
       {{"DB"}, {"PREFIX"}, {"VALUE"}},
       "removes VALUE from the serial list",
       [](const Words& a, std::ostream&) { Data::RemoveSerial(a[0], a[1], a[2]); }},
      {"remove-all-serials",
       {{"DB"}, {"PREFIX"}},
       "removes every entry whose key holds PREFIX",
       [](const Words& a, std::ostream&) { Data::RemoveAllSerials(a[0], a[1]); }},
      {"simple-add-serial",
       {{"DB"}, {"PREFIX"}, {"VALUE"}, {"N", true}},
       "writes VALUE under serial N",
       [](const Words& a, std::ostream&) { Data::SimpleAddSerial(a[0], a[1], a[2], std::stol(a[3])); }},
      {"serial-number",
       {{"KEY"}},
       "the number that follows the leading letters of KEY",
       [](const Words& a, std::ostream& out) {
         // The number is printed as decimal text.
         PrintValue(out, std::to_string(Data::SerialNumberOfKey(a[0])));
       }},
      {"add-tds",
       {{"DB"}},
       "gives DB its TDS record and existence flag",
       [](const Words& a, std::ostream&) { Data::AddTdsRecord(a[0]); }},
      {"delete-databank",
       {{"DB"}},
       "deletes DB, or marks it deleted (Unreal delete = YES)",
       [](const Words& a, std::ostream&) { Data::DeleteDatabank(a[0]); }},
      {"next-numbered-file",
       {{"FOLDER"}},
       "the first free numbered file name in FOLDER",
       [](const Words& a, std::ostream& out) {
         std::string folder = a[0];
         PrintValue(out, Data::NextNumberedFileName(folder));
       }},
      {"write-log",
       {{"LOG"}, {"MESSAGE"}},
       "appends MESSAGE to the log LOG",
       [](const Words& a, std::ostream&) { Logs::WriteLog(a[0], a[1]); }},
      {"trim-line-breaks",
       {{"TEXT"}},
       "TEXT without one outer CR LF at each end and outer blanks",
       [](const Words& a, std::ostream& out) {
         std::string text = a[0];
         // The trimmed text is printed with one LF of PrintValue after it.
         PrintValue(out, File::TrimLineBreaks(text));
       }},
      {"cfp-read",
       {{"PATH"}},
       "the top entry of a command-flow queue, exactly as read",
       [](const Words& a, std::ostream& out) {
         std::string path = a[0];
         // Printed as read, so a CR LF at its end is not followed by another line end.
         PrintRaw(out, File::ReadTopEntry(path));
       }},
      {"cfp-write",
       {{"PATH"}, {"TEXT", false, false, false, true}},
       "appends an entry with TEXT to the queue (TEXT - : from standard input)",
       [](const Words& a, std::ostream&) {
         std::string path = a[0];
         // The TEXT word reaches here already read, from standard input when it was "-".
         File::WriteEntry(path, a[1]);
       }},
      {"cfp-delete",
       {{"PATH"}},
       "removes the top entry of the queue",
       [](const Words& a, std::ostream&) {
         std::string path = a[0];
         File::DeleteTopEntry(path);
       }},
      {"cfp-take",
       {{"PATH"}},
       "prints the top entry of the queue, as cfp-read, and removes it",
       [](const Words& a, std::ostream& out) {
         std::string path = a[0];
         // Printed as read, with no line end added, as cfp-read does.
         PrintRaw(out, File::TakeTopEntry(path));
       }},
      {"prefix-source",
       {{"SOURCE"}, {"TEXT"}},
       "TEXT with its source line in front",
       [](const Words& a, std::ostream& out) {
         std::string source = a[0];
         // The result is printed with PrintValue's LF after it.
         PrintValue(out, File::PrefixSource(source, a[1]));
       }},
      {"split-source",
       {{"TEXT"}},
       "the source of TEXT, a line end, then the rest",
       [](const Words& a, std::ostream& out) {
         File::SourceSetting setting = File::SplitSource(a[0]);
         // The source and the body are printed on their own lines, split by one LF.
         PrintValue(out, setting.SourceId + "\n" + setting.Body);
       }},
      {"init-status",
       {},
       "locates the STATUS databank and runs the upkeep check",
       [](const Words&, std::ostream&) { STATUS::InitStatus(); }},
      {"register",
       {{"APP"}},
       "registers APP as running (this program's path)",
       [](const Words& a, std::ostream&) { STATUS::RegisterApplication(a[0]); }},
      {"unregister",
       {{"APP"}},
       "registers APP as no longer running",
       [](const Words& a, std::ostream&) { STATUS::UnregisterApplication(a[0]); }},
      {"register-info",
       {{"APP"}, {"ITEM"}, {"VALUE"}},
       "stores an item of information about APP",
       [](const Words& a, std::ostream&) { STATUS::RegisterAdditionalInformation(a[0], a[1], a[2]); }},
      {"info",
       {{"APP"}, {"ITEM"}},
       "an item of information about APP",
       [](const Words& a, std::ostream& out) {
         // Printed as the store answers it, an empty line when it holds nothing.
         PrintValue(out, STATUS::RetrieveAdditionalInformation(a[0], a[1]));
       }},
      {"is-running",
       {{"APP"}},
       "True or False",
       [](const Words& a, std::ostream& out) {
         // The words are "True" and "False", capitalized, not an exit status.
         PrintValue(out, STATUS::IsRunning(a[0]) ? "True" : "False");
       }},
      {"is-installed",
       {{"APP"}},
       "True or False",
       [](const Words& a, std::ostream& out) {
         // Printed as "True" or "False", like is-running.
         PrintValue(out, STATUS::IsInstalled(a[0]) ? "True" : "False");
       }},
      {"run",
       {{"APP"}, {"STYLE", true}},
       "starts APP from its path entry",
       [](const Words& a, std::ostream&) { STATUS::RunApplication(a[0], std::stoi(a[1])); }},
      {"ensure-running",
       {{"APP"}, {"STYLE", true}},
       "starts APP unless it runs, and waits until it registers (--timeout SECONDS: at most so long)",
       EnsureRunningCommand,
       {"--timeout SECONDS"}},
      {"local-id",
       {},
       "the local ID of the STATUS databank",
       [](const Words&, std::ostream& out) { PrintValue(out, STATUS::RetrieveLocalID()); }},
      {"pulse",
       {},
       "the family's pulse value",
       [](const Words&, std::ostream& out) { PrintValue(out, std::to_string(STATUS::RetrievePulse())); }},
      {"run-time",
       {{"APP"}},
       "the time APP last registered",
       [](const Words& a, std::ostream& out) { PrintValue(out, STATUS::DetermineRunTime(a[0])); }},
      {"run-date",
       {{"APP"}},
       "the date APP last registered",
       [](const Words& a, std::ostream& out) { PrintValue(out, STATUS::DetermineRunDate(a[0])); }},
      {"run-path",
       {{"APP"}},
       "the program file APP registered",
       [](const Words& a, std::ostream& out) { PrintValue(out, STATUS::DetermineRunPath(a[0])); }},
      {"clear-caches",
       {},
       "empties every cache of the store",
       [](const Words&, std::ostream&) { Data::ClearCaches(); }},
      {"forget",
       {{"NAME"}},
       "drops the cached rows of a key or databank",
       [](const Words& a, std::ostream&) { Data::ForgetCachedEntries(a[0]); }},
  };
}

}  // namespace

// The words of a command's flags (those given come first) and its other words.
bool Flagged::Has(const std::string& flag) const {
  // Compares whole words with case; "--JSON" is not "--json".
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// The word after the flag is its value: for the flags "--if-value" "old" it is "old".
std::string Flagged::Value(const std::string& flag) const {
  auto found = std::find(flags.begin(), flags.end(), flag);
  // A flag that is missing, or that is the last of the flags, yields an empty value.
  return found == flags.end() || found + 1 == flags.end() ? "" : found[1];
}

// The last argument_count words are the arguments and all before them the flags: {"--json", "db"}
// with one argument gives the flag "--json" and the word "db".
Flagged SplitFlags(const Words& a, size_t argument_count) {
  size_t given = a.size() - argument_count;
  return {Words(a.begin(), a.begin() + static_cast<long>(given)),
          Words(a.begin() + static_cast<long>(given), a.end())};
}

// A value given as "-" is read from standard input, less one line end at its
// end; a queue text has its LF-only line ends made CR LF, as queues have them.
std::string ValueOrInput(const std::string& word, bool queue_text) {
  // A word other than "-", or "-" while standard input is not read, is returned unchanged.
  if (word != "-" || !dash_reads_input) return word;
  std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  // Only one line end is dropped: "abc\r\n" gives "abc", and "abc\n\n" gives "abc\n".
  if (text.ends_with("\r\n"))
    text.resize(text.size() - 2);
  else if (text.ends_with("\n"))
    text.pop_back();
  // Only queue texts get CR LF line ends; other values keep what was read.
  return queue_text ? platform::WithCrLfLineEnds(text) : text;
}

void ReadDashFromStandardInput(bool on) { dash_reads_input = on; }

bool DashReadsInput() { return dash_reads_input; }

// The default hook of the wait: a 5 ms sleep between checks, which EnsureRunningCommand also falls
// back to.
void PauseWhileWaiting() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

const std::vector<Command>& AllCommands() {
  // Built on the first call only; a function-local static is initialised once even when several
  // threads ask at the same time.
  static const std::vector<Command> commands = MakeCommands();
  return commands;
}

// Looks names up by exact, case-sensitive match, one by one; an unknown name gives nullptr.
const Command* FindCommand(const std::string& name) {
  for (const Command& command : AllCommands())
    if (command.name == name) return &command;
  return nullptr;
}

std::string WindowStyleHelp() {
  // Each style is listed by its number and what its window does, in this order.
  static const struct {
    platform::WindowStyle style;
    const char* window;
  } kStyles[] = {
      {platform::kHidden, "hidden"},
      {platform::kNormalFocused, "normal size, with the focus"},
      {platform::kMinimizedFocused, "minimized, with the focus"},
      {platform::kMaximizedFocused, "maximized, with the focus"},
      {platform::kNormalUnfocused, "normal size; the focus stays where it is"},
      {platform::kMinimizedUnfocused, "minimized; the focus stays where it is (the upkeep program's)"},
  };
  std::string text = "Window styles (STYLE of run and ensure-running):\n";
  for (const auto& entry : kStyles) text += "  " + std::to_string(entry.style) + "  " + entry.window + "\n";
  // The hand-over help follows the table, after its last line end.
  return text + platform::WindowStyleHandOverHelp();
}

// Writes the value as it stands, NUL bytes included, then LF; it does not flush the stream.
void PrintValue(std::ostream& out, std::string_view value) {
  out.write(value.data(), static_cast<std::streamsize>(value.size()));
  out.put('\n');
}

}  // namespace cli
