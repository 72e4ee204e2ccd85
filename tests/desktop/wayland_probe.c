/* A native Wayland window for the desktop tests, beneath whatever Nolta shows.
 *
 *   wayland_probe target RRGGBB   an ordinary window (tiled or maximized over the whole output) filled
 *                                 with the colour; prints "ready" once it is shown, then "press X Y BUTTON"
 *                                 in surface coordinates for every click it receives, and "enter" and
 *                                 "leave" when the pointer comes and goes
 *   wayland_probe drag RRGGBB URI        the same window as a drag source: a left press on it while no drag
 *                                        runs starts one of the URI as text/uri-list and text/plain, to copy;
 *                                        says "drag started", "drag target TYPE" (or "none") as a target takes
 *                                        a type or none, "drag action ACTION", "sent TYPE" for each read of
 *                                        the data, and "drag dropped", "drag finished" or "drag cancelled"
 *   wayland_probe drag-text RRGGBB TEXT  the same with plain text only
 */
#define _GNU_SOURCE
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

// Shows one window filled with a colour, prints its pointer events and, when drag_data is set,
// serves as a drag source. main binds the globals, adds the listeners, commits the surface without
// a buffer and dispatches until the connection fails; the rest happens in callbacks that share
// these variables. toplevel_configure stores a size, then surface_configure draws at that size. A
// left press goes from pointer_button to start_drag, and the source callbacks follow the drag
// until it is finished or cancelled.
static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct wl_seat* seat;
static struct xdg_wm_base* wm_base;
static struct wl_surface* surface;
static struct wl_data_device_manager* data_manager;
static struct wl_data_device* data_device;
static const char* drag_data;  // with its line end for text/uri-list
// Nonzero in drag mode, where drag_data ends with CR LF; zero for drag-text, where it is the bare
// argument. source_send relies on this to know whether there is a line end to cut off.
static int drag_files;
// Set by the press that starts a drag and cleared when its source is cancelled or finished, so
// that two drags never overlap.
static int drag_started;
static uint32_t colour;
// Keeps a later configure, such as a resize, from printing "ready" a second time.
static int ready;
// The last position from an enter or motion event. Button events carry no coordinates, so
// pointer_button reports these.
static double pointer_x, pointer_y;

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version)
{
    (void)data;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        // Binding above the advertised version is a protocol error, and pointer_listener has
        // handlers for the events up to version 5. An offer of 9 is therefore bound as 5, an offer
        // of 3 as 3.
        seat = wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    } else if (strcmp(interface, wl_data_device_manager_interface.name) == 0) {
        // Version 3 brings the drag actions; with an older manager start_drag leaves them out.
        data_manager = wl_registry_bind(registry, name, &wl_data_device_manager_interface, version < 3 ? version : 3);
    }
}

static void registry_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {registry_global, registry_global_remove};

static void ping(void* data, struct xdg_wm_base* base, uint32_t serial)
{
    (void)data;
    // A client that leaves pings unanswered may be taken for hung by the compositor.
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {ping};

static struct wl_buffer* filled_buffer(int width, int height)
{
    // Four bytes per pixel without padding: 1920 × 1080 gives a stride of 7680 and a size of
    // 8294400 bytes.
    const int stride = width * 4;
    const size_t size = (size_t)stride * (size_t)height;
    const int fd = memfd_create("wayland-probe", MFD_CLOEXEC);
    // A new memfd is empty. It needs its full length before the pixels are written, since touching
    // a mapped page beyond the end of the file raises SIGBUS.
    if (fd < 0 || ftruncate(fd, (off_t)size) != 0) {
        perror("wayland_probe: memfd");
        exit(1);
    }
    uint32_t* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    for (size_t i = 0; i < size / 4; ++i) {
        // XRGB8888 ignores the top byte, which is filled with ff here; the colour 228844 becomes
        // ff228844.
        pixels[i] = 0xff000000u | colour;
    }
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland sent the compositor a duplicate of
    // the descriptor, so the pool, the mapping and fd can all go before the buffer is shown.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// The size drawn when the compositor leaves the choice to the client; toplevel_configure replaces
// it otherwise.
static int configured_width = 1920, configured_height = 1080;

static void surface_configure(void* data, struct xdg_surface* xdg, uint32_t serial)
{
    (void)data;
    // This event closes a configure sequence, so toplevel_configure has already stored the size.
    // The acknowledgement must precede the commit below, which is what applies it; a buffer
    // committed before the first acknowledgement is a protocol error.
    xdg_surface_ack_configure(xdg, serial);
    struct wl_buffer* buffer = filled_buffer(configured_width, configured_height);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, configured_width, configured_height);
    wl_surface_commit(surface);
    if (!ready) {
        ready = 1;
        printf("ready\n");
        fflush(stdout);
    }
}

static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t width, int32_t height,
                               struct wl_array* states)
{
    (void)data, (void)toplevel, (void)states;
    // A width or height of zero means that the client may choose, so the previous size stays.
    if (width > 0 && height > 0) {
        configured_width = width;
        configured_height = height;
    }
}

