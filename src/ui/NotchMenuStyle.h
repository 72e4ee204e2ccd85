#pragma once

class QMenu;

namespace nolta {

// The notch's menus drawn like its sheet, whatever the desktop's theme: near-black with the sheet's hairline,
// rounded, its labels' size and colours, lit rows as capsules. Called before the menu is first shown, since
// the rounded corners need a translucent window.
void styleNotchMenu(QMenu& menu);

}  // namespace nolta
