#include "platform/WinPath.h"

#include <string_view>

#include "platform/WideText.h"

namespace platform {

// The u16string results are copied unit by unit into wstring, which keeps every value only because
// both types are 16 bits.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

std::wstring WidePath(const std::string& host_path) {
  std::u16string wide = WideFromBytes(host_path);
  for (char16_t& character : wide)
    if (character == u'/') character = u'\\';
  // "C:" alone names the drive's current folder: the root is meant.
  if (wide.size() == 2 && wide[1] == u':') wide.push_back(u'\\');
  return std::wstring(wide.begin(), wide.end());
}

std::string HostPathOf(const std::wstring& wide) {
  std::wstring_view path = wide;
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    // \\?\UNC\server\share becomes \\server\share: substr(7) keeps "\server\share" and one more
    // backslash is prepended.
    std::wstring unc = L"\\" + std::wstring(path.substr(7));
    return HostPathOf(unc);
  }
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  std::string bytes = BytesFromWide(std::u16string(path.begin(), path.end()));
  for (char& byte : bytes)
    if (byte == '\\') byte = '/';
  // "C:/" becomes "C:", undoing the root backslash WidePath adds.
  if (bytes.size() == 3 && bytes[1] == ':' && bytes[2] == '/') bytes.pop_back();
  return bytes;
}

std::string NarrowName(const wchar_t* name) {
  std::wstring_view view = name;
  return BytesFromWide(std::u16string(view.begin(), view.end()));
}

}  // namespace platform
