/*
** bench_startup: start-up of the installer to its first drawn window, and
** its peak memory, beside the same for a bare FLTK window of the same
** size (bare_window), measured in one run on a private Xvfb display
** started with -noreset.
**
**   bench_startup <floor program> <program>... [benchmark options]
**
** Each iteration starts the program with an empty home folder and times
** from the fork to the end of its first drawing: the bench watches the
** display's root window with the DAMAGE extension and takes the last
** drawing of the first burst (the program draws nothing more for a quarter
** of a second). The program is then killed; its peak memory is the
** maximum resident set size the system reports for it (counter
** peak_rss_kb). The ratios to the floor are printed at the end.
*/
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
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

#include <benchmark/benchmark.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

const double QUIET_SECONDS = 0.25, GIVE_UP_SECONDS = 20;

Display *display;
int damage_event_base;
pid_t xvfb_pid;
std::string home;

void fail(const std::string &why) {
  fprintf(stderr, "bench_startup: %s\n", why.c_str());
  if (xvfb_pid > 0) kill(xvfb_pid, SIGTERM);
  exit(1);
}

/* Starts Xvfb -noreset on a free display and connects to it. */
void start_display(void) {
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
  if (n <= 0) fail("Xvfb did not start");
  std::string name = ":" + std::string(number, strcspn(number, "\n"));
  setenv("DISPLAY", name.c_str(), 1);
  display = XOpenDisplay(name.c_str());
  if (!display) fail("cannot open display " + name);
  int error_base = 0;
  if (!XDamageQueryExtension(display, &damage_event_base, &error_base))
    fail("the display has no DAMAGE extension");
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XDamageCreate(display, root, XDamageReportRawRectangles);
  XSync(display, False);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/* Handles the events that are there; the time of the last drawing. */
void read_events(Clock::time_point *last_drawing, bool *mapped) {
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) *mapped = true;
    if (event.type == damage_event_base + XDamageNotify && *mapped) *last_drawing = Clock::now();
  }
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

struct Launch {
  double first_drawn; /* seconds from fork to the end of the first drawing */
  long peak_rss_kb;
};

Launch launch(const char *program) {
  XSync(display, False);
  Clock::time_point last_drawing{}, unused{};
  bool mapped = false;
  read_events(&unused, &mapped); /* forget what came before */
  mapped = false;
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
  kill(child, SIGKILL);
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) fail("lost the child");
  return {seconds(last_drawing - start), usage.ru_maxrss};
}

/* program: mean seconds to the first drawing, mean peak memory in KB */
std::map<std::string, std::pair<double, double>> results;

void startup(benchmark::State &state, const char *program) {
  double total_s = 0, total_kb = 0;
  for (auto _ : state) {
    Launch l = launch(program);
    state.SetIterationTime(l.first_drawn);
    total_s += l.first_drawn;
    total_kb += (double)l.peak_rss_kb;
  }
  double n = (double)state.iterations();
  state.counters["peak_rss_kb"] = total_kb / n;
  results[program] = {total_s / n, total_kb / n};
}

std::string base_name(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (argc < 3) {
    fprintf(stderr, "usage: bench_startup <floor program> <program>... [benchmark options]\n");
    return 2;
  }
  home = support::make_temp_folder("bench-startup");
  start_display();
  std::vector<std::string> names;
  for (int i = 1; i < argc; i++) {
    names.push_back("startup/" + base_name(argv[i]));
    benchmark::RegisterBenchmark(names.back().c_str(), startup, argv[i])
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto floor = results.find(argv[1]);
  for (int i = 2; i < argc && floor != results.end(); i++) {
    auto r = results.find(argv[i]);
    if (r == results.end()) continue;
    printf("%s: start-up %.2f times the bare window's, peak memory %+.2f MB "
           "(%.2f MB beside %.2f MB)\n",
           names[i - 1].c_str(), r->second.first / floor->second.first,
           (r->second.second - floor->second.second) / 1024.0, r->second.second / 1024.0,
           floor->second.second / 1024.0);
  }
  XCloseDisplay(display);
  kill(xvfb_pid, SIGTERM);
  waitpid(xvfb_pid, nullptr, 0);
  if (!support::remove_tree(home))
    fprintf(stderr, "bench_startup: could not remove %s\n", home.c_str());
  return 0;
}
