#pragma once

#include <functional>
#include <string>

namespace Data {

struct RewriteSerials {
  int databank = 0;  // the new databank file
  int swap = 0;      // the swap file read
};

// Rewrites the databank at `path` through the free swap path `swap`: the file
// is moved there, a fresh databank is written from the swap file's lines that
// `keep` accepts (each followed by CR LF), then `tail`, and the swap file is
// deleted. A rewrite never leaves a databank half written: when any step after
// the move fails, the old content is put back at `path` and the swap file is
// gone before the error goes on to the caller.
RewriteSerials RewriteThroughSwap(const std::string& path, const std::string& swap,
                                  const std::function<bool(const std::string&)>& keep,
                                  const std::string& tail);

// Appends `line` and CR LF to the databank at `path`, creating it when absent.
// A last line that lacks its line end is ended first, so the new line is never
// joined to it.
// Returns the file serial of the file appended to.
int AppendDatabankLine(const std::string& path, const std::string& line);

}  // namespace Data
