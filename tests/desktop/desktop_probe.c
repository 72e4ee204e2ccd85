/* Looks at the virtual desktop and puts windows on it for the desktop tests.
 *
 *   desktop_probe pixel X Y             prints "R G B" of the screen at (X, Y)
 *   desktop_probe row Y X0 X1           prints the colours of the pixels X0..X1-1 of row Y as RRGGBB words
 *   desktop_probe windows               prints the root's children, bottom to top:
 *                                       "ID X Y W H mapped|unmapped override|normal PID CLASS"
 *   desktop_probe owner SELECTION       prints the owner of a selection (0x0 for none)
 *   desktop_probe serve                 answers "pixel", "row", "windows" and "owner" lines from
 *                                       standard input
 *   desktop_probe target X Y W H RRGGBB a plain window; prints "ready", then "press X Y BUTTON" in
 *                                       root coordinates for every click it receives
 *   desktop_probe panel HEIGHT RRGGBB   a dock along the top edge that reserves HEIGHT pixels (strut)
 *   desktop_probe drag-source TYPE...   starts a drag as an XDND source does: owns XdndSelection and lists
 *                                       its types in XdndTypeList; prints "ready" and holds the drag
 *   desktop_probe drag-to WINDOW X Y TYPE...
 *                                       the same, then enters WINDOW at (X, Y) with XdndEnter and
 *                                       XdndPosition and prints the target's answer: "accepted" or
 *                                       "refused" (or "silent" when none comes)
 */
#include <xcb/xcb.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// main() sets both before it runs a command, and the helpers below rely on them.
static xcb_connection_t* connection;
static xcb_screen_t* screen;

// Asks the server for the number of a name, creating the atom if it does not exist yet (the 0 is
// only_if_exists). Each call waits for a reply; without one the result is XCB_NONE.
static xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    free(reply);
    return result;
}

// Reads a 1x1 image from the root window. A failed request, such as a point off the screen, gives
// no reply and prints "error", so the caller still gets its one line.
static void pixel(int x, int y)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, (int16_t)x, (int16_t)y, 1, 1, ~0u),
        NULL);
    if (!image || xcb_get_image_data_length(image) < 3) {
        printf("error\n");
    } else {
        // The bytes are taken as blue, green, red: a pure red pixel arrives as 0, 0, 255 and
        // prints "255 0 0".
        const uint8_t* bgr = xcb_get_image_data(image);
        printf("%d %d %d\n", bgr[2], bgr[1], bgr[0]);
    }
    free(image);
    fflush(stdout);
}

// Fetches the whole stretch in one request, so all its pixels come from the same moment. x1 is
// exclusive: x0 = 10 and x1 = 13 read three pixels.
static void row(int y, int x0, int x1)
{
    // An empty range is answered with an empty line, since a width of zero is not a valid image
    // request.
    if (x1 <= x0) {
        printf("\n");
        fflush(stdout);
        return;
    }
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, (int16_t)x0, (int16_t)y, (uint16_t)(x1 - x0), 1,
                      ~0u),
        NULL);
    // Four bytes per pixel are needed, the fourth being padding: three pixels take at least 12
    // bytes.
    if (!image || xcb_get_image_data_length(image) < 4 * (x1 - x0)) {
        printf("error\n");
    } else {
        const uint8_t* bgrx = xcb_get_image_data(image);
        for (int i = 0; i < x1 - x0; ++i) {
            printf("%s%02x%02x%02x", i ? " " : "", bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]);
        }
        printf("\n");
    }
    free(image);
    fflush(stdout);
}

// Returns the first 32-bit value of a CARDINAL property, or -1 when it is missing, has another
// type or the window is gone. The value is read as unsigned, so where long has 64 bits -1 cannot
// be mistaken for a real one.
static long cardinal_property(xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), NULL);
    long value = -1;
    if (reply && xcb_get_property_value_length(reply) >= 4) {
        value = *(uint32_t*)xcb_get_property_value(reply);
    }
    free(reply);
    return value;
}

