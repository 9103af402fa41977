/* SPDX-License-Identifier: GPL-3.0-or-later */

/* A seat with a keyboard and a pointer for weston's headless backend, which
 * has none. Without a seat a Wayland client can neither take the clipboard
 * nor receive keyboard focus, and Qt's input handling expects one; a user's
 * desktop always has one. Loaded with weston --modules=PATH. */

#include <stdlib.h>

#include <libweston/libweston.h>

/* libweston exports these without declaring them in its public headers. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
void weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);

WL_EXPORT int
wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[])
{
	struct weston_seat *seat = calloc(1, sizeof *seat);

	(void)argc;
	(void)argv;
	if (!seat)
		return -1;
	/* Lives as long as the compositor. */
	weston_seat_init(seat, compositor, "default");
	weston_seat_init_pointer(seat);
	return weston_seat_init_keyboard(seat, NULL) < 0 ? -1 : 0;
}
