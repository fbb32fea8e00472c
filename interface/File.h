#pragma once

#include <string>

// Command-flow interface files: text files that serve as queues of entries.
// A writer appends an entry (a header line and the text's lines); a reader
// takes the top entry and then deletes it. Paths are resolved by the module's
// rules and written back into the caller's variable.
namespace File {

// Chooses the module's tempdir ("Temporary path" of C:\FileLoc, else NUVIK,
// TEMP, TMP, else the program directory, written back when missing).
void InitInterfaceFiles();

// The lines before the file's second separator line ("---"), each with CR LF.
std::string ReadTopEntry(std::string& path);
// Appends a header line and `text`.
void WriteEntry(std::string& path, const std::string& text);
// Removes the top entry: the file keeps everything from its second separator on.
void DeleteTopEntry(std::string& path);
// A free swap file name: tempdir\CFP.<name>.<counter>.<random>.TMP (hexadecimal).
std::string AllocateInterfaceSwap(const std::string& path);

// Removes one leading and one trailing CR LF (the caller's text is changed so)
// and returns that text without outer blanks.
std::string TrimLineBreaks(std::string& text);

}  // namespace File
