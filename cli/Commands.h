#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// One command of nuvik: its words on the command line, thin over one library
// operation. Arguments marked as numbers are checked by the parser before the
// operation runs.
struct Command {
  struct Argument {
    std::string name;
    bool number = false;
  };
  std::string name;
  std::vector<Argument> arguments;
  std::string summary;
  std::function<void(const std::vector<std::string>&, std::ostream&)> run;
};

const std::vector<Command>& AllCommands();
const Command* FindCommand(const std::string& name);

// Prints `value` followed by one LF.
void PrintValue(std::ostream& out, const std::string& value);

}  // namespace cli
