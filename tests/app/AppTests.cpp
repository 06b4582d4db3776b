#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Last: the X headers define macros (None, Bool, Status) that would clash with the ones above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace
{
using namespace std::chrono_literals;

struct Rgb
{
    int r, g, b;
};

bool near (Rgb a, unsigned argb, int tolerance)
{
    return std::abs (a.r - (int) ((argb >> 16) & 0xff)) <= tolerance &&
           std::abs (a.g - (int) ((argb >> 8) & 0xff)) <= tolerance &&
           std::abs (a.b - (int) (argb & 0xff)) <= tolerance;
}

std::optional<Window> findWindow (Display* display, Window w, const std::string& title)
{
    // The framework sets WM_NAME as UTF-8 text, which XFetchName does not return: read the
    // property's bytes (the title is plain ASCII).
    XTextProperty property{};

    if (XGetWMName (display, w, &property) != 0 && property.value != nullptr)
    {
        const std::string found (reinterpret_cast<const char*> (property.value), property.nitems);
        XFree (property.value);
        XWindowAttributes a{};

        if (found == title && XGetWindowAttributes (display, w, &a) != 0 && a.map_state == IsViewable &&
            a.width >= 400)
            return w;
    }

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;

    if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
        return std::nullopt;

    std::optional<Window> result;

    for (unsigned i = 0; i < count && ! result; ++i)
        result = findWindow (display, children[i], title);

    if (children != nullptr)
        XFree (children);

    return result;
}

// Polls every 100 ms and returns as soon as the condition holds. The condition runs at least once,
// even with a limit of zero.
bool waitFor (std::chrono::milliseconds limit, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + limit;

    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;

        std::this_thread::sleep_for (100ms);
    }

    // One last look, for a condition that came true during the final sleep.
    return condition();
}

/** Runs the app with its own home folder, so its settings file lands in a throwaway place: on a
    display of its own when one is named, with a settings file to start from when one is given. */
