#include "databank/State.h"
#include "databank/Writing.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace Data {

void AddTdsRecord(const std::string& databank) {
  std::string path = ResolveDatabank(databank);
  WriteLock lock(path);
  RecoverMissingDatabank(databank, path);
  if (!platform::FileExists(path)) {
    platform::Moment now = platform::CurrentClock().Now();
    platform::ReplaceContent(path, "INTERNAL FLAG = EXISTS!\r\nTDS = " + platform::TimeText(now) + " " +
                                       platform::DateText(now) + "\r\n");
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
  WriteLock lock(path);
  if (!platform::FileExists(path)) return;
  if (platform::Upper(platform::Trim(Query(databank, "Unreal delete"))) == "YES") {
    std::string flag = "DELETED!";
    Set(databank, "INTERNAL FLAG", flag);
  } else {
    platform::DeleteFile(path);
    platform::SyncFolderOf(platform::ToHost(path));
  }
}

}  // namespace Data
