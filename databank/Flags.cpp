#include "databank/private/State.h"
#include "databank/private/Writing.h"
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
    Set(databank, "TDS", platform::ModifiedText(path));
  }
  if (Query(databank, "INTERNAL FLAG") != "EXISTS!") {
    Set(databank, "INTERNAL FLAG", "EXISTS!");
  }
}

void DeleteDatabank(const std::string& databank) {
  std::string path = ResolveDatabank(databank);
  WriteLock lock(path);
  if (!platform::FileExists(path)) return;
  if (platform::Upper(platform::Trim(Query(databank, "Unreal delete"))) == "YES") {
    Set(databank, "INTERNAL FLAG", "DELETED!");
  } else {
    platform::DeleteFile(path);
    platform::SyncFolderOf(platform::ToHost(path));
  }
}

}  // namespace Data
