/* A GStreamer plugin for the desktop tests: a camera that every media program finds through GStreamer's
 * device monitor but that never starts, like a camera another program holds. Its source opens a node that
 * is no video device, so the pipeline fails when it starts and no picture ever comes. Loaded through
 * GST_PLUGIN_PATH. */

#include <gst/gst.h>

/* Offers GStreamer one made-up camera whose source is bound to /dev/null. plugin_init registers
   the provider type; when GStreamer lists devices, refusing_camera_probe builds the camera, and
   when a program opens it, refusing_camera_create_element makes its source. Neither type holds
   state of its own: they exist to put these functions into their class structures. */
typedef struct {
    GstDevice parent;
} NoltaRefusingCamera;
typedef struct {
    GstDeviceClass parent_class;
} NoltaRefusingCameraClass;

G_DEFINE_TYPE(NoltaRefusingCamera, nolta_refusing_camera, GST_TYPE_DEVICE)

static GstElement* refusing_camera_create_element(GstDevice* device, const gchar* name)
{
    (void)device;
    GstElement* source = gst_element_factory_make("v4l2src", name);
    /* gst_element_factory_make gives NULL when the v4l2src element is not installed, and that NULL
       is returned as it is. */
    if (source) {
        /* Setting the property stores a path; v4l2src opens it when its state leaves NULL. The
           program therefore gets a normal element first and meets the failure at start. */
        g_object_set(source, "device", "/dev/null", NULL);
    }
    return source;
}

static void nolta_refusing_camera_class_init(NoltaRefusingCameraClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = refusing_camera_create_element;
}

static void nolta_refusing_camera_init(NoltaRefusingCamera* camera) { (void)camera; }

typedef struct {
    GstDeviceProvider parent;
} NoltaRefusingCameraProvider;
typedef struct {
    GstDeviceProviderClass parent_class;
} NoltaRefusingCameraProviderClass;

G_DEFINE_TYPE(NoltaRefusingCameraProvider, nolta_refusing_camera_provider, GST_TYPE_DEVICE_PROVIDER)

static GList* refusing_camera_probe(GstDeviceProvider* provider)
{
    (void)provider;
    /* Ordinary raw video caps, so that a program filtering devices by format still lists this one. */
    GstCaps* caps = gst_caps_from_string("video/x-raw, format=YUY2, width=640, height=480, framerate=30/1");
    GstStructure* properties = gst_structure_new("nolta-refusing-camera", "device.path", G_TYPE_STRING,
                                                 "/dev/null", "device.default", G_TYPE_BOOLEAN, TRUE, NULL);
    GstDevice* camera = g_object_new(nolta_refusing_camera_get_type(), "display-name", "Verweigernde Kamera",
                                     "caps", caps, "device-class", "Video/Source", "properties", properties, NULL);
    /* The new device holds its own reference to the caps and its own copy of the structure, so the
       local ones are released here. */
    gst_caps_unref(caps);
    gst_structure_free(properties);
    return g_list_append(NULL, camera);
}

static void nolta_refusing_camera_provider_class_init(NoltaRefusingCameraProviderClass* klass)
{
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    /* The list of cameras is fixed, so a probe is enough and no start or stop method watches for
       changes. */
    provider->probe = refusing_camera_probe;
    gst_device_provider_class_set_static_metadata(provider, "Refusing camera", "Source/Video",
                                                  "A camera that never starts", "Nolta");
}

static void nolta_refusing_camera_provider_init(NoltaRefusingCameraProvider* provider) { (void)provider; }

static gboolean plugin_init(GstPlugin* plugin)
{
    /* A failed registration returns FALSE, which makes GStreamer treat the plugin as not loaded. */
    return gst_device_provider_register(plugin, "noltarefusingcamera", GST_RANK_PRIMARY,
                                        nolta_refusing_camera_provider_get_type());
}

/* GST_PLUGIN_DEFINE uses PACKAGE, so it has to be defined before the macro. */
#define PACKAGE "nolta"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, noltarefusingcamera, "A camera that never starts",
                  plugin_init, "0.1", "LGPL", "nolta", "https://vexa.de/nolta/")
