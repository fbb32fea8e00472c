#include "cli/Commands.h"

#include <algorithm>

#include "databank/Data.h"
#include "databank/Health.h"
#include "interface/File.h"
#include "logs/Logs.h"
#include "platform/Text.h"
#include "status/Status.h"

namespace cli {

namespace {

using Words = std::vector<std::string>;

// Prints the remarks of the health check on each databank, then a summary
// line for it; fails when any databank has a finding.
void CheckDatabanks(const Words& words, std::ostream& out) {
  if (words.front() == "--fix-line-ends") {
    for (auto databank = words.begin() + 1; databank != words.end(); ++databank) {
      long changed = Data::FixLineEnds(*databank);
      PrintValue(out, *databank + ": " + std::to_string(changed) +
                          (changed == 1 ? " line end" : " line ends") + " made CR LF");
    }
    return;
  }
  const Words& databanks = words;
  long with_findings = 0;
  for (const std::string& databank : databanks) {
    long findings = 0;
    long notes = 0;
    for (const Data::Remark& remark : Data::CheckDatabank(databank)) {
      bool finding = remark.kind == Data::Remark::Kind::kFinding;
      (finding ? findings : notes)++;
      PrintValue(out, databank + ":" + std::to_string(remark.line) + ": " + (finding ? "finding" : "note") +
                          ": " + remark.text);
    }
    PrintValue(out, databank + ": " + std::to_string(findings) +
                        (findings == 1 ? " finding, " : " findings, ") + std::to_string(notes) +
                        (notes == 1 ? " note" : " notes"));
    if (findings > 0) ++with_findings;
  }
  if (with_findings > 0)
    throw FailedResult("findings in " + std::to_string(with_findings) + " of " +
                       std::to_string(databanks.size()) +
                       (databanks.size() == 1 ? " databank" : " databanks"));
}

std::vector<Command> MakeCommands() {
  return {
      {"resolve",
       {{"NAME"}},
       "the path of a databank name",
       [](const Words& a, std::ostream& out) { PrintValue(out, Data::ResolveDatabank(a[0])); }},
      {"query",
       {{"DB"}, {"KEY"}},
       "the value of KEY in DB",
       [](const Words& a, std::ostream& out) { PrintValue(out, Data::Query(a[0], a[1])); }},
      {"set",
       {{"DB"}, {"KEY"}, {"VALUE"}},
       "sets KEY in DB; prints the value as written",
       [](const Words& a, std::ostream& out) {
         std::string value = a[2];
         Data::Set(a[0], a[1], value);
         PrintValue(out, value);
       }},
      {"remove",
       {{"DB"}, {"KEY"}},
       "removes KEY from DB",
       [](const Words& a, std::ostream&) { Data::RemoveEntry(a[0], a[1]); }},
      {"line",
       {{"DB"}, {"N", true}},
       "the entry on line N, as key=value",
       [](const Words& a, std::ostream& out) {
         Data::Entry entry = Data::QueryByLineNumber(a[0], std::stol(a[1]));
         PrintValue(out, entry.key + "=" + entry.value);
       }},
      {"count",
       {{"DB"}},
       "the number of lines of DB",
       [](const Words& a, std::ostream& out) { PrintValue(out, std::to_string(Data::CountLines(a[0]))); }},
      {"list",
       {{"DB"}},
       "the entries of DB as the explorer lists them, sorted",
       [](const Words& a, std::ostream& out) {
         std::vector<std::string> items;
         Data::ListDataStorage(a[0], [&](const std::string& item) { items.push_back(item); });
         std::stable_sort(items.begin(), items.end(), platform::CaseInsensitiveOrder());
         for (const std::string& item : items) PrintValue(out, item);
       }},
      {"find",
       {{"DB"}, {"TEXT"}},
       "the key of the last entry whose value holds TEXT",
       [](const Words& a, std::ostream& out) { PrintValue(out, Data::FindEntry(a[0], a[1])); }},
      {"check",
       {{"DB", false, true}},
       "reads each DB without changing it and reports findings and notes by line; with --fix-line-ends, "
       "rewrites its LF-only line ends as CR LF and says how many",
       CheckDatabanks,
       {"--fix-line-ends"}},
      {"next-serial",
       {{"DB"}, {"PREFIX"}},
       "the next free serial number",
       [](const Words& a, std::ostream& out) {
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
         PrintValue(out, File::TrimLineBreaks(text));
       }},
      {"cfp-read",
       {{"PATH"}},
       "the top entry of a command-flow queue, exactly as read",
       [](const Words& a, std::ostream& out) {
         std::string path = a[0];
         std::string text = File::ReadTopEntry(path);
         out.write(text.data(), static_cast<std::streamsize>(text.size()));
       }},
      {"cfp-write",
       {{"PATH"}, {"TEXT"}},
       "appends an entry with TEXT to the queue",
       [](const Words& a, std::ostream&) {
         std::string path = a[0];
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
         std::string text = File::TakeTopEntry(path);
         out.write(text.data(), static_cast<std::streamsize>(text.size()));
       }},
      {"prefix-source",
       {{"SOURCE"}, {"TEXT"}},
       "TEXT with its source line in front",
       [](const Words& a, std::ostream& out) {
         std::string source = a[0];
         PrintValue(out, File::PrefixSource(source, a[1]));
       }},
      {"split-source",
       {{"TEXT"}},
       "the source of TEXT, a line end, then the rest",
       [](const Words& a, std::ostream& out) {
         File::SourceSetting setting = File::SplitSource(a[0]);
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
         PrintValue(out, STATUS::RetrieveAdditionalInformation(a[0], a[1]));
       }},
      {"is-running",
       {{"APP"}},
       "True or False",
       [](const Words& a, std::ostream& out) {
         PrintValue(out, STATUS::IsRunning(a[0]) ? "True" : "False");
       }},
      {"is-installed",
       {{"APP"}},
       "True or False",
       [](const Words& a, std::ostream& out) {
         PrintValue(out, STATUS::IsInstalled(a[0]) ? "True" : "False");
       }},
      {"run",
       {{"APP"}, {"STYLE", true}},
       "starts APP from its path entry",
       [](const Words& a, std::ostream&) { STATUS::RunApplication(a[0], std::stoi(a[1])); }},
      {"ensure-running",
       {{"APP"}, {"STYLE", true}},
       "starts APP unless it runs, and waits until it registers",
       [](const Words& a, std::ostream&) { STATUS::EnsureRunning(a[0], std::stoi(a[1])); }},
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

const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = MakeCommands();
  return commands;
}

const Command* FindCommand(const std::string& name) {
  for (const Command& command : AllCommands())
    if (command.name == name) return &command;
  return nullptr;
}

void PrintValue(std::ostream& out, const std::string& value) {
  out.write(value.data(), static_cast<std::streamsize>(value.size()));
  out.put('\n');
}

}  // namespace cli
