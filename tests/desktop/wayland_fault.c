/* Preloaded into a Wayland client: while the file named by WAYLAND_FAULT_FILE exists, the client's next
 * zwlr_layer_surface_v1.ack_configure carries a serial the compositor never sent, which it answers with a
 * protocol error; when the file says "lose", the connection's socket is shut down instead, as when the
 * compositor goes. The file is removed at once, so that one fault is forced, unless it says "always".
 *
 *     LD_PRELOAD=libwayland_fault.so WAYLAND_FAULT_FILE=PATH program
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wayland-client-core.h>
#include <wayland-util.h>

enum { LAYER_SURFACE_ACK_CONFIGURE = 6, MAX_ARGS = 20, WRONG_SERIAL_OFFSET = 7777 };

/* A proxy begins with its object, whose first field is its interface (libwayland's wl_object). */
static const struct wl_interface *proxy_interface(struct wl_proxy *proxy)
{
    return *(const struct wl_interface *const *)proxy;
}

/* The client's last connection, whose socket a lost connection shuts down. */
static struct wl_display *last_display;

struct wl_display *wl_display_connect(const char *name)
{
    struct wl_display *(*connect)(const char *);
    *(void **)&connect = dlsym(RTLD_NEXT, "wl_display_connect"); /* as POSIX shows it */
    last_display = connect ? connect(name) : NULL;
    return last_display;
}

enum fault { NO_FAULT, WRONG_SERIAL, LOST_CONNECTION };

static enum fault fault_due(void)
{
    const char *path = getenv("WAYLAND_FAULT_FILE");
    if (!path || !*path)
        return NO_FAULT;
    FILE *file = fopen(path, "r");
    if (!file)
        return NO_FAULT;
    char said[16] = "";
    if (!fgets(said, sizeof said, file))
        said[0] = 0;
    fclose(file);
    if (strncmp(said, "always", 6) != 0)
        unlink(path);
    return strncmp(said, "lose", 4) == 0 ? LOST_CONNECTION : WRONG_SERIAL;
}

struct wl_proxy *wl_proxy_marshal_flags(struct wl_proxy *proxy, uint32_t opcode, const struct wl_interface *interface,
                                        uint32_t version, uint32_t flags, ...)
{
    const struct wl_message *message = &proxy_interface(proxy)->methods[opcode];
    union wl_argument args[MAX_ARGS];
    memset(args, 0, sizeof args);
    va_list ap;
    va_start(ap, flags);
    int count = 0;
    for (const char *c = message->signature; *c && count < MAX_ARGS; ++c) {
        switch (*c) {
        case 'i': args[count++].i = va_arg(ap, int32_t); break;
        case 'u': args[count++].u = va_arg(ap, uint32_t); break;
        case 'f': args[count++].f = va_arg(ap, wl_fixed_t); break;
        case 's': args[count++].s = va_arg(ap, const char *); break;
        case 'o': args[count++].o = va_arg(ap, struct wl_object *); break;
        case 'n': args[count++].o = va_arg(ap, struct wl_object *); break;
        case 'a': args[count++].a = va_arg(ap, struct wl_array *); break;
        case 'h': args[count++].h = va_arg(ap, int32_t); break;
        default: break; /* a version or '?' */
        }
    }
    va_end(ap);
    if (opcode == LAYER_SURFACE_ACK_CONFIGURE && strcmp(proxy_interface(proxy)->name, "zwlr_layer_surface_v1") == 0) {
        switch (fault_due()) {
        case WRONG_SERIAL:
            fprintf(stderr, "wayland_fault: ack_configure(%u) sent as %u\n", args[0].u,
                    args[0].u + WRONG_SERIAL_OFFSET);
            args[0].u += WRONG_SERIAL_OFFSET;
            break;
        case LOST_CONNECTION:
            fprintf(stderr, "wayland_fault: the connection shut down at ack_configure(%u)\n", args[0].u);
            if (last_display)
                shutdown(wl_display_get_fd(last_display), SHUT_RDWR);
            break;
        case NO_FAULT:
            break;
        }
    }
    return wl_proxy_marshal_array_flags(proxy, opcode, interface, version, flags, args);
}
