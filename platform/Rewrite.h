#pragma once

#include <functional>
#include <string>

// The safe ways of changing a shared file. A whole file is replaced in one
// step: the new content is written to a hidden file beside it, synced, given
// the old file's mode and owner, and renamed over it, and then the folder is
// synced; readers and a crash see the old content or the new, never a part,
// and the file never goes missing. Appends are synced and cut back when they
// fail. A path that is a symbolic link keeps its link: the file it points to
// is changed.
namespace platform {

struct RewriteSerials {
  int rewritten = 0;  // the new file written for the path
  int swap = 0;       // the old content read
  // Why the claimed swap name could not be removed once the new content was
  // in place ("" when it was): the write has succeeded all the same.
  std::string leftover;
};

enum class OpenOrder { kNewFileFirst, kSwapFirst };

// Refuses a file the user may not write, as the host does ("permission
// denied"), before anything is changed.
void CheckWritable(const std::string& path);

// Gives the existing file at `path` the second name `swap`, which other
// programs take as the sign that a rewrite is under way: a hard link, or an
// exclusive copy (never more open to others than the file) where the swap
// folder cannot hold a link, and in a shared folder (sticky, as /tmp) where
// the file is another user's, since that user's link could not be removed
// again. The claim never replaces nor follows anything at `swap`: it
// returns false when the name is taken.
bool MakeSwapName(const std::string& path, const std::string& swap);

// What stands at a swap path, looked at without following a link.
enum class SwapFound {
  kNothing,
  kSwapFile,       // a regular file: the old content of an interrupted rewrite, or one under way
  kTheFileItself,  // a second name of the file at `path`: it holds nothing the file does not
};
// Looks at the swap path `swap` of the file at `path` (Windows paths).
// Anything else at a swap path (a symbolic link, a folder, a FIFO, a file
// whose owner is neither this user, the file's owner, the owner of its
// folder nor root, and that is not of the group of a file its group may
// write) is no swap file of this system, is never followed, moved nor
// written, and raises an error that names it.
SwapFound LookAtSwap(const std::string& swap, const std::string& path);

// Whether nothing at all stands at the Windows path `path`: a link to
// nowhere, a folder or a FIFO take the name as a file does.
bool NameIsFree(const std::string& path);

// Whether this user may remove or rename the name at the Windows path
// `path`: not in a shared folder (sticky, as /tmp) where neither the name nor
// the folder is this user's (root may).
bool MayRemoveName(const std::string& path);

// Whether the name at the Windows path `path` has stood unchanged for more
// than `seconds`, by its change time, or is a swap name that a rewrite of
// this program left behind (RewriteSerials::leftover): no rewrite is under
// way behind it either way.
bool StoodLongerThan(const std::string& path, double seconds);

// Replaces the file at `path` by the lines of its present content that `keep`
// accepts (each followed by CR LF), then `tail`, then what another program
// appended to the old file while this ran (taken along up to the moment of
// the rename, so that no appended line is lost); the claimed `swap` is
// deleted at the end, also when the rewrite fails. `order` says which of the two files is opened first, which
// decides their serials.
RewriteSerials RewriteFile(const std::string& path, const std::string& swap,
                           const std::function<bool(std::string_view)>& keep, const std::string& tail,
                           OpenOrder order = OpenOrder::kNewFileFirst);

// Replaces (or creates) the file at `path` with `content` in one step; a
// claimed `swap` ("" for none) is deleted at the end, as by RewriteFile.
// Returns the file serial of the new file and, as RewriteFile, why the swap
// name could not be removed.
RewriteSerials ReplaceContent(const std::string& path, const std::string& content,
                              const std::string& swap = "");

// ReplaceContent for a file named by its host path (one the user picked in a
// file dialog), taken as it is: no drive mapping, no search for a name in
// another letter case. Nothing found at the new file's name is followed.
void ReplaceHostFile(const std::string& host_path, const std::string& content);

// Appends `text` to the file at `path`, created when absent, and syncs it. A
// last line that lacks its line end is ended first, so the text never joins
// it. When any step fails the file is cut back to its old length (a file the
// call created is removed). Returns the file serial of the file appended to.
int AppendText(const std::string& path, const std::string& text);

}  // namespace platform
