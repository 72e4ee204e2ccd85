/*
 * Converts outlines to SVG path data and keeps the notch's outline current for QML. A changed
 * input property emits inputChanged, which runs update(); that rebuilds the string and emits
 * svgChanged only if the text differs, so bindings are not woken for nothing.
 */
#include "Notch/NotchPath.h"

#include "Notch/NotchOutline.h"

namespace nolta {

QString svgPathData(const ClosedPath& outline)
{
    QString data;
    auto add = [&data](QLatin1Char command, std::initializer_list<Point> points) {
        data += command;
        for (const Point& p : points) {
            // QString::number() ignores the locale, so the decimal separator stays the point that
            // SVG needs.
            data += QLatin1Char(' ') + QString::number(p.x, 'g', 12) + QLatin1Char(' ') + QString::number(p.y, 'g', 12);
        }
        data += QLatin1Char(' ');
    };
    add(QLatin1Char('M'), {outline.start});
    for (const auto& segment : outline.segments) {
        switch (segment.kind) {
        case PathSegment::Line:
            add(QLatin1Char('L'), {segment.to});
            break;
        case PathSegment::Quad:
            add(QLatin1Char('Q'), {segment.control1, segment.to});
            break;
        case PathSegment::Cubic:
            add(QLatin1Char('C'), {segment.control1, segment.control2, segment.to});
            break;
        }
    }
    data += QLatin1Char('Z');
    return data;
}

NotchOutlinePath::NotchOutlinePath(QObject* parent) : QObject(parent)
{
    connect(this, &NotchOutlinePath::inputChanged, this, &NotchOutlinePath::update);
    update();
}

void NotchOutlinePath::update()
{
    QString svg;
    // Without an area the string is empty, rather than the data of a degenerate outline.
    if (width_ > 0 && height_ > 0) {
        svg = svgPathData(NotchOutline::in({0, 0, width_, height_}, topRadius_, bottomRadius_).path());
    }
    if (svg != svg_) {
        svg_ = std::move(svg);
        emit svgChanged();
    }
}

}  // namespace nolta
