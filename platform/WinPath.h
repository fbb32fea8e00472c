#pragma once

#include <string>

// Host paths on Windows: the full Windows path with "/" between components
// ("C:/FileLoc/bank", "//server/share/bank"), so that the layer's folder
// and name rules are the same on both hosts. The wide-character API gets
// them with "\" and the system's bytes turned into characters by the rule of
// platform/WideText.h; names it gives back come the other way.
namespace platform {

std::wstring WidePath(const std::string& host_path);
// A path the API gave (with or without its "\\?\" prefix) as a host path.
std::string HostPathOf(const std::wstring& wide);
// One name the API gave, as bytes.
std::string NarrowName(const wchar_t* name);

}  // namespace platform
