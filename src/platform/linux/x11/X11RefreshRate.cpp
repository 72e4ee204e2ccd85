/*
 * Computes a refresh rate from the raw mode timings RandR reports, over a connection opened and
 * closed within one call. Control runs from primaryOutput, which picks the X screen and checks the
 * RandR version, to rateOnScreen, which orders the CRTCs to try, to rateOfCrtc, which does the
 * arithmetic for one of them. A failed reply yields no rate or moves on to the next candidate.
 */
#include "platform/linux/x11/X11RefreshRate.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace nolta::X11RefreshRate {

namespace {

// xcb allocates replies with malloc and leaves freeing them to the caller. A failed request gives
// a null reply, for which the deleter does not run.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> own(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

std::optional<double> rateOfCrtc(xcb_connection_t* connection, const xcb_randr_get_screen_resources_current_reply_t& resources,
                                 xcb_randr_crtc_t crtc)
{
    const auto info = own(xcb_randr_get_crtc_info_reply(
        connection, xcb_randr_get_crtc_info(connection, crtc, resources.config_timestamp), nullptr));
    // A CRTC without a mode drives no output, so it has no rate.
    if (!info || info->mode == XCB_NONE) {
        return std::nullopt;
    }
    // The CRTC names its mode only by id; the timings are in the list that came with the screen
    // resources.
    auto modes = xcb_randr_get_screen_resources_current_modes_iterator(&resources);
    for (; modes.rem; xcb_randr_mode_info_next(&modes)) {
        const xcb_randr_mode_info_t& mode = *modes.data;
        // A mode with a zero total is passed over, since it would divide by zero.
        if (mode.id == info->mode && mode.htotal && mode.vtotal) {
            // Pixels per second over pixels per frame, blanking included: 148,500,000 / (2200 *
            // 1125) = 60. Doubles keep fractional rates such as 59.94.
            return double(mode.dot_clock) / (double(mode.htotal) * double(mode.vtotal));
        }
    }
    return std::nullopt;
}

std::optional<double> rateOnScreen(xcb_connection_t* connection, xcb_window_t root)
{
    const auto resources = own(xcb_randr_get_screen_resources_current_reply(
        connection, xcb_randr_get_screen_resources_current(connection, root), nullptr));
    if (!resources) {
        return std::nullopt;
    }
    // In order of preference: the primary output's CRTC goes first, so it wins if it has a rate.
    // It appears again in the full list, which costs at most a repeated query.
    std::vector<xcb_randr_crtc_t> crtcs;
    const auto primary = own(xcb_randr_get_output_primary_reply(connection, xcb_randr_get_output_primary(connection, root),
                                                                nullptr));
    if (primary && primary->output != XCB_NONE) {
        const auto output = own(xcb_randr_get_output_info_reply(
            connection, xcb_randr_get_output_info(connection, primary->output, resources->config_timestamp), nullptr));
        if (output && output->crtc != XCB_NONE) {
            crtcs.push_back(output->crtc);
        }
    }
    const xcb_randr_crtc_t* all = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    crtcs.insert(crtcs.end(), all, all + xcb_randr_get_screen_resources_current_crtcs_length(resources.get()));
    for (const xcb_randr_crtc_t crtc : crtcs) {
        if (const auto rate = rateOfCrtc(connection, *resources, crtc)) {
            return rate;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> primaryOutput(const char* display)
{
    if (!display || !*display) {
        return std::nullopt;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    std::optional<double> rate;
    if (!xcb_connection_has_error(connection)) {
        // This reply belongs to the connection and must not be freed, unlike the ones wrapped in
        // own().
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // The display string picks the screen: ":0.1" gives 1, so the iterator advances once. With
        // too few screens, rem reaches 0 and no rate is read.
        for (int i = 0; i < screenNumber && roots.rem; ++i) {
            xcb_screen_next(&roots);
        }
        if (randr && randr->present && roots.rem) {
            // Current screen resources need RandR 1.3; older servers get none here.
            const auto version = own(xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 3),
                                                                   nullptr));
            if (version && (version->major_version > 1 || version->minor_version >= 3)) {
                rate = rateOnScreen(connection, roots.data->root);
            }
        }
    }
    // xcb_connect returns an object even when connecting fails, and that one has to be
    // disconnected too.
    xcb_disconnect(connection);
    return rate;
}

}  // namespace nolta::X11RefreshRate
