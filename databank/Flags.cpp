#include "databank/private/Batch.h"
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
  // The questions first (a Query that meets an empty value removes its line,
  // a write of its own), then both records in one replacement: a crash never
  // leaves one of the two.
  std::optional<std::string> modified;
  if (Query(databank, "TDS").empty()) modified = platform::ModifiedText(path);
  bool flag_wanted = Query(databank, "INTERNAL FLAG") != "EXISTS!";
  Batch batch(databank, path);
  if (modified) batch.Set("TDS", *modified);
  if (flag_wanted) batch.Set("INTERNAL FLAG", "EXISTS!");
  batch.Commit(lock);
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
