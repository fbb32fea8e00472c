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
};

enum class OpenOrder { kNewFileFirst, kSwapFirst };

// Refuses a file the user may not write, as the host does ("permission
// denied"), before anything is changed.
void CheckWritable(const std::string& path);

// Gives the existing file at `path` the second name `swap`, which other
// programs take as the sign that a rewrite is under way: a hard link, or an
// exclusive copy (never more open to others than the file) where the swap
// folder cannot hold a link. The claim never replaces nor follows anything
// at `swap`: it returns false when the name is taken.
bool ClaimSwap(const std::string& path, const std::string& swap);

// Replaces the file at `path` by the lines of its present content that `keep`
// accepts (each followed by CR LF), then `tail`; the claimed `swap` is
// deleted at the end, also when the rewrite fails. Lines that another program
// appends to the old file while this runs are taken along up to the moment
// of the rename. `order` says which of the two files is opened first, which
// decides their serials.
RewriteSerials RewriteFile(const std::string& path, const std::string& swap,
                           const std::function<bool(const std::string&)>& keep, const std::string& tail,
                           OpenOrder order = OpenOrder::kNewFileFirst);

// Replaces (or creates) the file at `path` with `content` in one step; a
// claimed `swap` ("" for none) is deleted at the end, as by RewriteFile.
// Returns the file serial of the new file.
int ReplaceContent(const std::string& path, const std::string& content, const std::string& swap = "");

// Appends `text` to the file at `path`, created when absent, and syncs it. A
// last line that lacks its line end is ended first, so the text never joins
// it. When any step fails the file is cut back to its old length (a file the
// call created is removed). Returns the file serial of the file appended to.
int AppendText(const std::string& path, const std::string& text);

}  // namespace platform
