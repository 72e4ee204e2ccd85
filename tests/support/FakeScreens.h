#pragma once

#include "platform/Screens.h"

namespace nolta::testing {

class FakeScreens final : public Screens {
public:
    std::vector<ScreenInfo> list;
    std::optional<std::size_t> mainIndex = 0;

    std::vector<ScreenInfo> screens() const override { return list; }
    std::optional<ScreenInfo> mainScreen() const override
    {
        if (mainIndex && *mainIndex < list.size()) {
            return list[*mainIndex];
        }
        return std::nullopt;
    }

    // A screen without a camera housing, with `menuBar` points reserved at the top.
    static ScreenInfo plain(Rect frame, double menuBar)
    {
        ScreenInfo s;
        s.frame = frame;
        s.visibleFrame = {frame.minX(), frame.minY(), frame.width(), frame.height() - menuBar};
        return s;
    }
    // A notebook screen with a notch of `notchWidth` × `inset`.
    static ScreenInfo notched(Rect frame, double notchWidth, double inset)
    {
        ScreenInfo s = plain(frame, inset);
        s.safeAreaTopInset = inset;
        const double side = (frame.width() - notchWidth) / 2;
        s.auxiliaryTopLeftArea = Rect(frame.minX(), frame.maxY() - inset, side, inset);
        s.auxiliaryTopRightArea = Rect(frame.maxX() - side, frame.maxY() - inset, side, inset);
        return s;
    }
};

}  // namespace nolta::testing
