#include "Shelf/MiddleTruncation.h"

#include <QTextLayout>
#include <QTextOption>

namespace nolta {

namespace {

bool fits(const QString& text, const QFont& font, double width, int lines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++count > lines) {
            break;
        }
    }
    layout.endLayout();
    return count <= lines;
}

// Cuts between characters, never inside a surrogate pair or before a combining mark.
QString candidate(const QString& text, qsizetype kept)
{
    qsizetype head = (kept + 1) / 2;
    qsizetype tail = kept / 2;
    auto boundary = [&text](qsizetype at) {
        while (at > 0 && at < text.size() && (text[at].isLowSurrogate() || text[at].isMark())) {
            --at;
        }
        return at;
    };
    head = boundary(head);
    qsizetype tailStart = boundary(text.size() - tail);
    if (tailStart < head) {
        tailStart = head;
    }
    return text.left(head) + QChar(0x2026) + text.mid(tailStart);
}

}  // namespace

QString middleTruncated(const QString& text, const QFont& font, double width, int lines)
{
    // A line break in a name would take a line of its own; shown as a space, as file managers do.
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (fits(flat, font, width, lines)) {
        return flat;
    }
    qsizetype low = 0;
    qsizetype high = flat.size() - 1;
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(candidate(flat, mid), font, width, lines)) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return candidate(flat, low);
}

}  // namespace nolta
