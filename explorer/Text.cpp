/*
 * Converts byte strings to QString: strict UTF-8 first, then Windows-1252 when the text is not
 * valid UTF-8, and Latin-1 if that codec is unavailable.
 */
#include "explorer/Text.h"

#include <QStringDecoder>

namespace explorer {

QString ToQt(std::string_view text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!utf8.hasError()) return decoded;
  QStringDecoder windows1252("windows-1252");
  if (windows1252.isValid())
    return windows1252(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Doubling each "&" stops Qt reading it as a shortcut mark.
QString MenuText(const std::string& text) { return ToQt(text).replace('&', "&&"); }

}  // namespace explorer
