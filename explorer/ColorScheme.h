#pragma once

#include <functional>
#include <optional>

class QApplication;
class QDBusConnection;
class QPalette;

// The explorer's colours follow the desktop's dark or light setting.
namespace explorer {

enum class ColorScheme { kLight, kDark };

// Where the desktop's setting is read. The default asks the desktop portal
// over D-Bus (org.freedesktop.appearance color-scheme: 1 prefers dark,
// 2 light, 0 no preference); without an answer, GTK_THEME ending in ":dark"
// means dark; else light.
using ColorSchemeSource = std::function<ColorScheme()>;
void SetColorSchemeSource(ColorSchemeSource source);  // an empty one restores the default
ColorScheme DesktopColorScheme();

// The portal's answer on `bus` alone: none when it cannot be asked or has
// no preference. And the rule for GTK_THEME.
std::optional<ColorScheme> PortalColorScheme(const QDBusConnection& bus);
ColorScheme GtkThemeColorScheme();

// The dark palette of the Fusion style.
QPalette DarkPalette();

// Gives the application the colours of the desktop's setting: the Fusion
// style with DarkPalette when dark; when light, the style and colours it had
// before it was made dark (nothing changes when it never was).
void ApplyColorScheme(QApplication& application);

}  // namespace explorer
