#include "platform/linux/gstreamer/AudioDeviceProviders.h"

#include <gst/gst.h>

namespace nolta {

void keepAudioServerOutOfDeviceMonitors()
{
    gst_init(nullptr, nullptr);
    // A monitor without a filter takes only providers ranked above none.
    if (GstPluginFeature* provider = gst_registry_lookup_feature(gst_registry_get(), "pulsedeviceprovider")) {
        gst_plugin_feature_set_rank(provider, GST_RANK_NONE);
        gst_object_unref(provider);
    }
}

}  // namespace nolta
