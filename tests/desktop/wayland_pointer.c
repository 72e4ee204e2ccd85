/* Moves and presses the pointer of a wlroots compositor through its virtual-pointer protocol, or KWin's
 * through its fake input (which KWin offers only to a program a desktop file names with
 * X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input), as a real device would: every client sees ordinary
 * pointer events, XWayland's included.
 *
 *   wayland_pointer WIDTH HEIGHT   reads command lines from standard input and prints "ok" after each, once
 *                                  the compositor has handled it:
 *       move X Y | down [BUTTON] | up [BUTTON] | sleep MS | glide X0 Y0 X1 Y1 MS | stroke X0 Y0 X1 Y1 MS
 *
 * Positions are in the output's pixels (WIDTH × HEIGHT) for the virtual pointer, in the compositor's points
 * (decimals allowed) for KWin's fake input. `glide` moves in a straight line at 100 steps per second with
 * absolute positions, as a tablet or a warp does; `stroke` the same way from X0 Y0, where the pointer is, with
 * relative steps, as a mouse does. The device lives as long as this program, so the seat keeps its pointer
 * between commands. */
#define _GNU_SOURCE
#include "fake-input-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static struct wl_display* display;
static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;
static struct zwlr_virtual_pointer_v1* pointer;
static struct org_kde_kwin_fake_input* fake_input;
static uint32_t width, height;

static void registry_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version)
{
    (void)data, (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    } else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
        // Absolute motion came with version 3.
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
    }
}

static void registry_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {registry_global, registry_global_remove};

static uint32_t now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)((uint64_t)t.tv_sec * 1000 + (uint64_t)t.tv_nsec / 1000000);
}

static void sleep_ms(double ms)
{
    if (ms <= 0) {
        return;
    }
    struct timespec t = {(time_t)(ms / 1000), (long)(fmod(ms, 1000) * 1e6)};
    nanosleep(&t, NULL);
}

static void move_to(double x, double y)
{
    if (fake_input) {
        // In the compositor's points, which the session gives.
        org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x), wl_fixed_from_double(y));
        wl_display_flush(display);
        return;
    }
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)lround(x), (uint32_t)lround(y), width,
                                            height);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_flush(display);
}

// Relative steps in fixed point, so that the steps of a stroke add up to its end exactly.
static void move_by(wl_fixed_t dx, wl_fixed_t dy)
{
    if (fake_input) {
        org_kde_kwin_fake_input_pointer_motion(fake_input, dx, dy);
        wl_display_flush(display);
        return;
    }
    zwlr_virtual_pointer_v1_motion(pointer, now_ms(), dx, dy);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_flush(display);
}

static uint32_t button_code(int number)
{
    return number == 3 ? BTN_RIGHT : number == 2 ? BTN_MIDDLE : BTN_LEFT;
}

static void press(int number, int down)
{
    if (fake_input) {
        org_kde_kwin_fake_input_button(fake_input, button_code(number),
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        wl_display_flush(display);
        return;
    }
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(number),
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_flush(display);
}

static int run(char* line)
{
    char* words[8];
    int count = 0;
    for (char* word = strtok(line, " \t\n"); word && count < 8; word = strtok(NULL, " \t\n")) {
        words[count++] = word;
    }
    if (count == 0) {
        return 1;
    }
    const char* command = words[0];
    if (strcmp(command, "move") == 0 && count == 3) {
        move_to(atof(words[1]), atof(words[2]));
    } else if ((strcmp(command, "down") == 0 || strcmp(command, "up") == 0) && count <= 2) {
        press(count == 2 ? atoi(words[1]) : 1, command[0] == 'd');
    } else if (strcmp(command, "sleep") == 0 && count == 2) {
        sleep_ms(atof(words[1]));
    } else if ((strcmp(command, "glide") == 0 || strcmp(command, "stroke") == 0) && count == 6) {
        const double x0 = atof(words[1]), y0 = atof(words[2]), x1 = atof(words[3]), y1 = atof(words[4]);
        const int steps = atoi(words[5]) / 10 > 1 ? atoi(words[5]) / 10 : 1;
        wl_fixed_t at_x = wl_fixed_from_double(x0), at_y = wl_fixed_from_double(y0);
        for (int i = 1; i <= steps; ++i) {
            const double x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
            if (command[0] == 'g') {
                move_to(x, y);
            } else {
                const wl_fixed_t to_x = wl_fixed_from_double(x), to_y = wl_fixed_from_double(y);
                move_by(to_x - at_x, to_y - at_y);
                at_x = to_x, at_y = to_y;
            }
            sleep_ms(10);
        }
    } else {
        fprintf(stderr, "wayland_pointer: unknown command %s\n", command);
        return 0;
    }
    return wl_display_roundtrip(display) != -1;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: wayland_pointer WIDTH HEIGHT\n");
        return 2;
    }
    width = (uint32_t)atoi(argv[1]);
    height = (uint32_t)atoi(argv[2]);
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland_pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (manager) {
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    } else if (fake_input) {
        org_kde_kwin_fake_input_authenticate(fake_input, "Nolta desktop tests", "moves the pointer of a test session");
    } else {
        fprintf(stderr, "wayland_pointer: the compositor offers no virtual pointers and no fake input\n");
        return 1;
    }
    wl_display_roundtrip(display);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        if (!run(line)) {
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    if (pointer) {
        zwlr_virtual_pointer_v1_destroy(pointer);
    } else {
        org_kde_kwin_fake_input_destroy(fake_input);
    }
    wl_display_roundtrip(display);
    return 0;
}
