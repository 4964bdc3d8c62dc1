/*
** bench_startup: start-up of the installer to its first drawn window, and
** its peak memory, beside its floor, a program that draws the same first
** page and nothing else (welcome_window), and for reference a bare FLTK
** window of the same size (bare_window), all in one run on a private
** Xvfb display started with -noreset.
**
**   bench_startup <same-page floor> <bare window> <program>... [harness options]
**
** Each repetition starts the program with an empty home folder and times
** from the fork to the end of its first drawing: the bench watches the
** display's root window with the DAMAGE extension and takes the last
** drawing of the first burst (the program draws nothing more for a quarter
** of a second). Then it reads what the window shows and the program is
** killed; its peak memory is the high-water mark of its resident set
** (VmHWM of /proc/<pid>/status: the rusage of a forked child would also
** count the bench's own pages before the exec). Every program's first page must equal the floor's pixel
** for pixel, or the bench fails.
*/
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include "alternate.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

const double QUIET_SECONDS = 0.25, GIVE_UP_SECONDS = 20;

Display *display;
int damage_event_base;
pid_t xvfb_pid;
std::string home;

void fail(const std::string &why) { bench::fail(why); }

void stop_display(void) {
  if (xvfb_pid <= 0) return;
  kill(xvfb_pid, SIGTERM);
  waitpid(xvfb_pid, nullptr, 0);
  xvfb_pid = 0;
}

/* Starts Xvfb -noreset on a display it picks; the display's name, or ""
** when it did not start. */
std::string start_xvfb(void) {
  int fds[2];
  if (pipe(fds) != 0) fail("no pipe");
  xvfb_pid = fork();
  if (xvfb_pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
           "0", "800x600x24", (char *)nullptr);
    _exit(127);
  }
  close(fds[1]);
  char number[16] = {0};
  ssize_t n = read(fds[0], number, sizeof number - 1);
  close(fds[0]);
  if (n <= 0) return "";
  return ":" + std::string(number, strcspn(number, "\n"));
}

/* Starts a private display and connects to it. Two servers started at
** once by others can pick the same free number, and one of them then
** fails: a few tries. */
void start_display(void) {
  std::string name;
  for (int attempt = 0; attempt < 5 && !display; attempt++) {
    if (attempt > 0) stop_display();
    name = start_xvfb();
    if (!name.empty()) display = XOpenDisplay(name.c_str());
  }
  if (!display) fail("no private Xvfb display could be started and opened");
  setenv("DISPLAY", name.c_str(), 1);
  int error_base = 0;
  if (!XDamageQueryExtension(display, &damage_event_base, &error_base))
    fail("the display has no DAMAGE extension");
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/* Handles the events that are there; the time of the last drawing and
** the window mapped last. */
void read_events(Clock::time_point *last_drawing, Window *mapped) {
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) *mapped = event.xmap.window;
    if (event.type == damage_event_base + XDamageNotify && *mapped) *last_drawing = Clock::now();
  }
}

/* What a window shows: its size and its pixels as 0xRRGGBB. */
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
};

Picture read_window(Window window) {
  Picture p;
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) fail("cannot read the window's size");
  XImage *image = XGetImage(display, window, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes,
                            ZPixmap);
  if (!image) fail("cannot read the window's pixels");
  p.w = a.width;
  p.h = a.height;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++) p.pixels.push_back((uint32_t)(XGetPixel(image, x, y) & 0xFFFFFF));
  XDestroyImage(image);
  return p;
}

/* "" when the pictures are equal, else where they first differ. */
std::string difference(const Picture &a, const Picture &b) {
  if (a.w != b.w || a.h != b.h)
    return std::to_string(a.w) + " x " + std::to_string(a.h) + " beside " + std::to_string(b.w) +
           " x " + std::to_string(b.h);
  long differing = 0, first = -1;
  for (size_t i = 0; i < a.pixels.size(); i++)
    if (a.pixels[i] != b.pixels[i]) {
      differing++;
      if (first < 0) first = (long)i;
    }
  if (!differing) return "";
  return std::to_string(differing) + " pixels differ, the first at (" +
         std::to_string(first % a.w) + ", " + std::to_string(first / a.w) + ")";
}

/* Waits up to timeout seconds for the display connection to be readable. */
void wait_readable(double timeout) {
  int fd = ConnectionNumber(display);
  fd_set set;
  FD_ZERO(&set);
  FD_SET(fd, &set);
  struct timeval tv = {(time_t)timeout, (suseconds_t)((timeout - (long)timeout) * 1e6)};
  select(fd + 1, &set, nullptr, nullptr, &tv);
}