static void toplevel_close(void* data, struct xdg_toplevel* toplevel)
{
    (void)data, (void)toplevel;
    exit(0);
}

static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure,
                                                               .close = toplevel_close};

static void pointer_enter(void* data, struct wl_pointer* pointer, uint32_t serial, struct wl_surface* s,
                          wl_fixed_t x, wl_fixed_t y)
{
    (void)data, (void)pointer, (void)serial, (void)s;
    // Wayland's fixed-point numbers count in 1/256: a raw 2688 is 10.5.
    pointer_x = wl_fixed_to_double(x);
    pointer_y = wl_fixed_to_double(y);
    printf("enter\n");
    fflush(stdout);
}

static void pointer_leave(void* data, struct wl_pointer* pointer, uint32_t serial, struct wl_surface* s)
{
    (void)data, (void)pointer, (void)serial, (void)s;
    printf("leave\n");
    fflush(stdout);
}

static void pointer_motion(void* data, struct wl_pointer* pointer, uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
    (void)data, (void)pointer, (void)time;
    pointer_x = wl_fixed_to_double(x);
    pointer_y = wl_fixed_to_double(y);
}

static void say(const char* line, const char* more)
{
    if (more) {
        printf("%s %s\n", line, more);
    } else {
        printf("%s\n", line);
    }
    // Output to a pipe is buffered in blocks, so without the flush a test waiting for this line
    // would not see it.
    fflush(stdout);
}

static void source_target(void* data, struct wl_data_source* source, const char* type)
{
    (void)data, (void)source;
    // The type is NULL when the target accepts none of the offered ones.
    say("drag target", type ? type : "none");
}

static void source_send(void* data, struct wl_data_source* source, const char* type, int32_t fd)
{
    (void)data, (void)source;
    const int uri = strcmp(type, "text/uri-list") == 0;
    const size_t length = strlen(drag_data);
    // A URI list ends each line with CR LF; plain text is the URI alone.
    const ssize_t written = write(fd, drag_data, uri ? length : length - (drag_files ? 2 : 0));
    (void)written;
    // The descriptor belongs to this client once the event arrives, and the reader sees the end of
    // the data when it is closed.
    close(fd);
    say("sent", type);
}

static void source_cancelled(void* data, struct wl_data_source* source)
{
    (void)data;
    // The source is of no more use after this event. Clearing drag_started lets the next left
    // press start a new drag with a new source.
    wl_data_source_destroy(source);
    drag_started = 0;
    say("drag cancelled", NULL);
}

static void source_dnd_drop_performed(void* data, struct wl_data_source* source)
{
    (void)data, (void)source;
    // A drop is not the end: the target may still read the data, and a cancel may still follow.
    // The source is therefore kept until source_dnd_finished or source_cancelled destroys it.
    say("drag dropped", NULL);
}

static void source_dnd_finished(void* data, struct wl_data_source* source)
{
    (void)data;
    wl_data_source_destroy(source);
    drag_started = 0;
    say("drag finished", NULL);
}

static void source_action(void* data, struct wl_data_source* source, uint32_t action)
{
    (void)data, (void)source;
    say("drag action", action == WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY   ? "copy"
                       : action == WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE ? "move"
                       : action == WL_DATA_DEVICE_MANAGER_DND_ACTION_ASK  ? "ask"
                                                                          : "none");
}

static const struct wl_data_source_listener source_listener = {
    .target = source_target, .send = source_send, .cancelled = source_cancelled,
    .dnd_drop_performed = source_dnd_drop_performed, .dnd_finished = source_dnd_finished,
    .action = source_action};

