#include "cli/Commands.h"

#include "databank/Data.h"
#include "logs/Logs.h"

namespace cli {

namespace {

using Words = std::vector<std::string>;

std::vector<Command> MakeCommands() {
  return {
      {"resolve", {{"NAME"}}, "the path of a databank name",
       [](const Words& a, std::ostream& out) { PrintValue(out, Data::ResolveDatabank(a[0])); }},
      {"query", {{"DB"}, {"KEY"}}, "the value of KEY in DB",
       [](const Words& a, std::ostream& out) { PrintValue(out, Data::Query(a[0], a[1])); }},
      {"set", {{"DB"}, {"KEY"}, {"VALUE"}}, "sets KEY in DB; prints the value as written",
       [](const Words& a, std::ostream& out) {
         std::string value = a[2];
         Data::Set(a[0], a[1], value);
         PrintValue(out, value);
       }},
      {"remove", {{"DB"}, {"KEY"}}, "removes KEY from DB",
       [](const Words& a, std::ostream&) { Data::RemoveEntry(a[0], a[1]); }},
      {"next-numbered-file", {{"FOLDER"}}, "the first free numbered file name in FOLDER",
       [](const Words& a, std::ostream& out) {
         std::string folder = a[0];
         PrintValue(out, Data::NextNumberedFileName(folder));
       }},
      {"write-log", {{"LOG"}, {"MESSAGE"}}, "appends MESSAGE to the log LOG",
       [](const Words& a, std::ostream&) { Logs::WriteLog(a[0], a[1]); }},
      {"clear-caches", {}, "empties every cache of the store",
       [](const Words&, std::ostream&) { Data::ClearCaches(); }},
      {"forget", {{"NAME"}}, "drops the cached rows of a key or databank",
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
