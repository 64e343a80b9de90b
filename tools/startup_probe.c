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
 * With --click it measures a click instead, for tools/bench-install.sh: once the first
 * frame is shown it puts the pointer on the given point of the window and waits until
 * the program has settled (nothing drawn, resident memory unchanged), reads the
 * program's resident memory (VmRSS), clicks through the XTEST extension (a synthetic
 * event sent by XSendEvent is ignored by many toolkits) and prints the time in
 * milliseconds from the click to the moment the second set of points shows, then the
 * resident memory at rest and the peak resident memory (VmHWM) since the click, both in
 * KB.
 *
 * usage: ov_startup_probe <timeout-ms> <x,y,RRGGBB>[;<x,y,RRGGBB>...] <program> [args...]
 *        ov_startup_probe --click <x,y> <x,y,RRGGBB>[;...] <timeout-ms> <x,y,RRGGBB>[;...] <program> [args...]
 * The time-out holds for the first frame and again for the click's result. Exit status:
 * 0 with the figures on standard output, 2 when the frame or the result did not appear
 * in time, 1 on a usage or X error.
 */

#define _POSIX_C_SOURCE 200809L

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <fcntl.h>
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
    searchDepth = 3, /* the root, a window manager's frame, the program's window */
    settledAfterMs = 500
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

/* A figure in KB from /proc/<pid>/status, or -1. */
static long statusKb (pid_t pid, const char* field)
{
    char path[64], line[256];
    snprintf (path, sizeof path, "/proc/%d/status", (int) pid);
    FILE* status = fopen (path, "r");
    long kb = -1;
    const size_t length = strlen (field);

    while (status != NULL && kb < 0 && fgets (line, sizeof line, status) != NULL)
        if (strncmp (line, field, length) == 0 && line[length] == ':')
            kb = atol (line + length + 1);

    if (status != NULL)
        fclose (status);

    return kb;
}

/* Lets the peak resident memory start again from the present one, so that the peak read
   later belongs to what happened in between and not to the start-up. Where the kernel
   does not allow it, the peak since the start is read instead. */
static void resetPeak (pid_t pid)
{
    char path[64];
    snprintf (path, sizeof path, "/proc/%d/clear_refs", (int) pid);
    const int fd = open (path, O_WRONLY);

    if (fd >= 0)
    {
        if (write (fd, "5", 1) != 1)
            fprintf (stderr, "could not reset the peak resident memory of %d\n", (int) pid);

        close (fd);
    }
}

typedef struct
{
    Display* display;
    Window root;
    Atom pidAtom;
    int damageEvent;
    pid_t pid;
    Window window; /* the program's, once found */
    Damage damage;
    int left, top; /* where the window's origin is on the screen */
} Watch;

/* Asleep until the X server reports a window mapped or moved (the program's own, or the
   frame a window manager puts around it) or, once the program's window is known,
   anything drawn into it, for at most the given time. True when it reported anything
   drawn. */
static int awaitChange (Watch* watch, int ms)
{
    struct pollfd connection = {ConnectionNumber (watch->display), POLLIN, 0};
    int drawn = 0;

    if (XPending (watch->display) == 0)
        poll (&connection, 1, ms);

    while (XPending (watch->display) > 0)
    {
        XEvent event;
        XNextEvent (watch->display, &event);

        if (event.type == DestroyNotify && event.xdestroywindow.window == watch->window)
            watch->window = None;
        else if (event.type == watch->damageEvent + XDamageNotify)
            drawn = 1;
    }

    if (watch->window == None &&
        (watch->window = findWindow (watch->display, watch->root, searchDepth, watch->pidAtom, watch->pid)) != None)
    {
        XSelectInput (watch->display, watch->window, StructureNotifyMask);
        watch->damage = XDamageCreate (watch->display, watch->window, XDamageReportNonEmpty);
    }

    /* Drawing after this point raises a new event; drawing before it shows in whatever
       the caller reads next. */
    if (watch->window != None)
        XDamageSubtract (watch->display, watch->damage, None, None);

    return drawn;
}

/* Waits until every point reads its colour, or the deadline passes. Returns the time at
   which they did, or a negative number. The short time-out of each wait is only a
   safety net. */
static double awaitPoints (Watch* watch, const Point* points, int count, double deadline)
{
    for (double now = nowMs(); now < deadline; now = nowMs())
    {
        awaitChange (watch, 5);
        Window unused;

        if (watch->window != None &&
            XTranslateCoordinates (watch->display, watch->window, watch->root, 0, 0, &watch->left, &watch->top,
                                   &unused) &&
            frameShown (watch->display, watch->root, watch->left, watch->top, points, count))
            return nowMs();
    }

    return -1.0;
}

