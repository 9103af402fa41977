/* SPDX-License-Identifier: GPL-3.0-or-later */

/* A seat with a keyboard and a pointer for weston's headless backend, which
 * has none. Without a seat a Wayland client can neither take the clipboard
 * nor receive keyboard focus, and Qt's input handling expects one; a user's
 * desktop always has one. Loaded with weston --modules=PATH.
 *
 * Where ROLLBILD_TEST_SEAT_INPUT names a path, the seat also takes input
 * from there, a named pipe it makes, one event a line, as a user's mouse and
 * keyboard would give it:
 *   move X Y        the pointer to output coordinates X, Y
 *   button CODE 1|0 a button (Linux code, 272 the left one) pressed or let go
 *   key CODE 1|0    a key (Linux key code) pressed or let go */

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <libweston/libweston.h>
#include <wayland-server-core.h>

/* libweston exports these without declaring them in its public headers. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
void weston_seat_init_pointer(struct weston_seat *seat);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x, double y);
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
		   enum wl_pointer_button_state state);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
		enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
void notify_pointer_frame(struct weston_seat *seat);

struct input_pipe {
	struct weston_seat *seat;
	int fd;
	char line[256];
	size_t length;
};

static void
run_line(struct input_pipe *input, const char *line)
{
	struct timespec now;
	double x, y;
	int code, pressed;

	weston_compositor_get_time(&now);
	if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
		notify_motion_absolute(input->seat, &now, x, y);
		notify_pointer_frame(input->seat);
	} else if (sscanf(line, "button %d %d", &code, &pressed) == 2) {
		notify_button(input->seat, &now, code,
			      pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
		notify_pointer_frame(input->seat);
	} else if (sscanf(line, "key %d %d", &code, &pressed) == 2) {
		notify_key(input->seat, &now, (uint32_t)code,
			   pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
			   STATE_UPDATE_AUTOMATIC);
	}
}

static int
read_input(int fd, uint32_t mask, void *data)
{
	struct input_pipe *input = data;
	char bytes[256];
	ssize_t n = read(fd, bytes, sizeof bytes);

	(void)mask;
	for (ssize_t i = 0; i < n; ++i) {
		if (bytes[i] == '\n') {
			input->line[input->length] = '\0';
			run_line(input, input->line);
			input->length = 0;
		} else if (input->length + 1 < sizeof input->line) {
			input->line[input->length++] = bytes[i];
		}
	}
	return 0;
}

static int
open_input(struct weston_compositor *compositor, struct weston_seat *seat, const char *path)
{
	struct input_pipe *input = calloc(1, sizeof *input);

	if (!input)
		return -1;
	if (mkfifo(path, 0600) != 0) {
		free(input);
		return -1;
	}
	/* Read and write: the pipe stays open between writers. */
	input->fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
	if (input->fd < 0) {
		free(input);
		return -1;
	}
	input->seat = seat;
	/* Lives as long as the compositor. */
	wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), input->fd, WL_EVENT_READABLE,
			     read_input, input);
	return 0;
}

WL_EXPORT int
wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[])
{
	struct weston_seat *seat = calloc(1, sizeof *seat);
	const char *input = getenv("ROLLBILD_TEST_SEAT_INPUT");

	(void)argc;
	(void)argv;
	if (!seat)
		return -1;
	/* Lives as long as the compositor. */
	weston_seat_init(seat, compositor, "default");
	weston_seat_init_pointer(seat);
	if (weston_seat_init_keyboard(seat, NULL) < 0)
		return -1;
	return input && *input ? open_input(compositor, seat, input) : 0;
}
