/*
 * Checks which of a camera's offered formats chooseCameraFormat picks, given as an index into the
 * offered list or as nullopt. Each row of one table lists formats in the order offered, together
 * with the index expected.
 */
#include "platform/CameraFormat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nolta;

namespace {

// The helpers differ only in the last field, true for raw frames and false for JPEG.
constexpr CameraFormat yuyv(int w, int h, double fps) { return {w, h, fps, true}; }
constexpr CameraFormat mjpeg(int w, int h, double fps) { return {w, h, fps, false}; }

TEST(CameraFormatTest, ChoosesTheBestPictureTheMirrorCanUse)
{
    struct Case {
        const char* name;
        std::vector<CameraFormat> offered;
        std::optional<std::size_t> chosen;
    };
    // Every expected winner sits at index 1 or 2, so a choice that simply took the first format
    // would fail.
    const Case cases[] = {
        {"nothing offered", {}, std::nullopt},
        {"the largest within 1280 x 720",
         {yuyv(640, 480, 30), yuyv(1920, 1080, 30), yuyv(1280, 720, 30), yuyv(320, 240, 30)},
         2},
        // A typical USB camera: raw 720p only at 10 fps, so a smooth 720p JPEG beats it.
        {"smooth before large",
         {yuyv(1280, 720, 10), mjpeg(1280, 720, 30), yuyv(640, 480, 30)},
         1},
        {"cheap to show at the same size", {mjpeg(1280, 720, 30), yuyv(1280, 720, 30)}, 1},
        {"higher frame rate last", {yuyv(1280, 720, 30), yuyv(1280, 720, 60)}, 1},
        {"only oversized: the smallest", {yuyv(3840, 2160, 30), yuyv(1920, 1080, 30)}, 1},
        {"a width that fits with a height that does not", {yuyv(1080, 1920, 30), yuyv(640, 360, 30)}, 1},
        {"empty sizes are skipped", {yuyv(0, 0, 30)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseCameraFormat(c.offered), c.chosen);
    }
}

}  // namespace