/* Waits until the program has drawn nothing and kept its resident memory unchanged for
   a while (it may still load or draw something once after its first frame), or the
   deadline passes. Returns the resident memory in KB. */
static long awaitRest (Watch* watch, double deadline)
{
    long rss = statusKb (watch->pid, "VmRSS");

    for (double quietSince = nowMs(); nowMs() < deadline && nowMs() - quietSince < settledAfterMs;)
    {
        const int drawn = awaitChange (watch, 20);
        const long now = statusKb (watch->pid, "VmRSS");

        if (drawn || now != rss)
        {
            rss = now;
            quietSince = nowMs();
        }
    }

    return rss;
}

/* Button 1 pressed and let go where the pointer is, as a hand on the mouse would. */
static void click (Display* display)
{
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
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

static int usage (const char* name)
{
    fprintf (stderr,
             "usage: %s [--click <x,y> <x,y,RRGGBB>[;...]] <timeout-ms> <x,y,RRGGBB>[;...] <program> [args...]\n",
             name);
    return 1;
}

int main (int argc, char** argv)
{
    const char* name = argv[0];
    int clickX = 0, clickY = 0, clicking = 0, resultCount = 0, used = 0;
    Point results[maxPoints];

    if (argc > 3 && strcmp (argv[1], "--click") == 0)
    {
        if (sscanf (argv[2], "%d,%d%n", &clickX, &clickY, &used) != 2 || argv[2][used] != '\0' ||
            (resultCount = parsePoints (argv[3], results)) <= 0)
            return usage (name);

        clicking = 1;
        argc -= 3;
        argv += 3;
    }

    Point points[maxPoints];
    const int count = argc > 3 ? parsePoints (argv[2], points) : -1;

    if (count <= 0)
        return usage (name);

    const double timeout = atof (argv[1]);
    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "%s: cannot open the display\n", name);
        return 1;
    }

    XSetErrorHandler (ignoreXError);
    Watch watch = {display, DefaultRootWindow (display), XInternAtom (display, "_NET_WM_PID", False), 0, 0, None,
                   None, 0, 0};
    int damageError, xtestEvent, xtestError, xtestMajor, xtestMinor;

    if (!XDamageQueryExtension (display, &watch.damageEvent, &damageError))
    {
        fprintf (stderr, "%s: the X server has no DAMAGE extension\n", name);
        return 1;
    }

    if (clicking && !XTestQueryExtension (display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor))
    {
        fprintf (stderr, "%s: the X server has no XTEST extension\n", name);
        return 1;
    }

    XSelectInput (display, watch.root, SubstructureNotifyMask);

    const double start = nowMs();

    if (posix_spawn (&watch.pid, argv[3], NULL, NULL, argv + 3, environ) != 0)
    {
        fprintf (stderr, "%s: cannot start %s\n", name, argv[3]);
        return 1;
    }

    const double shown = awaitPoints (&watch, points, count, start + timeout);
    double clicked = 0.0, done = -1.0;
    long idle = -1, peak = -1;

    if (shown >= 0.0 && clicking)
    {
        XTestFakeMotionEvent (display, -1, watch.left + clickX, watch.top + clickY, CurrentTime);
        idle = awaitRest (&watch, nowMs() + timeout);
        resetPeak (watch.pid);
        clicked = nowMs();
        click (display);
        done = awaitPoints (&watch, results, resultCount, clicked + timeout);
        peak = statusKb (watch.pid, "VmHWM");
    }

    endChild (watch.pid);

    /* The next program's window may open where this one was before the server has taken
       it away, and show these pixels until it paints its own: wait until they are gone. */
    const Point* last = clicking && done >= 0.0 ? results : points;
    const int lastCount = clicking && done >= 0.0 ? resultCount : count;

    for (const double clearBy = nowMs() + 5000.0; shown >= 0.0 && nowMs() < clearBy;)
    {
        if (!frameShown (display, watch.root, watch.left, watch.top, last, lastCount))
            break;

        pause200us();
    }

    XCloseDisplay (display);

    if (shown < 0.0)
    {
        fprintf (stderr, "%s: no complete frame of %s within %.0f ms\n", name, argv[3], timeout);
        return 2;
    }

    if (!clicking)
    {
        printf ("%.3f\n", shown - start);
        return 0;
    }

    if (done < 0.0)
    {
        fprintf (stderr, "%s: no result of the click at %d,%d within %.0f ms\n", name, clickX, clickY, timeout);
        return 2;
    }

    printf ("%.3f %ld %ld\n", done - clicked, idle, peak);
    return 0;
}
