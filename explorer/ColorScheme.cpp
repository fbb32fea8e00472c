/*
 * Picks the application's colours from the desktop's dark or light setting. DesktopColorScheme
 * asks a replaceable source first; by default it asks the desktop portal over the session bus,
 * then falls back to GTK_THEME. ApplyColorScheme turns that answer into a style and palette, and
 * keeps the earlier light look in a function-local static so it can be given back. Calling it
 * again after the setting changes switches both ways.
 */
#include "explorer/ColorScheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace explorer {

namespace {

// A function-local static holds the source, empty until SetColorSchemeSource fills it, so
// DesktopColorScheme can test it before each use.
ColorSchemeSource& Source() {
  static ColorSchemeSource source;
  return source;
}

// The portal answers within this time or not at all (no session bus, no
// portal running): the start of the explorer never waits longer.
constexpr int kPortalTimeoutMs = 500;

}  // namespace

void SetColorSchemeSource(ColorSchemeSource source) { Source() = std::move(source); }

std::optional<ColorScheme> PortalColorScheme(const QDBusConnection& bus) {
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage read =
      QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                     "org.freedesktop.portal.Settings", "Read");
  read << QString("org.freedesktop.appearance") << QString("color-scheme");
  // A timeout or a missing portal gives an error reply rather than a ReplyMessage, and the check
  // below turns that into no answer.
  QDBusMessage reply = bus.call(read, QDBus::Block, kPortalTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  // The value comes as a variant, which some portals wrap in a second one.
  QVariant value = reply.arguments().first();
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  // A reply that is not a number, such as a string, gives no answer instead of light.
  bool number = false;
  uint scheme = value.toUInt(&number);
  if (!number) return std::nullopt;
  if (scheme == 1) return ColorScheme::kDark;
  if (scheme == 2) return ColorScheme::kLight;
  return std::nullopt;  // no preference: the fallback decides
}

ColorScheme GtkThemeColorScheme() {
  return qEnvironmentVariable("GTK_THEME").endsWith(":dark") ? ColorScheme::kDark : ColorScheme::kLight;
}

ColorScheme DesktopColorScheme() {
  if (Source()) return Source()();
  // value_or evaluates GtkThemeColorScheme even when the portal answers; this only reads the
  // environment.
  return PortalColorScheme(QDBusConnection::sessionBus()).value_or(GtkThemeColorScheme());
}

QPalette DarkPalette() {
  const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
  const QColor highlight(42, 130, 218);
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabled);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::red);
  palette.setColor(QPalette::Link, highlight);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, Qt::black);
  palette.setColor(QPalette::Light, window.lighter(150));
  palette.setColor(QPalette::Midlight, window.lighter(125));
  palette.setColor(QPalette::Mid, window.darker(125));
  palette.setColor(QPalette::Dark, window.darker(150));
  palette.setColor(QPalette::Shadow, Qt::black);
  // Greys out the disabled text roles, which the loop above left at the same colour as enabled
  // ones.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabled);
  palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled);
  return palette;
}

void ApplyColorScheme(QApplication& application) {
  // The colours the application had before it turned dark: a light setting
  // gives them back, and leaves a platform theme's own colours alone.
  struct Light {
    QString style;
    QPalette palette;
  };
  // The light look is saved only on the first switch to dark. A second dark call then leaves the
  // saved look alone rather than storing the dark palette as light.
  static std::optional<Light> light;
  bool dark = DesktopColorScheme() == ColorScheme::kDark;
  if (dark && !light) {
    light = Light{application.style()->name(), application.palette()};
    application.setStyle(QStyleFactory::create("Fusion"));
    application.setPalette(DarkPalette());
  } else if (!dark && light) {
    // Recreates the saved style by name, puts back the saved palette and clears the saved look, so
    // a later dark setting saves afresh.
    application.setStyle(QStyleFactory::create(light->style));
    application.setPalette(light->palette);
    light.reset();
  }
}

}  // namespace explorer
