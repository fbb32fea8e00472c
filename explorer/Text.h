#pragma once

#include <QString>
#include <string>
#include <string_view>

// Texts between the library (bytes of the system code page) and Qt: shown as
// UTF-8 where they are valid UTF-8, else as Windows-1252.
namespace explorer {

QString ToQt(std::string_view text);
// A text as a menu item shows it: an "&" stays an "&", no shortcut mark.
QString MenuText(const std::string& text);

}  // namespace explorer
