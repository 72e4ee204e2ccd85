#pragma once

#include <QRasterWindow>

#include <functional>

namespace nolta {

// The invisible window over the closed notch. It takes file drags (text/uri-list) while the notch window
// lets everything through, reports their arrival and answers "copy"; it never takes the drop itself.
class DragSensorWindow final : public QRasterWindow {
public:
    explicit DragSensorWindow(std::function<void()> onEnter);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onEnter_;
    bool enteredWithFiles_ = false;
};

}  // namespace nolta
