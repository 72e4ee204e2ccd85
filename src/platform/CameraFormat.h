#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace nolta {

// One picture format a camera offers, in the terms the choice needs.
struct CameraFormat {
    int width = 0;
    int height = 0;
    double maxFrameRate = 0;
    bool cheapToShow = false;  // shown without decoding on the CPU (raw YUV or RGB, not JPEG)
};

// The mirror is 122 points across; a larger picture is only scaled away.
inline constexpr int cameraMaxWidth = 1280;
inline constexpr int cameraMaxHeight = 720;
// Below this the mirror visibly stutters.
inline constexpr double cameraSmoothFrameRate = 24;

// The format to configure: within 1280 × 720 rather than beyond; a smooth frame rate; then the larger
// picture; then one that is cheap to show; then the higher frame rate. None for an empty list.
std::optional<std::size_t> chooseCameraFormat(std::span<const CameraFormat> formats);

}  // namespace nolta
