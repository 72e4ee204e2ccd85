/* A player's window for the desktop tests: a plain top-level window carrying _NET_WM_PID, WM_CLASS and a
 * title, which prints its id and stays until it is killed; or, as "activate WINDOW", asks the window
 * manager to bring that window to the front as a pager does.
 *
 *     player_window show TITLE INSTANCE CLASS
 *     player_window activate WINDOW
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xcb/xcb.h>

static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return a;
}

int main(int argc, char** argv)
{
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (argc == 3 && strcmp(argv[1], "activate") == 0) {
        xcb_client_message_event_t message = {0};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = (xcb_window_t)strtoul(argv[2], NULL, 0);
        message.type = atom(c, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       (const char*)&message);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
        return 0;
    }
    if (argc != 5 || strcmp(argv[1], "show") != 0) {
        fprintf(stderr, "usage: player_window show TITLE INSTANCE CLASS | activate WINDOW\n");
        return 2;
    }
    xcb_window_t window = xcb_generate_id(c);
    uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 300, 300, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, strlen(argv[2]),
                        argv[2]);
    size_t instance = strlen(argv[3]), class_ = strlen(argv[4]);
    char* wmClass = malloc(instance + class_ + 2);
    memcpy(wmClass, argv[3], instance + 1);
    memcpy(wmClass + instance + 1, argv[4], class_ + 1);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        instance + class_ + 2, wmClass);
    free(wmClass);
    uint32_t pid = (uint32_t)getpid();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, window);
    xcb_flush(c);
    printf("0x%x\n", window);
    fflush(stdout);
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(c))) {
        free(event);
    }
    return 0;
}