/* The high-water mark of a running process's resident set, in KB. */
long resident_peak_kb(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE *f = fopen(path.c_str(), "r");
  if (!f) fail("cannot read " + path);
  char line[256];
  long kb = -1;
  while (kb < 0 && fgets(line, sizeof line, f))
    if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, nullptr, 10);
  fclose(f);
  if (kb < 0) fail("no VmHWM in " + path);
  return kb;
}

struct Launch {
  double first_drawn; /* seconds from fork to the end of the first drawing */
  long peak_rss_kb;
  Picture picture;
};

Launch launch(const char *program) {
  XSync(display, False);
  Clock::time_point last_drawing{}, unused{};
  Window mapped = 0;
  read_events(&unused, &mapped); /* forget what came before */
  mapped = 0;
  Clock::time_point start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    setenv("HOME", home.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    execl(program, program, (char *)nullptr);
    _exit(127);
  }
  if (child < 0) fail("cannot fork");
  for (;;) {
    read_events(&last_drawing, &mapped);
    Clock::time_point now = Clock::now();
    bool drawn = last_drawing != Clock::time_point{};
    if (drawn && seconds(now - last_drawing) >= QUIET_SECONDS) break;
    if (seconds(now - start) > GIVE_UP_SECONDS) fail(std::string(program) + " drew nothing");
    wait_readable(drawn ? QUIET_SECONDS - seconds(now - last_drawing) : 0.05);
  }
  Picture picture = read_window(mapped);
  long peak_kb = resident_peak_kb(child);
  kill(child, SIGKILL);
  int status = 0;
  if (waitpid(child, &status, 0) != child) fail("lost the child");
  return {seconds(last_drawing - start), peak_kb, picture};
}

/* The first picture of every program. */
std::map<std::string, Picture> first_pictures;

double startup(const char *program, const std::string &name) {
  Launch l = launch(program);
  bench::record(name, "peak memory", (double)l.peak_rss_kb / 1024.0);
  if (!first_pictures.count(program)) first_pictures[program] = l.picture;
  return l.first_drawn;
}

std::string base_name(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

/* Every program but the bare window drew the floor's page. */
void check_pictures(int count, char **programs) {
  const Picture &floor = first_pictures[programs[0]];
  for (int i = 2; i < count; i++) {
    auto p = first_pictures.find(programs[i]);
    if (p == first_pictures.end()) continue;
    std::string d = difference(floor, p->second);
    if (!d.empty())
      fail(base_name(programs[i]) + " drew another first page than " + base_name(programs[0]) +
           ": " + d);
    printf("%s drew the first page of %s, pixel for pixel (%d x %d)\n", base_name(programs[i]).c_str(),
           base_name(programs[0]).c_str(), floor.w, floor.h);
  }
}

void clean_up(void) {
  if (display) XCloseDisplay(display);
  display = nullptr;
  stop_display();
  if (!home.empty() && !support::remove_tree(home))
    fprintf(stderr, "bench_startup: could not remove %s\n", home.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  bench::name_program("bench_startup");
  int programs = 1;
  while (programs < argc && strncmp(argv[programs], "--", 2) != 0) programs++;
  if (programs < 4) {
    fprintf(stderr, "usage: bench_startup <same-page floor> <bare window> <program>... "
                    "[harness options]\n");
    return 2;
  }
  home = support::make_temp_folder("bench-startup");
  atexit(clean_up);
  start_display();
  std::vector<std::string> names;
  for (int i = 1; i < programs; i++) names.push_back("startup/" + base_name(argv[i]));
  for (int i = 1; i < programs; i++) {
    const char *program = argv[i];
    std::string name = names[(size_t)i - 1];
    bench::add_case(name, [program, name] { return startup(program, name); });
  }
  bench::add_measure("peak memory", "MB");
  for (size_t i = 2; i < names.size(); i++) {
    bench::add_ratio(names[i], names[0]);
    bench::add_difference(names[i], names[0], "peak memory");
  }
  bench::add_ratio(names[0], names[1]);
  bench::add_difference(names[0], names[1], "peak memory");
  for (size_t i = 2; i < names.size(); i++) {
    bench::add_ratio(names[i], names[1]);
    bench::add_difference(names[i], names[1], "peak memory");
  }
  bench::add_check([programs, argv] { check_pictures(programs - 1, argv + 1); });
  return bench::run("bench_startup", argc, argv, programs);
}
