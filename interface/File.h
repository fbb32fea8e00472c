#pragma once

#include <string>

// Command-flow interface files: text files that serve as queues of entries.
// A writer appends an entry (a header line and the text's lines); a reader
// takes the top entry and then deletes it. Paths are resolved by the module's
// rules and written back into the caller's variable.
//
// Errors are those of the databank store (databank/Data.h): a failed host call
// raises platform::Error with the Windows path, its host path and the host's
// error number; a queue's writers (WriteEntry, DeleteTopEntry, TakeTopEntry)
// take the queue's writers' lock and raise after 60 seconds while another
// program holds it ("lock: queue is locked by another program", EAGAIN); a
// write that raises leaves the old content. The first resolution starts the
// module, which reads and may write C:\FileLoc through the store, and can raise
// for it. PrefixSource and SplitSource may ask the STATUS client for the local
// ID, which starts that client on first use and queries the STATUS databank (a
// read that may write: databank/Data.h).
//
// Threads and reentrancy: as for the whole library, databank/Data.h. The module
// keeps its state (temporary directory, last resolution, random generator of
// swap names) in one unguarded struct.
namespace File {

// A name without ":" is taken in the program directory; a name that holds ":"
// and begins with "\" gets the module's tempdir in front; any other is taken as
// it is. The last answer is remembered. The first resolution starts the module
// (InitInterfaceFiles).
std::string ResolveFilePath(const std::string& name);

// Chooses the module's tempdir ("Temporary path" of C:\FileLoc, else NUVIK,
// TEMP, TMP, else the program directory, written back when missing).
void InitInterfaceFiles();

// The lines before the file's second separator line ("---"), each with CR LF,
// the separator lines left out. "" for a blank path (left as it is), an empty
// file, and a top entry without lines. Raises for a missing file ("length: file
// not found").
std::string ReadTopEntry(std::string& path);
// Appends a header line and `text`, creating the file (not its folder) where it
// is missing. Does nothing for a blank text or path. Refuses (raises, writing
// nothing) a text with a line that begins with "---": every reader would take
// it for the header of another entry.
void WriteEntry(std::string& path, const std::string& text);
// Removes the top entry: the file keeps everything from its second separator on
// (nothing when it has none). Does nothing for an empty file; raises for a
// missing one.
void DeleteTopEntry(std::string& path);
// Reads the top entry and removes it under one lock, so that of several
// consumers each entry reaches exactly one; "" for a blank path and an empty
// queue. Raises for a missing file.
std::string TakeTopEntry(std::string& path);
// A free swap file name: tempdir\CFP.<name>.<counter>.<random>.TMP (hexadecimal).
std::string AllocateInterfaceSwap(const std::string& path);

// The source line "SET SOURCE = " + id + CR LF at the head of a command text.
struct SourceSetting {
  std::string SourceId;
  std::string Body;
};

// Puts the source line in front of `text` ("" for a blank text). A blank source
// or "0.0.0.0" becomes the local ID of the STATUS databank ("" when it has
// none), also in the caller's variable.
std::string PrefixSource(std::string& source, const std::string& text);
// Takes a text apart into its source and the rest; without a source line the
// source is the local ID. A malformed source line (no CR LF after it, or its
// "=" after the CR LF) raises platform::Error, an invalid argument with error
// number 0.
SourceSetting SplitSource(const std::string& text);

// Removes one leading and one trailing CR LF (the caller's text is changed so)
// and returns that text without outer blanks.
std::string TrimLineBreaks(std::string& text);

}  // namespace File
