#pragma once

#include <QFont>
#include <QString>

namespace nolta {

// `text` as it fits in at most `lines` lines of `width` in `font`, wrapped at word boundaries or anywhere:
// the whole text when it fits, else its start and end around an ellipsis, as much of both as fits.
QString middleTruncated(const QString& text, const QFont& font, double width, int lines);

}  // namespace nolta
