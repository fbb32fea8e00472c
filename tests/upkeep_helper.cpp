// Acts as the family's upkeep program in tests: started through
// RunApplication, it follows the script in NUVIK_UPKEEP_SCRIPT, steps
// separated by ";":
//   wait SECONDS   pause
//   register       register as "Upkeep"
//   unregister     register as no longer running
//   shrink BYTES   rewrite the STATUS databank without its "Junk" entries
//                  beyond BYTES (every other line is kept)
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "databank/Data.h"
#include "platform/Paths.h"
#include "status/Status.h"
#include "status/private/StatusState.h"

namespace {

void Shrink(const std::string& databank, size_t limit) {
  std::string host = platform::ToHost(databank);
  std::ifstream in(host, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::string kept, junk;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    end = end == std::string::npos ? text.size() : end + 2;
    std::string line = text.substr(start, end - start);
    (line.rfind("Junk", 0) == 0 ? junk : kept) += line;
    start = end;
  }
  std::istringstream junk_lines(junk);
  std::string line;
  while (std::getline(junk_lines, line) && kept.size() + line.size() + 1 <= limit) kept += line + "\n";
  std::ofstream(host + ".new", std::ios::binary) << kept;
  std::filesystem::rename(host + ".new", host);
}

}  // namespace

int main() {
  const char* script = std::getenv("NUVIK_UPKEEP_SCRIPT");
  if (script == nullptr) return 2;
  // The upkeep program finds the STATUS databank itself; it does not run the
  // upkeep check of a client.
  STATUS::State().StatusDatabank = Data::Query("C:\\FileLoc", "STATUS");
  std::istringstream steps(script);
  std::string step;
  while (std::getline(steps, step, ';')) {
    std::istringstream words(step);
    std::string action;
    double number = 0;
    words >> action >> number;
    if (action == "wait") std::this_thread::sleep_for(std::chrono::duration<double>(number));
    if (action == "register") STATUS::RegisterApplication("Upkeep");
    if (action == "unregister") STATUS::UnregisterApplication("Upkeep");
    if (action == "shrink") Shrink(STATUS::State().StatusDatabank, static_cast<size_t>(number));
  }
  return 0;
}