// Writes the class half of WM_CLASS to out, or "-" when there is none, so that the printed line
// keeps its last field.
static void window_class(xcb_window_t window, char* out, size_t size)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), NULL);
    snprintf(out, size, "-");
    if (reply && xcb_get_property_value_length(reply) > 0) {
        const int length = xcb_get_property_value_length(reply);
        const char* value = xcb_get_property_value(reply);
        // The property holds two zero-terminated strings. For "probe-panel" twice it is 24 bytes
        // long and first is 11, so the class starts at byte 12. strnlen keeps the search inside
        // the reply, which need not end in a zero.
        const size_t first = strnlen(value, (size_t)length);  /* instance, then class */
        if ((int)first + 1 < length) {
            snprintf(out, size, "%.*s", (int)(length - (int)first - 1), value + first + 1);
            // The class is cut at its first space or newline, because the output is split into
            // words and lines.
            out[strcspn(out, "\n ")] = 0;
        }
    }
    free(reply);
}

/* The client window inside a window manager's frame: the first window down the tree with WM_STATE. */
static xcb_window_t find_client(xcb_window_t window, xcb_atom_t wm_state, int depth)
{
    // A length of 0 fetches no data; the reply's type alone tells whether the property exists,
    // being XCB_NONE if it does not.
    xcb_get_property_reply_t* state =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, wm_state, XCB_ATOM_ANY, 0, 0), NULL);
    const int has_state = state && state->type != XCB_NONE;
    free(state);
    if (has_state) {
        return window;
    }
    xcb_window_t found = XCB_NONE;
    // depth bounds the recursion: a call with 3 looks at the window itself and up to three levels
    // below it, each first child's subtree before the next child.
    xcb_query_tree_reply_t* tree =
        depth > 0 ? xcb_query_tree_reply(connection, xcb_query_tree(connection, window), NULL) : NULL;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i) {
            found = find_client(children[i], wm_state, depth - 1);
        }
        free(tree);
    }
    return found;
}

// Lists position, size and state of each root child, which may be a window manager's frame, but
// takes PID and class from the client found inside it.
static void windows(void)
{
    const xcb_atom_t pid_atom = atom("_NET_WM_PID");
    const xcb_atom_t wm_state = atom("WM_STATE");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), NULL);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), NULL);
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), NULL);
            // A window can vanish between the tree query and these requests; it is then left out
            // of the list.
            if (!attributes || !geometry) {
                free(attributes);
                free(geometry);
                continue;
            }
            xcb_window_t client = find_client(children[i], wm_state, 3);
            if (client == XCB_NONE) {
                // Without WM_STATE anywhere, as with an override-redirect window no manager
                // handles, the child describes itself.
                client = children[i];
            }
            char name[128];
            window_class(client, name, sizeof name);
            printf("0x%x %d %d %d %d %s %s %ld %s\n", children[i], geometry->x, geometry->y, geometry->width,
                   geometry->height, attributes->map_state == XCB_MAP_STATE_VIEWABLE ? "mapped" : "unmapped",
                   attributes->override_redirect ? "override" : "normal", cardinal_property(client, pid_atom), name);
            free(attributes);
            free(geometry);
        }
        free(tree);
    }
    // The list has no fixed length, so "end" marks its close for a reader of serve. It is printed
    // even when the tree query fails.
    printf("end\n");
    fflush(stdout);
}

// A selection without an owner and a failed request both print 0x0.
static void owner(const char* selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom(selection)), NULL);
    printf("0x%x\n", reply ? reply->owner : 0u);
    free(reply);
    fflush(stdout);
}

static uint32_t colour(const char* hex)
{
    return (uint32_t)strtoul(hex, NULL, 16);
}

// Creates the window with its name, class and size hints but does not map it. The caller can
// therefore add further properties before run_window() shows it.
static xcb_window_t create_window(int x, int y, int width, int height, uint32_t background, const char* class_name)
{
    const xcb_window_t window = xcb_generate_id(connection);
    // The values must stand in the order of their mask bits, lowest first: background pixel, then
    // event mask.
    const uint32_t values[] = {background, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, (int16_t)x, (int16_t)y, (uint16_t)width,
                      (uint16_t)height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        (uint32_t)strlen(class_name), class_name);
    char wm_class[64];
    // The %c writes the zero between instance and class, and snprintf counts it: "probe-panel"
    // gives 11 + 1 + 11 = 23. The + 1 below adds the closing zero, which WM_CLASS needs as well.
    const int length = snprintf(wm_class, sizeof wm_class, "%s%c%s", class_name, 0, class_name);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        (uint32_t)length + 1, wm_class);
    /* Ask the window manager to keep the position given here. */
    const uint32_t hints[18] = {1 | 2 | 4 | 8, (uint32_t)x, (uint32_t)y, (uint32_t)width, (uint32_t)height};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    return window;
}