// Takes the serial of the button press that starts the drag. The types and actions are set before
// wl_data_device_start_drag, because the source must be complete when the drag begins.
static void start_drag(uint32_t serial)
{
    struct wl_data_source* source = wl_data_device_manager_create_data_source(data_manager);
    wl_data_source_add_listener(source, &source_listener, NULL);
    if (drag_files) {
        wl_data_source_offer(source, "text/uri-list");
    }
    wl_data_source_offer(source, "text/plain");
    // Targets compare type names literally, so plain text is offered under both common names;
    // source_send answers both with the same bytes.
    wl_data_source_offer(source, "text/plain;charset=utf-8");
    // An older source does not know this request, and sending it would be a protocol error that
    // ends the connection.
    if (wl_data_source_get_version(source) >= WL_DATA_SOURCE_SET_ACTIONS_SINCE_VERSION) {
        wl_data_source_set_actions(source, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
    }
    // The compositor ties the drag to the press through its serial and ignores the request if that
    // does not match a held button. NULL means that no icon follows the pointer.
    wl_data_device_start_drag(data_device, source, surface, NULL, serial);
    say("drag started", NULL);
}

static void pointer_button(void* data, struct wl_pointer* pointer, uint32_t serial, uint32_t time, uint32_t button,
                           uint32_t state)
{
    (void)data, (void)pointer, (void)time;
    // Releases print nothing, so one click gives one line.
    if (state != WL_POINTER_BUTTON_STATE_PRESSED) {
        return;
    }
    // Buttons other than these three are reported as 0.
    const int number = button == BTN_LEFT ? 1 : button == BTN_MIDDLE ? 2 : button == BTN_RIGHT ? 3 : 0;
    // The casts cut off the fraction: a press at 10.75 is printed as 10.
    printf("press %d %d %d\n", (int)pointer_x, (int)pointer_y, number);
    fflush(stdout);
    // The press is printed in the drag modes too, ahead of "drag started". In target mode
    // drag_data is NULL and no drag begins.
    if (drag_data && number == 1 && !drag_started) {
        drag_started = 1;
        start_drag(serial);
    }
}

// This and the handlers below do nothing but must exist: libwayland aborts the program when an
// event arrives whose listener entry is NULL.
static void pointer_axis(void* data, struct wl_pointer* pointer, uint32_t time, uint32_t axis, wl_fixed_t value)
{
    (void)data, (void)pointer, (void)time, (void)axis, (void)value;
}

static void pointer_frame(void* data, struct wl_pointer* pointer) { (void)data, (void)pointer; }
static void pointer_axis_source(void* data, struct wl_pointer* pointer, uint32_t source)
{
    (void)data, (void)pointer, (void)source;
}
static void pointer_axis_stop(void* data, struct wl_pointer* pointer, uint32_t time, uint32_t axis)
{
    (void)data, (void)pointer, (void)time, (void)axis;
}
static void pointer_axis_discrete(void* data, struct wl_pointer* pointer, uint32_t axis, int32_t discrete)
{
    (void)data, (void)pointer, (void)axis, (void)discrete;
}

// A tentative definition, which lets seat_capabilities take the address of the table before its
// contents are given below.
static const struct wl_pointer_listener pointer_listener;

static void seat_capabilities(void* data, struct wl_seat* s, uint32_t capabilities)
{
    (void)data;
    // Static, so that it outlasts the event: capabilities are sent again whenever they change, and
    // a pointer already held must not be created twice.
    static struct wl_pointer* pointer;
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !pointer) {
        pointer = wl_seat_get_pointer(s);
        wl_pointer_add_listener(pointer, &pointer_listener, NULL);
    } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER) && pointer) {
        wl_pointer_release(pointer);
        // Back to NULL, so that a pointer device that returns later gets a new object and
        // listener.
        pointer = NULL;
    }
}

static void seat_name(void* data, struct wl_seat* s, const char* name) { (void)data, (void)s, (void)name; }

static const struct wl_seat_listener seat_listener = {.capabilities = seat_capabilities, .name = seat_name};

static const struct wl_pointer_listener pointer_listener = {
    .enter = pointer_enter, .leave = pointer_leave, .motion = pointer_motion, .button = pointer_button,
    .axis = pointer_axis, .frame = pointer_frame, .axis_source = pointer_axis_source,
    .axis_stop = pointer_axis_stop, .axis_discrete = pointer_axis_discrete};

int main(int argc, char** argv)
{
    // The argument count is checked along with the mode, so at most one of the three is set and
    // argv[3] exists whenever a drag mode reads it.
    const int target = argc == 3 && strcmp(argv[1], "target") == 0;
    drag_files = argc == 4 && strcmp(argv[1], "drag") == 0;
    const int text = argc == 4 && strcmp(argv[1], "drag-text") == 0;
    if (!target && !drag_files && !text) {
        fprintf(stderr, "usage: wayland_probe target RRGGBB | drag RRGGBB URI | drag-text RRGGBB TEXT\n");
        return 2;
    }
    if (drag_files) {
        // Three bytes more than the argument: CR, LF and the terminating zero. The string lives as
        // long as the process, since each read of a drag uses it.
        char* line = malloc(strlen(argv[3]) + 3);
        strcpy(line, argv[3]);
        strcat(line, "\r\n");
        drag_data = line;
    } else if (text) {
        drag_data = argv[3];
    }
    // Read as hexadecimal without a prefix: 228844 gives red 22, green 88 and blue 44.
    colour = (uint32_t)strtoul(argv[2], NULL, 16);
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland_probe: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    // Waits until the compositor has announced its globals, so that the variables filled by
    // registry_global can be tested next.
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base || !seat) {
        fprintf(stderr, "wayland_probe: the compositor lacks a global this window needs\n");
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);  // a target that stops reading ends its read, not this window
    // A missing data device manager matters to the drag modes alone; target mode runs without it.
    if (drag_data && !data_manager) {
        fprintf(stderr, "wayland_probe: the compositor offers no drags\n");
        return 1;
    }
    if (drag_data) {
        data_device = wl_data_device_manager_get_data_device(data_manager, seat);
    }
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    wl_seat_add_listener(seat, &seat_listener, NULL);

    surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "wayland-probe");
    // Over the whole output also where the compositor places windows instead of tiling them (mutter).
    xdg_toplevel_set_maximized(toplevel);
    // This commit has no buffer on purpose: it asks for the first configure, and surface_configure
    // attaches the picture in answer.
    wl_surface_commit(surface);

    // Dispatching sends pending requests, waits for events and runs the callbacks. It returns -1
    // once the connection is lost or in error, and the program then ends with status 0.
    while (wl_display_dispatch(display) != -1) {
    }
    return 0;
}