class AppProcess
{
public:
    explicit AppProcess (const std::string& display = {}, const std::string& settings = {})
    {
        char folder[] = "/tmp/kelvane-app-XXXXXX";
        home = mkdtemp (folder);

        if (! settings.empty())
        {
            std::system (("mkdir -p '" + home + "/.config'").c_str());
            std::ofstream (settingsFile()) << settings;
        }

        const std::string homeVar = "HOME=" + home;
        std::vector<std::string> env{homeVar};

        if (! display.empty())
            env.push_back ("DISPLAY=" + display);

        for (char** e = environ; *e != nullptr; ++e)
            if (std::string (*e).rfind ("HOME=", 0) != 0 &&
                (display.empty() || std::string (*e).rfind ("DISPLAY=", 0) != 0))
                env.emplace_back (*e);

        std::vector<char*> envp;
        for (auto& s : env)
            envp.push_back (s.data());
        envp.push_back (nullptr);

        std::string path = KELVANE_STANDALONE;
        char* argv[] = {path.data(), nullptr};
        started = posix_spawn (&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
    }

    ~AppProcess()
    {
        // A process already reaped by waitForExit must not be signalled, since its pid may belong
        // to another process by now. Otherwise waitpid makes sure the app is gone before its home
        // folder is removed.
        if (started && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }

        std::system (("rm -rf '" + home + "'").c_str());
    }

    /** Exit status once the process has ended within the limit. */
    std::optional<int> waitForExit (std::chrono::milliseconds limit)
    {
        int status = 0;
        const auto ended = waitFor (limit, [&] { return waitpid (pid, &status, WNOHANG) == pid; });

        if (! ended)
            return std::nullopt;

        exited = true;
        // Death by a signal is reported the way shells do it, so a crash never looks like a clean
        // exit: SIGSEGV (11) gives 139.
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    /** Where the framework keeps the app's settings on Linux. */
    std::string settingsFile() const { return home + "/.config/Kelvane.settings"; }

    pid_t pid = 0;
    bool started = false;
    bool exited = false;
    std::string home;
};

/** An X server of its own with one screen of a given size, for as long as it lives. */
class ScreenOfItsOwn
{
public:
    explicit ScreenOfItsOwn (const std::string& size)
    {
        // A display number of this process's own, well clear of xvfb-run's.
        name = ":" + std::to_string (400 + getpid() % 500);
        std::string program = "Xvfb", screen = "0", depth = size + "x24", noTcp = "-nolisten", tcp = "tcp";
        std::string flag = "-screen";
        char* argv[] = {program.data(), name.data(),  flag.data(), screen.data(),
                        depth.data(),   noTcp.data(), tcp.data(),  nullptr};
        started = posix_spawnp (&pid, "Xvfb", nullptr, nullptr, argv, environ) == 0;

        if (started)
            waitFor (10s, [this] { return (display = XOpenDisplay (name.c_str())) != nullptr; });
    }

    ~ScreenOfItsOwn()
    {
        if (display != nullptr)
            XCloseDisplay (display);

        if (started)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    std::string name;
    Display* display = nullptr;
    pid_t pid = 0;
    bool started = false;
};

/** A top-level window's place on the screen. */
struct Placement
{
    int x, y, width, height;
};

Placement placementOf (Display* display, Window window)
{
    XWindowAttributes a{};
    XGetWindowAttributes (display, window, &a);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

/** The app's window, once it has opened (up to 30 s). */
std::optional<Window> appWindow (Display* display)
{
    std::optional<Window> window;
    waitFor (30s, [&]
             { return (window = findWindow (display, DefaultRootWindow (display), "Kelvane")).has_value(); });
    return window;
}

void savePpm (XImage* image, const std::string& file)
{
    std::ofstream out (file, std::ios::binary);
    out << "P6\n" << image->width << " " << image->height << "\n255\n";

    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
        {
            const auto p = XGetPixel (image, x, y);
            const char rgb[] = {(char) ((p >> 16) & 0xff), (char) ((p >> 8) & 0xff), (char) (p & 0xff)};
            out.write (rgb, 3);
        }
}
} // namespace

TEST (StandaloneApp, OpensItsWindowPaintsTheEditorAndClosesCleanly)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs a display (run under xvfb-run)";

    // A desktop's window manager creates these atoms; a bare X server has none until asked, and
    // the framework only advertises the close protocol when they exist.
    const auto wmProtocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto wmDeleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);

    AppProcess app;
    ASSERT_TRUE (app.started);

    std::optional<Window> window;
    ASSERT_TRUE (waitFor (
        30s,
        [&] { return (window = findWindow (display, DefaultRootWindow (display), "Kelvane")).has_value(); }))
        << "no window titled Kelvane appeared";

    XWindowAttributes attributes{};
    ASSERT_NE (XGetWindowAttributes (display, *window, &attributes), 0);
    EXPECT_GE (attributes.width, 800);
    EXPECT_GE (attributes.height, 990);

    // Screenshots until the editor shows (a loaded machine may take a while to paint it).
    struct Counts
    {
        int header = 0, panel = 0, teal = 0, title = 0;
        bool looksPainted() const { return header > 5000 && panel > 50000 && teal > 100 && title > 50; }
    } counts;

    waitFor (20s,
             [&]
             {
                 XImage* shot = XGetImage (display, *window, 0, 0, (unsigned) attributes.width,
                                           (unsigned) attributes.height, AllPlanes, ZPixmap);
                 if (shot == nullptr)
                     return false;

                 counts = {};
                 for (int y = 0; y < shot->height; ++y)
                     for (int x = 0; x < shot->width; ++x)
                     {
                         const auto p = XGetPixel (shot, x, y);
                         const Rgb c{(int) ((p >> 16) & 0xff), (int) ((p >> 8) & 0xff), (int) (p & 0xff)};
                         counts.header += near (c, 0x1c1040, 4) ? 1 : 0; // header bar
                         counts.panel += near (c, 0x1f1848, 6) ? 1 : 0;  // panel insides
                         counts.teal += near (c, 0x22ddcc, 40) ? 1 : 0;  // spatial bands accents
                         counts.title += near (c, 0xdd66ff, 20) ? 1 : 0; // first run of the title
                     }

                 savePpm (shot, "app-window.ppm");
                 XDestroyImage (shot);
                 return counts.looksPainted();
             });

    EXPECT_GT (counts.header, 5000) << "header bar";
    EXPECT_GT (counts.panel, 50000) << "panels";
    EXPECT_GT (counts.teal, 100) << "spatial bands accents";
    EXPECT_GT (counts.title, 50) << "title";

    // Close it as a window manager would: WM_DELETE_WINDOW to the top-level window.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = *window;
    close.xclient.message_type = wmProtocols;
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long) wmDeleteWindow;
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, *window, False, NoEventMask, &close);
    XFlush (display);

    const auto status = app.waitForExit (20s);
    ASSERT_TRUE (status.has_value()) << "the app did not quit";
    EXPECT_EQ (*status, 0);
    XCloseDisplay (display);
}

