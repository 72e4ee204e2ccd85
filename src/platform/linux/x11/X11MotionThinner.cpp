/*
 * Decides for each native event whether Qt reads it now (false) or never sees it (true). A plain
 * XInput2 move that comes too early is swallowed and rewritten as a core motion event in held_,
 * which a newer early move overwrites. The single-shot timer due_ then sends the latest through
 * the X server, and it comes back through this same filter with the sent bit set. When another
 * pointer event goes ahead first, goesOn() stops that timer, so an older position doesn't follow a
 * newer event.
 */
#include "platform/linux/x11/X11MotionThinner.h"

#include <xcb/xinput.h>

#include <QCoreApplication>

namespace nolta {

namespace {

// The top bit of response_type marks an event made by a client's SendEvent; the low seven bits are
// the type.
constexpr std::uint8_t sentEvent = 0x80;

bool anyButtonDown(const xcb_input_button_press_event_t& motion)
{
    const std::uint32_t* words = xcb_input_button_press_button_mask(&motion);
    for (int i = 0; i < xcb_input_button_press_button_mask_length(&motion); ++i) {
        if (words[i]) {
            return true;
        }
    }
    return false;
}

// Valuators 0 and 1 are the position. Others (a touchpad's scrolling, a pen's pressure) Qt reads as steps
// from the last event it saw; a core event carries none of them.
bool onlyPosition(const xcb_input_button_press_event_t& motion)
{
    const std::uint32_t* words = xcb_input_button_press_valuator_mask(&motion);
    for (int i = 0; i < xcb_input_button_press_valuator_mask_length(&motion); ++i) {
        // Bits 0 and 1 of the first word are ignored: a mask of 0x3 passes, 0x7 (valuator 2 as
        // well) does not.
        if (words[i] & (i == 0 ? ~std::uint32_t(0x3) : ~std::uint32_t(0))) {
            return false;
        }
    }
    return true;
}

// Qt reads XInput2's fixed-point coordinates cut to whole pixels; the core event carries those.
std::int16_t pixels(xcb_input_fp1616_t value)
{
    // Division cuts toward zero: 98304 (1.5) gives 1 and -98304 gives -1, where a right shift
    // would give -2.
    return std::int16_t(value / 65536);
}

}  // namespace

X11MotionThinner::X11MotionThinner(xcb_connection_t* connection, std::chrono::milliseconds interval)
    : connection_(connection), thinning_(interval)
{
    if (const auto* xinput = xcb_get_extension_data(connection_, &xcb_input_id); xinput && xinput->present) {
        xinputOpcode_ = xinput->major_opcode;
    }
    due_.setSingleShot(true);
    due_.setTimerType(Qt::PreciseTimer);
    connect(&due_, &QTimer::timeout, this, [this] { sendHeld(); });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11MotionThinner::~X11MotionThinner()
{
    // The application object may already be gone when this is destroyed.
    if (auto* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
    }
}

bool X11MotionThinner::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto& event = *static_cast<const xcb_generic_event_t*>(message);
    switch (event.response_type & ~sentEvent) {
    case XCB_MOTION_NOTIFY:
        if (event.response_type & sentEvent) {
            // This is taken for a held move coming back; Qt gets it only if thinning_ accepts it.
            return !thinning_.arrived();
        }
        goesOn();
        return false;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        goesOn();
        return false;
    case XCB_GE_GENERIC:
        break;
    default:
        return false;
    }
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // Extensions share the generic event type and are told apart by their major opcode. An opcode
    // still 0 means no XInput, so nothing is thinned.
    if (xinputOpcode_ == 0 || generic.extension != xinputOpcode_) {
        return false;
    }
    switch (generic.event_type) {
    case XCB_INPUT_MOTION:
        break;
    case XCB_INPUT_BUTTON_PRESS:
    case XCB_INPUT_BUTTON_RELEASE:
    case XCB_INPUT_ENTER:
    case XCB_INPUT_LEAVE:
        goesOn();
        return false;
    default:
        return false;
    }
    const auto& motion = reinterpret_cast<const xcb_input_button_press_event_t&>(event);
    // There is room for one held move. A move in another window goes straight to Qt instead of
    // overwriting it.
    const bool heldElsewhere = thinning_.due() && held_.event != motion.event;
    const bool emulated = motion.flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED;
    if (anyButtonDown(motion) || !onlyPosition(motion) || emulated || heldElsewhere) {
        goesOn();
        return false;
    }
    const auto now = MotionThinning::Clock::now();
    if (thinning_.move(now)) {
        // This newer move goes out itself, so the held one must not follow it.
        due_.stop();
        return false;
    }
    held_ = {};
    held_.response_type = XCB_MOTION_NOTIFY;
    held_.detail = XCB_MOTION_NORMAL;
    held_.time = motion.time;
    held_.root = motion.root;
    held_.event = motion.event;
    held_.child = XCB_NONE;
    held_.root_x = pixels(motion.root_x);
    held_.root_y = pixels(motion.root_y);
    held_.event_x = pixels(motion.event_x);
    held_.event_y = pixels(motion.event_y);
    // No button is down; the modifiers and the keyboard group as a core event's state carries them.
    held_.state = std::uint16_t((motion.mods.effective & 0xff) | ((motion.group.effective & 0x3) << 13));
    held_.same_screen = 1;
    // A running timer is left alone, so steady movement replaces the held position without putting
    // off its sending. The wait is rounded up, 5.2 ms to 6, since a timer firing early would find
    // the move not yet due.
    if (!due_.isActive()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*thinning_.due() - now);
        due_.start(std::max(wait, std::chrono::milliseconds(0)));
    }
    return true;
}

void X11MotionThinner::goesOn()
{
    due_.stop();
    thinning_.other();
}

void X11MotionThinner::sendHeld()
{
    if (!thinning_.send(MotionThinning::Clock::now())) {
        return;
    }
    // With no event mask the server hands the event to the window's creator. A window gone meanwhile is
    // no error worth Qt's warning.
    const auto cookie = xcb_send_event_checked(connection_, 0, held_.event, XCB_EVENT_MASK_NO_EVENT,
                                               reinterpret_cast<const char*>(&held_));
    xcb_discard_reply(connection_, cookie.sequence);
    // Requests wait in xcb's buffer until flushed; the move would otherwise be late.
    xcb_flush(connection_);
}

}  // namespace nolta
