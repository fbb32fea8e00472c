#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace explorer {

// `text` as a tool tip that fits `screen`: broken into lines (after a blank
// or a backslash where one is near, else anywhere) no wider than two thirds
// of the screen, and cut with "…" after as many lines as fill two thirds of
// its height. The tip is rich text, so markup in the text shows as written.
QString WrappedToolTip(const QString& text, const QFont& font, const QRect& screen);

}  // namespace explorer