TEST (StandaloneApp, OpensWhollyOnALaptopScreenAtTheLargestSizeThatFits)
{
    ScreenOfItsOwn screen ("1366x768");
    ASSERT_NE (screen.display, nullptr) << "no X server of its own on " << screen.name;

    // The first time, and again where it was left at a size that no longer fits.
    const std::string settingsFromALargerScreen =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"windowX\" val=\"900\"/>\n  <VALUE name=\"windowY\" val=\"-140\"/>\n"
        "  <VALUE name=\"editorWidth\" val=\"1200\"/>\n</PROPERTIES>\n";

    for (const auto& settings : {std::string(), settingsFromALargerScreen})
    {
        AppProcess app (screen.name, settings);
        ASSERT_TRUE (app.started);
        const auto window = appWindow (screen.display);
        ASSERT_TRUE (window.has_value()) << "no window titled Kelvane appeared";

        // The framework's window settles its size once it is on screen.
        std::this_thread::sleep_for (1s);
        const auto p = placementOf (screen.display, *window);
        SCOPED_TRACE (std::to_string (p.width) + " x " + std::to_string (p.height) + " at " +
                      std::to_string (p.x) + ", " + std::to_string (p.y) +
                      (settings.empty() ? ", the first time" : ", left larger"));
        EXPECT_GE (p.x, 0);
        EXPECT_GE (p.y, 0);
        EXPECT_LE (p.x + p.width, 1366);
        EXPECT_LE (p.y + p.height, 768);
        // The largest that fits: within a few pixels of the screen's height.
        EXPECT_GE (p.height, 760);
    }
}

TEST (StandaloneApp, OpensAtTheSizeAndPlaceTheUserLeftItWhereThatFits)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs a display (run under xvfb-run)";
    const auto wmProtocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto wmDeleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);

    const std::string settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
        "  <VALUE name=\"windowX\" val=\"100\"/>\n  <VALUE name=\"windowY\" val=\"80\"/>\n"
        "  <VALUE name=\"editorWidth\" val=\"600\"/>\n</PROPERTIES>\n";
    AppProcess app ({}, settings);
    ASSERT_TRUE (app.started);
    const auto window = appWindow (display);
    ASSERT_TRUE (window.has_value()) << "no window titled Kelvane appeared";
    std::this_thread::sleep_for (1s);

    const auto p = placementOf (display, *window);
    EXPECT_EQ (p.x, 100);
    EXPECT_EQ (p.y, 80);
    // The editor at 600 wide (742 high) inside the window's borders, title bar and banner.
    EXPECT_EQ (p.width, 608);
    EXPECT_EQ (p.height, 742 + 64);

    // Closed as a window manager would; it keeps the size for the next time.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = *window;
    close.xclient.message_type = wmProtocols;
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long) wmDeleteWindow;
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, *window, False, NoEventMask, &close);
    XFlush (display);
    ASSERT_TRUE (app.waitForExit (20s).has_value()) << "the app did not quit";
    std::ifstream in (app.settingsFile());
    const std::string saved ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    EXPECT_NE (saved.find ("name=\"editorWidth\" val=\"600\""), std::string::npos) << saved;
    XCloseDisplay (display);
}
