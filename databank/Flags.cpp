#include "databank/State.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace Data {

void AddTdsRecord(const std::string& databank) {
  std::string path = ResolveDatabank(databank);
  if (!platform::FileExists(path)) {
    platform::Moment now = platform::CurrentClock().Now();
    platform::TextFile file(path, platform::TextFile::Mode::kCreate);
    file.Write("INTERNAL FLAG = EXISTS!\r\nTDS = " + platform::TimeText(now) + " " + platform::DateText(now) +
               "\r\n");
    file.Close();
    return;
  }
  if (Query(databank, "TDS").empty()) {
    std::string modified = platform::ModifiedText(path);
    Set(databank, "TDS", modified);
  }
  if (Query(databank, "INTERNAL FLAG") != "EXISTS!") {
    std::string flag = "EXISTS!";
    Set(databank, "INTERNAL FLAG", flag);
  }
}

void DeleteDatabank(const std::string& databank) {
  std::string path = ResolveDatabank(databank);
  if (!platform::FileExists(path)) return;
  if (platform::Upper(platform::Trim(Query(databank, "Unreal delete"))) == "YES") {
    std::string flag = "DELETED!";
    Set(databank, "INTERNAL FLAG", flag);
  } else {
    platform::DeleteFile(path);
  }
}

}  // namespace Data
