/*
 * Breaks a text into lines by measuring each character's advance in the given font, escapes them
 * as HTML and joins them with <br>, so the tool tip's own wrapping leaves them alone.
 */
#include "explorer/ToolTip.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace explorer {

namespace {

// Narrow enough that the tool tip's own word wrap (at some eighty average
// characters) never breaks the lines again.
constexpr int kAverageCharactersAtMost = 70;

// Non-breaking spaces keep runs of blanks as they are and stop a further break inside a line.
QString Html(const QString& line) { return line.toHtmlEscaped().replace(' ', "&nbsp;"); }

}  // namespace

QString WrappedToolTip(const QString& text, const QFont& font, const QRect& screen) {
  QFontMetrics metrics(font);
  int width = std::min(screen.width() * 2 / 3, metrics.averageCharWidth() * kAverageCharactersAtMost);
  int lines_at_most = std::max(1, screen.height() * 2 / 3 / metrics.lineSpacing());
  QStringList lines;
  qsizetype start = 0;
  while (start < text.size() && lines.size() < lines_at_most) {
    qsizetype end = start;
    int used = 0;
    // The test end == start takes at least one character even when it is wider than the limit, so
    // each pass moves forward.
    while (end < text.size() && (end == start || used + metrics.horizontalAdvance(text[end]) <= width))
      used += metrics.horizontalAdvance(text[end++]);
    if (end < text.size()) {
      qsizetype blank = std::max(text.lastIndexOf(' ', end - 1), text.lastIndexOf('\\', end - 1));
      // The break moves to just after a blank or backslash only if that lies in the second half of
      // the line: with 40 characters fitted, one at 25 moves the end to 26, while one at 10 leaves
      // the hard cut.
      if (blank >= start + (end - start) / 2) end = blank + 1;
    }
    lines << Html(text.mid(start, end - start));
    start = end;
  }
  // Text left over after the last allowed line is marked by an ellipsis.
  if (start < text.size()) lines.back() += "…";
  return "<qt>" + lines.join("<br>") + "</qt>";
}

}  // namespace explorer
