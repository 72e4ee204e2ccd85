#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

namespace nolta::testing {

// Drives every Qt animation from the test: time stands still until advance(), which runs one frame.
class ManualAnimationDriver final : public QAnimationDriver {
public:
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }

    // One frame `seconds` after the previous one. Animations started since the last frame first register
    // with Qt's animation timer, which takes two queued calls, one posted by the other.
    void advance(double seconds)
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
        }
        elapsed_ += static_cast<qint64>(seconds * 1000 + 0.5);
        // A stopped driver gets no frames (advancing it would start it again).
        if (isRunning()) {
            QAnimationDriver::advance();
        }
    }
    // Frames of `frame` seconds for `seconds`.
    void run(double seconds, double frame = 1.0 / 60)
    {
        for (double t = 0; t < seconds - 1e-9; t += frame) {
            advance(frame);
        }
    }
    // Milliseconds since the driver last started, as Qt's own drivers count.
    qint64 elapsed() const override { return elapsed_; }
    void start() override
    {
        elapsed_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 elapsed_ = 0;
};

}  // namespace nolta::testing
