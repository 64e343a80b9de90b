/* Start-up probe for tools/bench-startup.sh: starts a program and prints the time in
 * milliseconds from just before its exec to the moment its centred 600 by 600 window
 * shows its whole first frame, then ends the program with an interrupt signal and
 * reaps it.
 *
 * The frame counts as shown once every given point of the window reads its expected
 * colour on the root window. Points are in the window's own coordinates, from the
 * top-left corner of its client area: by default that of a 600 by 600 window centred on
 * the screen, which is where the program places itself when no window manager moves it;
 * with --origin, the screen position that a window manager gives it instead.
 *
 * usage: ov_startup_probe [--origin X,Y] <timeout-ms> <x,y,RRGGBB>[;<x,y,RRGGBB>...]
 *                         <program> [args...]
 * Exit status: 0 with the time on standard output, 2 when the frame did not appear in
 * time, 1 on a usage or X error.
 */

#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum
{
    windowSize = 600,
    maxPoints = 32
};

typedef struct
{
    int x, y;
    unsigned long rgb;
} Point;

static double nowMs (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

static void pause200us (void)
{
    const struct timespec t = {0, 200000};
    nanosleep (&t, NULL);
}

static int parsePoints (const char* text, Point* points)
{
    int count = 0;

    while (*text != '\0' && count < maxPoints)
    {
        int used = 0;

        if (sscanf (text, "%d,%d,%6lx%n", &points[count].x, &points[count].y, &points[count].rgb, &used) != 3)
            return -1;

        ++count;
        text += used;

        if (*text == ';')
            ++text;
    }

    return *text == '\0' ? count : -1;
}

static unsigned long rgbAt (Display* display, Window root, int x, int y)
{
    XImage* image = XGetImage (display, root, x, y, 1, 1, AllPlanes, ZPixmap);

    if (image == NULL)
        return 0x1000000; /* matches no colour */

    const unsigned long pixel = XGetPixel (image, 0, 0);
    const unsigned long rgb = ((pixel & image->red_mask) >> 16 & 0xff) << 16 |
                              ((pixel & image->green_mask) >> 8 & 0xff) << 8 | (pixel & image->blue_mask & 0xff);
    XDestroyImage (image);
    return rgb;
}

static int frameShown (Display* display, Window root, int left, int top, const Point* points, int count)
{
    for (int i = 0; i < count; ++i)
        if (rgbAt (display, root, left + points[i].x, top + points[i].y) != points[i].rgb)
            return 0;

    return 1;
}

static void endChild (pid_t pid)
{
    kill (pid, SIGINT);

    for (int i = 0; i < 25000; ++i) /* about five seconds */
    {
        if (waitpid (pid, NULL, WNOHANG) == pid)
            return;

        pause200us();
    }

    kill (pid, SIGKILL);
    waitpid (pid, NULL, 0);
}

int main (int argc, char** argv)
{
    const char* origin = NULL;
    int arg = 1;

    if (argc > 2 && strcmp (argv[1], "--origin") == 0)
    {
        origin = argv[2];
        arg = 3;
    }

    Point points[maxPoints];
    const int count = argc > arg + 2 ? parsePoints (argv[arg + 1], points) : -1;
    int left = 0, top = 0;

    if (count <= 0 || (origin != NULL && sscanf (origin, "%d,%d", &left, &top) != 2))
    {
        fprintf (stderr, "usage: %s [--origin X,Y] <timeout-ms> <x,y,RRGGBB>[;...] <program> [args...]\n", argv[0]);
        return 1;
    }

    const double timeout = atof (argv[arg]);
    char** const command = argv + arg + 2;
    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }

    const int screen = DefaultScreen (display);
    const Window root = RootWindow (display, screen);

    if (origin == NULL)
    {
        left = (DisplayWidth (display, screen) - windowSize) / 2;
        top = (DisplayHeight (display, screen) - windowSize) / 2;
    }

    /* The previous program's window may still be on screen with the same colours: wait
       until the server has taken it away. */
    const double clearBy = nowMs() + timeout;

    while (frameShown (display, root, left, top, points, count))
    {
        if (nowMs() > clearBy)
        {
            fprintf (stderr, "%s: the screen still shows the frame before the start\n", argv[0]);
            return 1;
        }

        pause200us();
    }

    pid_t pid;
    const double start = nowMs();

    if (posix_spawn (&pid, command[0], NULL, NULL, command, environ) != 0)
    {
        fprintf (stderr, "%s: cannot start %s\n", argv[0], command[0]);
        return 1;
    }

    int shown = 0;
    double end = start;

    while (!shown && end - start < timeout)
    {
        pause200us();
        shown = frameShown (display, root, left, top, points, count);
        end = nowMs();
    }

    endChild (pid);
    XCloseDisplay (display);

    if (!shown)
    {
        fprintf (stderr, "%s: no complete frame of %s within %.0f ms\n", argv[0], command[0], timeout);
        return 2;
    }

    printf ("%.3f\n", end - start);
    return 0;
}