// Shows the window and reports clicks until the connection breaks or the process is killed;
// xcb_wait_for_event() then returns NULL.
static int run_window(xcb_window_t window)
{
    xcb_map_window(connection, window);
    // xcb buffers requests, so without the flush the window might not appear while the loop waits.
    // "ready" means the requests were sent, not that the window manager has already placed the
    // window.
    xcb_flush(connection);
    printf("ready\n");
    fflush(stdout);
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(connection))) {
        // The mask drops the top bit, which marks events sent by another client with SendEvent, so
        // those clicks are printed too.
        if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
            const xcb_button_press_event_t* press = (const xcb_button_press_event_t*)event;
            printf("press %d %d %d\n", press->root_x, press->root_y, press->detail);
            fflush(stdout);
        }
        free(event);
    }
    return 0;
}

// The source is a tiny input-only window that is never mapped; it exists to own the selection and
// carry the type list. Both last only as long as this connection, so the caller must stay
// connected while the drag is to go on.
static xcb_window_t start_drag(int count, char** types)
{
    const xcb_window_t source = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, NULL);
    xcb_atom_t atoms[32];
    // At most 32 types are published; further ones are dropped.
    const int n = count < 32 ? count : 32;
    for (int i = 0; i < n; ++i) {
        atoms[i] = atom(types[i]);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, source, atom("XdndTypeList"), XCB_ATOM_ATOM, 32,
                        (uint32_t)n, atoms);
    xcb_set_selection_owner(connection, source, atom("XdndSelection"), XCB_CURRENT_TIME);
    xcb_flush(connection);
    return source;
}

// Sends one XDND message of five 32-bit values. With an empty event mask the server delivers it to
// the client that created the target window.
static void client_message(xcb_window_t target, xcb_atom_t type, const uint32_t data[5])
{
    xcb_client_message_event_t message = {0};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target;
    message.type = type;
    memcpy(message.data.data32, data, 5 * sizeof(uint32_t));
    xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, (const char*)&message);
    xcb_flush(connection);
}

// Plays the source's side of XDND up to the target's first answer, then leaves without dropping.
// The type list and selection are set up first, since the target may read them as soon as
// XdndEnter arrives.
static int drag_to(xcb_window_t target, int x, int y, int count, char** types)
{
    const xcb_window_t source = start_drag(count, types);
    // The top byte is the protocol version, 5. The lowest bit says there are more types than the
    // three slots here, so the target must read XdndTypeList: four types give 0x05000001.
    const uint32_t enter[5] = {source, (5u << 24) | (count > 3 ? 1u : 0u), count > 0 ? atom(types[0]) : 0,
                               count > 1 ? atom(types[1]) : 0, count > 2 ? atom(types[2]) : 0};
    client_message(target, atom("XdndEnter"), enter);
    // The root coordinates share one value, x in the upper 16 bits: (100, 50) becomes 0x00640032.
    const uint32_t position[5] = {source, 0, ((uint32_t)x << 16) | (uint32_t)y, XCB_CURRENT_TIME,
                                  atom("XdndActionCopy")};
    client_message(target, atom("XdndPosition"), position);

    const xcb_atom_t status = atom("XdndStatus");
    struct pollfd fd = {xcb_get_file_descriptor(connection), POLLIN, 0};
    const char* answer = "silent";
    // 20 s, the desktop tests' deadline for anything to show: generous for a loaded machine.
    for (int waited = 0; waited < 200 && strcmp(answer, "silent") == 0; ++waited) {
        xcb_generic_event_t* event;
        // Drain xcb's own queue before sleeping in poll(). Waiting for the atom reply above may
        // already have read the answer off the socket, and poll() would not report it again.
        while ((event = xcb_poll_for_event(connection))) {
            const xcb_client_message_event_t* message = (const xcb_client_message_event_t*)event;
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == status) {
                // Bit 0 of the second value is the target's consent to a drop at this position.
                answer = (message->data.data32[1] & 1) ? "accepted" : "refused";
            }
            free(event);
        }
        poll(&fd, 1, 100);
    }
    // Sent after silence too, so that the target does not go on showing a drag that has ended.
    const uint32_t leave[5] = {source, 0, 0, 0, 0};
    client_message(target, atom("XdndLeave"), leave);
    printf("%s\n", answer);
    fflush(stdout);
    return 0;
}

