#pragma once

#include <map>
#include <vector>

class QQuickItem;

namespace nolta {

class Panel;
class PicturePanel;

// What the composition root needs of the panels a factory made, written down as the factory makes them: the
// item a panel shows its views in, or the panel that paints one picture itself. Panels live for the whole run.
class PanelPlaces {
public:
    void addViewPlace(const Panel& panel, QQuickItem& place) { viewPlaces_[&panel] = &place; }
    void addPicturePanel(const Panel& panel, PicturePanel& picture) { pictures_[&panel] = &picture; }

    // The items `panel` shows its views in; none for a panel that shows no views.
    std::vector<QQuickItem*> viewPlaces(const Panel& panel) const
    {
        const auto it = viewPlaces_.find(&panel);
        return it != viewPlaces_.end() ? std::vector<QQuickItem*>{it->second} : std::vector<QQuickItem*>{};
    }
    // The panel as the one that paints a picture; none for any other.
    PicturePanel* picturePanel(const Panel& panel) const
    {
        const auto it = pictures_.find(&panel);
        return it != pictures_.end() ? it->second : nullptr;
    }

private:
    std::map<const Panel*, QQuickItem*> viewPlaces_;
    std::map<const Panel*, PicturePanel*> pictures_;
};

}  // namespace nolta
