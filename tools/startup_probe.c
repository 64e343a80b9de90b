/* Start-up probe for tools/bench-startup.sh: starts a program and prints the time in
 * milliseconds from just before its exec to the moment its 600 by 600 window shows its
 * whole first frame on screen, then ends the program with an interrupt signal and reaps
 * it.
 *
 * The program's window is the viewable 600 by 600 window that carries its process id
 * (_NET_WM_PID), wherever a window manager has put it. The frame counts as shown once
 * every given point of that window, in its own coordinates, reads its expected colour
 * on the root window, that is, on the screen. The probe looks only when the X server
 * reports a window mapped or moved or, through the DAMAGE extension, something drawn
 * into the program's window, so that it takes next to no time from the program it
 * measures.
 *
 * usage: ov_startup_probe <timeout-ms> <x,y,RRGGBB>[;<x,y,RRGGBB>...] <program> [args...]
 * Exit status: 0 with the time on standard output, 2 when the frame did not appear in
 * time, 1 on a usage or X error.
 */

#define _POSIX_C_SOURCE 200809L

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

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
    maxPoints = 32,
    searchDepth = 3 /* the root, a window manager's frame, the program's window */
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

/* Windows come and go while the program sets itself up; a request about one that has
   just gone fails, which is no reason to stop. */
static int ignoreXError (Display* display, XErrorEvent* error)
{
    (void) display;
    (void) error;
    return 0;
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

static int ownedBy (Display* display, Window window, Atom pidAtom, pid_t pid)
{
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = NULL;
    int owned = 0;

    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                            &data) == Success &&
        data != NULL)
    {
        owned = format == 32 && count == 1 && (pid_t) * (unsigned long*) data == pid;
        XFree (data);
    }

    return owned;
}

/* The program's viewable 600 by 600 window, or None. */
static Window findWindow (Display* display, Window parent, int depth, Atom pidAtom, pid_t pid)
{
    Window rootReturn, parentReturn, *children = NULL;
    unsigned int count = 0;
    Window found = None;

    if (depth == 0 || !XQueryTree (display, parent, &rootReturn, &parentReturn, &children, &count))
        return None;

    for (unsigned int i = count; i-- > 0 && found == None;) /* topmost first */
    {
        XWindowAttributes attributes;

        if (!ownedBy (display, children[i], pidAtom, pid))
            found = findWindow (display, children[i], depth - 1, pidAtom, pid);
        else if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable &&
                 attributes.width == windowSize && attributes.height == windowSize)
            found = children[i];
    }

    if (children != NULL)
        XFree (children);

    return found;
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
    Point points[maxPoints];
    const int count = argc > 3 ? parsePoints (argv[2], points) : -1;

    if (count <= 0)
    {
        fprintf (stderr, "usage: %s <timeout-ms> <x,y,RRGGBB>[;...] <program> [args...]\n", argv[0]);
        return 1;
    }

    const double timeout = atof (argv[1]);
    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }

    XSetErrorHandler (ignoreXError);
    const Window root = DefaultRootWindow (display);
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    int damageEvent, damageError;

    if (!XDamageQueryExtension (display, &damageEvent, &damageError))
    {
        fprintf (stderr, "%s: the X server has no DAMAGE extension\n", argv[0]);
        return 1;
    }

    XSelectInput (display, root, SubstructureNotifyMask);

    pid_t pid;
    const double start = nowMs();

    if (posix_spawn (&pid, argv[3], NULL, NULL, argv + 3, environ) != 0)
    {
        fprintf (stderr, "%s: cannot start %s\n", argv[0], argv[3]);
        return 1;
    }

    /* Asleep until the X server reports a window mapped or moved (the program's own, or
       the frame a window manager puts around it) or, once the program's window is known,
       anything drawn into it; the short time-out is only a safety net. */
    Window window = None;
    Damage damage = None;
    int shown = 0, left = 0, top = 0;
    double end = start;

    while (!shown && end - start < timeout)
    {
        struct pollfd connection = {ConnectionNumber (display), POLLIN, 0};

        if (XPending (display) == 0)
            poll (&connection, 1, 5);

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == DestroyNotify && event.xdestroywindow.window == window)
                window = None;
        }

        if (window == None && (window = findWindow (display, root, searchDepth, pidAtom, pid)) != None)
        {
            XSelectInput (display, window, StructureNotifyMask);
            damage = XDamageCreate (display, window, XDamageReportNonEmpty);
        }

        Window unused;

        if (window != None)
        {
            /* Drawing after this point raises a new event; drawing before it shows in the
               pixels read below. */
            XDamageSubtract (display, damage, None, None);
            shown = XTranslateCoordinates (display, window, root, 0, 0, &left, &top, &unused) &&
                    frameShown (display, root, left, top, points, count);
        }

        end = nowMs();
    }

    endChild (pid);

    /* The next program's window may open where this one was before the server has taken
       it away, and show these pixels until it paints its own: wait until they are gone. */
    for (const double clearBy = nowMs() + 5000.0; shown && nowMs() < clearBy;)
    {
        if (!frameShown (display, root, left, top, points, count))
            break;

        pause200us();
    }

    XCloseDisplay (display);

    if (!shown)
    {
        fprintf (stderr, "%s: no complete frame of %s within %.0f ms\n", argv[0], argv[3], timeout);
        return 2;
    }

    printf ("%.3f\n", end - start);
    return 0;
}
