#pragma once

#include <functional>
#include <string>

namespace platform {

struct RewriteSerials {
  int rewritten = 0;  // the new file written at the path
  int swap = 0;       // the swap file read
};

enum class OpenOrder { kNewFileFirst, kSwapFirst };

// Rewrites the file at `path` through the free swap path `swap`: the file is
// moved there, a fresh file is written at `path` from the swap file's lines
// that `keep` accepts (each followed by CR LF), then `tail`, and the swap file
// is deleted. `order` says which of the two files is opened first, which
// decides their serials. A rewrite never leaves a file half written: when any
// step after the move fails, the old content is put back at `path` and the
// swap file is gone before the error goes on to the caller.
RewriteSerials RewriteThroughSwap(const std::string& path, const std::string& swap,
                                  const std::function<bool(const std::string&)>& keep,
                                  const std::string& tail, OpenOrder order = OpenOrder::kNewFileFirst);

// Appends `text` to the file at `path`, created when absent. A last line that
// lacks its line end is ended first, so the text never joins it. Returns the
// file serial of the file appended to.
int AppendText(const std::string& path, const std::string& text);

}  // namespace platform
