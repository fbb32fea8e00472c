#pragma once

#include <string>

namespace platform {

// Appends `text` to the file at Windows path `path`, created when absent, as
// a log writer does line by line. The file is kept open between calls; every
// write first looks at the path, and a file that the path no longer names
// (rotated, deleted or replaced by another program) is left for the one it
// names now, so no line goes where the path does not point. The open file
// takes no file serial. When lines are gathered and written in pieces is the
// logs module's (Logs::Batch).
void AppendToLog(const std::string& path, const std::string& text);

}  // namespace platform
