#pragma once

#include <string>

// Command-flow interface files: text files that serve as queues of entries.
// A writer appends an entry (a header line and the text's lines); a reader
// takes the top entry and then deletes it. Paths are resolved by the module's
// rules and written back into the caller's variable.
namespace File {

// A name without ":" is taken relative to the program directory; a path that
// begins with "\" gets the module's tempdir in front. The last answer is
// remembered. The first resolution starts the module (InitInterfaceFiles).
std::string ResolveFilePath(const std::string& name);

// Chooses the module's tempdir ("Temporary path" of C:\FileLoc, else NUVIK,
// TEMP, TMP, else the program directory, written back when missing).
void InitInterfaceFiles();

// The lines before the file's second separator line ("---"), each with CR LF.
std::string ReadTopEntry(std::string& path);
// Appends a header line and `text`.
void WriteEntry(std::string& path, const std::string& text);
// Removes the top entry: the file keeps everything from its second separator on.
void DeleteTopEntry(std::string& path);
// Reads the top entry and removes it under one lock, so that of several
// consumers each entry reaches exactly one; "" for an empty queue.
std::string TakeTopEntry(std::string& path);
// A free swap file name: tempdir\CFP.<name>.<counter>.<random>.TMP (hexadecimal).
std::string AllocateInterfaceSwap(const std::string& path);

// The source line "SET SOURCE = " + id + CR LF at the head of a command text.
struct SourceSetting {
  std::string SourceId;
  std::string Body;
};

// Puts the source line in front of `text` ("" for a blank text). A blank
// source or "0.0.0.0" becomes the local ID of the STATUS databank, also in
// the caller's variable.
std::string PrefixSource(std::string& source, const std::string& text);
// Takes a text apart into its source and the rest; without a source line the
// source is the local ID. A malformed source line is an invalid argument.
SourceSetting SplitSource(const std::string& text);

// Removes one leading and one trailing CR LF (the caller's text is changed so)
// and returns that text without outer blanks.
std::string TrimLineBreaks(std::string& text);

}  // namespace File
