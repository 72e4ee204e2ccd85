#pragma once

namespace nolta {

// Takes GStreamer's PulseAudio device provider out of this process's device monitors. Qt Multimedia's backend
// starts one with everything in it when it starts (for the camera list): its audio half would wake on every
// change of any sink, fifty times a second under a dragged volume slider, for audio devices Nolta never asks
// Qt for. Call it before the backend starts; it may read GStreamer's registry from disk, so not on the UI
// thread.
void keepAudioServerOutOfDeviceMonitors();

}  // namespace nolta
