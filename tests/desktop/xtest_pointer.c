/* Moves and presses the pointer through XTEST, as a real device would: unlike a warp, every motion
 * raises XInput2 raw events.
 *
 *   xtest_pointer move X Y | down [BUTTON] | up [BUTTON] | sleep MS | glide X0 Y0 X1 Y1 MS
 *                 | flood HZ SECONDS CX CY RADIUS ...
 *
 * Commands run in order. `glide` moves in a straight line at 100 steps per second, as a hand would;
 * `flood` circles around (CX, CY) at HZ motions per second for SECONDS. */
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Runs its arguments as a script: main walks argv once, each command taking its numbers by
   advancing the same index, and turns them into XTEST requests. xcb buffers requests, so the timed
   loops flush after every motion, and sync_server waits for the server before a sleep and at the
   end. The loops take their deadlines from one start time, so small delays do not add up. */
static xcb_connection_t* connection;
static xcb_window_t root;

/* The detail is the button number for a press or release; for a motion, 0 makes the position
   absolute. */
static void fake(uint8_t type, uint8_t detail, int16_t x, int16_t y)
{
    xcb_test_fake_input(connection, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
}

/* The reply can't come before the server has processed the earlier requests; its content does not
   matter. */
static void sync_server(void)
{
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), NULL));
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Returns at once when the moment has passed, so a loop that is late catches up. */
static void sleep_until(double when)
{
    double left = when - now();
    if (left <= 0) {
        return;
    }
    /* 2.25 seconds left become 2 s and 250000000 ns. */
    struct timespec t = {(time_t)left, (long)((left - (double)(time_t)left) * 1e9)};
    nanosleep(&t, NULL);
}

static int number(char** argv, int argc, int i)
{
    if (i >= argc) {
        fprintf(stderr, "xtest_pointer: missing number\n");
        exit(2);
    }
    return atoi(argv[i]);
}

int main(int argc, char** argv)
{
    connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "xtest_pointer: cannot open the display\n");
        return 1;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    for (int i = 1; i < argc; ++i) {
        const char* command = argv[i];
        if (strcmp(command, "move") == 0) {
            const int x = number(argv, argc, ++i);
            const int y = number(argv, argc, ++i);
            fake(XCB_MOTION_NOTIFY, 0, (int16_t)x, (int16_t)y);
        } else if (strcmp(command, "down") == 0 || strcmp(command, "up") == 0) {
            int button = 1;
            /* The button is optional: in "down up" the second word starts with no digit, so it
               stays the next command and button 1 is pressed. */
            if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
                button = atoi(argv[++i]);
            }
            fake(command[0] == 'd' ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, (uint8_t)button, 0, 0);
        } else if (strcmp(command, "sleep") == 0) {
            sync_server();
            sleep_until(now() + number(argv, argc, ++i) / 1000.0);
        } else if (strcmp(command, "glide") == 0) {
            const int x0 = number(argv, argc, ++i);
            const int y0 = number(argv, argc, ++i);
            const int x1 = number(argv, argc, ++i);
            const int y1 = number(argv, argc, ++i);
            const double seconds = number(argv, argc, ++i) / 1000.0;
            /* 250 ms give 25 steps; there is at least one, so even a glide of 0 ms reaches its
               end. */
            const int steps = seconds * 100 > 1 ? (int)(seconds * 100) : 1;
            const double start = now();
            for (int n = 1; n <= steps; ++n) {
                /* Reaches exactly 1 in the last step, which lands on X1, Y1. */
                const double f = (double)n / steps;
                fake(XCB_MOTION_NOTIFY, 0, (int16_t)(x0 + (x1 - x0) * f), (int16_t)(y0 + (y1 - y0) * f));
                xcb_flush(connection);
                sleep_until(start + seconds * f);
            }
        } else if (strcmp(command, "flood") == 0) {
            const int hz = number(argv, argc, ++i);
            const double seconds = number(argv, argc, ++i);
            const int cx = number(argv, argc, ++i);
            const int cy = number(argv, argc, ++i);
            const int radius = number(argv, argc, ++i);
            const double start = now();
            const long total = (long)(hz * seconds);
            for (long n = 0; n < total; ++n) {
                /* A fixed angle per motion: about 126 motions make a circle, whatever HZ is. */
                const double angle = (double)n * 0.05;
                fake(XCB_MOTION_NOTIFY, 0, (int16_t)(cx + radius * cos(angle)), (int16_t)(cy + radius * sin(angle)));
                xcb_flush(connection);
                sleep_until(start + (double)(n + 1) / hz);
            }
            printf("%ld motions in %.3f s\n", total, now() - start);
        } else {
            fprintf(stderr, "xtest_pointer: unknown command %s\n", command);
            return 2;
        }
    }
    /* A lone move or press is not flushed by its own command, so this sends it and waits before
       disconnecting. */
    sync_server();
    xcb_disconnect(connection);
    return 0;
}