// Answers one command per line over the same connection, sparing the caller a new process for each
// look. It ends at end of input or on "quit".
static int serve(void)
{
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int x;
        int y;
        int x1;
        char name[128];
        if (sscanf(line, "pixel %d %d", &x, &y) == 2) {
            pixel(x, y);
        } else if (sscanf(line, "row %d %d %d", &y, &x, &x1) == 3) {
            row(y, x, x1);
        } else if (strncmp(line, "windows", 7) == 0) {
            windows();
        } else if (sscanf(line, "owner %127s", name) == 1) {
            owner(name);
        } else if (strncmp(line, "quit", 4) == 0) {
            break;
        } else {
            // An unknown or incomplete line gets an answer as well, otherwise the caller would
            // wait for one in vain.
            printf("error\n");
            fflush(stdout);
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    connection = xcb_connect(NULL, NULL);
    // xcb_connect() does not return NULL on failure; the error has to be asked for.
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "desktop_probe: cannot open the display\n");
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const char* command = argc > 1 ? argv[1] : "";

    // argc counts the program and the command too, so two arguments make 4. A wrong count falls
    // through to the usage text and exit code 2.
    if (strcmp(command, "pixel") == 0 && argc == 4) {
        pixel(atoi(argv[2]), atoi(argv[3]));
    } else if (strcmp(command, "row") == 0 && argc == 5) {
        row(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    } else if (strcmp(command, "windows") == 0) {
        windows();
    } else if (strcmp(command, "owner") == 0 && argc == 3) {
        owner(argv[2]);
    } else if (strcmp(command, "serve") == 0) {
        return serve();
    } else if (strcmp(command, "target") == 0 && argc == 7) {
        return run_window(create_window(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), colour(argv[6]),
                                        "probe-target"));
    } else if (strcmp(command, "panel") == 0 && argc == 4) {
        const int height = atoi(argv[2]);
        const xcb_window_t window = create_window(0, 0, screen->width_in_pixels, height, colour(argv[3]), "probe-panel");
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &dock);
        // The order is left, right, top, bottom, then a start and end for each edge. Height 30 on
        // a screen 1920 wide sets top to 30 and its range to 0..1919, the end being inclusive.
        const uint32_t strut[12] = {0, 0, (uint32_t)height, 0, 0, 0, 0, 0, 0, screen->width_in_pixels - 1u, 0, 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        // The older property is just the first four values of the same array, for window managers
        // that do not read the partial one.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                            strut);
        // Mapping comes last: the window manager looks at type and strut when the window is first
        // shown.
        return run_window(window);
    } else if (strcmp(command, "drag-source") == 0 && argc >= 3) {
        start_drag(argc - 2, argv + 2);
        printf("ready\n");
        fflush(stdout);
        xcb_generic_event_t* event;
        // The events themselves do not matter; waiting keeps the connection open and with it the
        // ownership of XdndSelection.
        while ((event = xcb_wait_for_event(connection))) {
            free(event);
        }
    } else if (strcmp(command, "drag-to") == 0 && argc >= 6) {
        // Base 0 accepts the 0x form in which "windows" prints its ids.
        return drag_to((xcb_window_t)strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]), argc - 5, argv + 5);
    } else {
        fprintf(stderr, "usage: desktop_probe pixel X Y | row Y X0 X1 | windows | owner SELECTION | serve | target X Y W H RRGGBB | panel HEIGHT RRGGBB\n"
                        "       | drag-source TYPE... | drag-to WINDOW X Y TYPE...\n");
        return 2;
    }
    xcb_disconnect(connection);
    return 0;
}
