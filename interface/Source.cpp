/*
 * Attaches a "SET SOURCE" line to text and splits such a line off again, each keeping its last
 * result in the module state.
 */
#include "interface/File.h"
#include "interface/private/FileState.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "status/Status.h"

namespace File {

std::string PrefixSource(std::string& source, const std::string& text) {
  if (platform::Trim(text).empty()) return "";
  std::string trimmed = platform::Trim(source);
  if (trimmed.empty() || trimmed == "0.0.0.0") source = STATUS::RetrieveLocalID();
  State().LastSourcedText = "SET SOURCE = " + source + "\r\n" + text;
  return State().LastSourcedText;
}

SourceSetting SplitSource(const std::string& text) {
  SourceSetting setting;
  if (platform::Upper(text.substr(0, 10)) == "SET SOURCE") {
    size_t equals = text.find('=');
    size_t line_break = text.find("\r\n");
    long e = equals == std::string::npos ? 0 : static_cast<long>(equals) + 1;
    long b = line_break == std::string::npos ? 0 : static_cast<long>(line_break) + 1;
    // For "SET SOURCE = A\r\nbody": e is 12, b is 15 (the "\n"), so length is 2, giving " A",
    // trimmed to "A"; the body starts at 16.
    long length = b - e - 1;
    // Negative when there is no line break (b is 0) or the "=" stands after it.
    if (length < 0)
      throw platform::Error(
          "SplitSource", "",
          "invalid argument: the source line has no line break, or its \"=\" stands after it");
    setting.SourceId = platform::Trim(text.substr(static_cast<size_t>(e), static_cast<size_t>(length)));
    std::string body = platform::Trim(text.substr(static_cast<size_t>(b) + 1));
    if (platform::StartsWith(body, "\r\n")) body.erase(0, 2);
    if (platform::EndsWith(body, "\r\n")) body.erase(body.size() - 2);
    setting.Body = body;
  } else {
    setting.SourceId = STATUS::RetrieveLocalID();
    setting.Body = text;
  }
  State().LastSplit = setting;
  return setting;
}

}  // namespace File
