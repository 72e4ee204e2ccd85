/*
 * Looks up the default handler for audioType and launches it without a file, as one task on the
 * queue, so open() waits for neither.
 */
#include "platform/linux/gio/GioMusicApplicationLauncher.h"

#include <gio/gio.h>

namespace nolta {

GioMusicApplicationLauncher::GioMusicApplicationLauncher() = default;

void GioMusicApplicationLauncher::open()
{
    queue_.async([] {
        GAppInfo* application = g_app_info_get_default_for_type(audioType, FALSE);
        if (!application) {
            return;  // no default player: the button does nothing
        }
        g_app_info_launch(application, nullptr, nullptr, nullptr);
        g_object_unref(application);
    });
}

}  // namespace nolta
