/* The least a program can do to show fenedit's first frame, to hold fenedit's startup against:
   raw mode, the same bytes as fenedit's first frame in one write, a key, the terminal back.
   Linked statically. The benchmark makes the bytes with fenedit's own code, for the directory
   it runs in, and hands them over in FENEDIT_LIMIT_FRAME, which costs no system call. */
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static const char leave[] = "\x1b(B\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

int main(void) {
    struct termios saved, raw;
    char key;
    const char* frame = getenv("FENEDIT_LIMIT_FRAME");
    if (frame == NULL) return 2;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return 1;
    if (write(STDOUT_FILENO, frame, strlen(frame)) < 0) return 1;
    if (read(STDIN_FILENO, &key, 1) < 0) return 1;
    if (write(STDOUT_FILENO, leave, sizeof leave - 1) < 0) return 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return 0;
}
