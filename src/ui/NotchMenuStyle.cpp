#include "ui/NotchMenuStyle.h"

#include "ui/SheetLook.h"

#include <QColor>
#include <QMenu>
#include <QPalette>
#include <QString>

namespace nolta {

namespace {

using namespace SheetLook;

// Lit rows and dividers keep this far from the menu's edge; the corners are concentric with a lit capsule.
constexpr double rowInset = 5;
constexpr double cornerRadius = rowHeight / 2 + rowInset;
constexpr double labelLeft = 26;  // room for the check mark before the label
constexpr double labelRight = 14;

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

// Black seen through the sheet's hairline: a shade lighter than the sheet, so the menu stands out over it.
QColor background()
{
    const int shade = qRound(255 * hairlineOpacity);
    return QColor(shade, shade, shade);
}

QString css(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

QString px(double points)
{
    return QString::number(points) + QStringLiteral("px");
}

// The check marks come from the underlying style, in the palette's colours.
QPalette palette()
{
    QPalette palette;
    const QColor label = white(labelOpacity);
    const QColor disabled = white(labelOpacity / 2);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setColor(role, background());
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
        palette.setColor(role, label);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    palette.setColor(QPalette::Highlight, white(litOpacity));
    return palette;
}

QString styleSheet()
{
    return QStringLiteral("QMenu { background-color: %1; border: %2 solid %3; border-radius: %4; padding: %5 0px;"
                          " font-size: %6; color: %7; }"
                          "QMenu::item { height: %8; padding: 0px %9 0px %10; margin: 0px %5;"
                          " border-radius: %11; background-color: transparent; }"
                          "QMenu::item:selected { background-color: %12; }"
                          "QMenu::item:disabled { color: %13; }"
                          "QMenu::separator { height: %2; background-color: %12; margin: %5 %14; }"
                          "QMenu::indicator { left: %15; }")
        .arg(css(background()), px(hairlineWidth), css(white(hairlineOpacity)), px(cornerRadius),
             px(rowInset), px(labelSize), css(white(labelOpacity)), px(rowHeight), px(labelRight))
        .arg(px(labelLeft), px(rowHeight / 2), css(white(litOpacity)), css(white(labelOpacity / 2)),
             px(2 * rowInset), px(rowInset + 3));
}

}  // namespace

void styleNotchMenu(QMenu& menu)
{
    menu.setWindowFlags(menu.windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Without a compositor the corners show black, the sheet's own colour.
    menu.setAttribute(Qt::WA_TranslucentBackground);
    menu.setPalette(palette());
    menu.setStyleSheet(styleSheet());
}

}  // namespace nolta
