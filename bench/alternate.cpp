/*
** The alternating harness (alternate.h): registration, the shuffled
** order of the repetitions, and the printed figures.
*/
#include "alternate.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace bench {

namespace {

// Benchmark programs register cases, measures, comparisons and checks in the lists below, then
// call run, which parses the options and picks the cases whose names match. run_cases calls each
// chosen case and gathers its seconds, while the repetitions themselves may add measure values
// through record. The checks come next, then the three print functions reduce the samples to
// medians, minima and maxima. Registration has to be finished before run, because it keeps
// pointers into the list of cases.
struct Case {
  std::string name;
  Repetition repetition;
  std::vector<double> seconds;
  std::map<std::string, std::vector<double>> measures;
};

// Both cases are held by name and looked up only at printing, so a comparison may be added before
// its cases.
struct Comparison {
  std::string work, floor, measure; /* measure empty: the times */
};

std::vector<Case> cases;
std::vector<Comparison> comparisons;
std::vector<std::pair<std::string, std::string>> measures; /* name, unit */
std::vector<std::function<void()>> checks;
std::string program_name = "bench";
// Empty outside repetitions; fail puts it before the message when it is set.
std::string running;

// The pointer leads into the vector, so a later add_case that makes it grow leaves the pointer
// dangling.
Case *find_case(const std::string &name) {
  for (Case &c : cases)
    if (c.name == name) return &c;
  return nullptr;
}

// Sorts its own copy, so the caller's samples keep the order they were taken in. An even count
// averages the middle two: 10, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double least(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

struct Options {
  long repetitions = LEAST_REPETITIONS;
  std::vector<std::string> filters;
  unsigned long seed = 0;
  bool seeded = false, samples = false;
};

long number_option(const char *text, const char *option) {
  char *end = nullptr;
  long n = strtol(text ? text : "", &end, 10);
  // A null text means the option came last on the command line. A non-zero *end catches trailing
  // characters, as in "15x".
  if (!text || !*text || *end || n < 0) fail(std::string(option) + " needs a number");
  return n;
}

Options parse_options(int argc, char **argv, int first) {
  Options o;
  for (int i = first; i < argc; i++) {
    std::string a = argv[i];
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--repetitions") o.repetitions = number_option(value, "--repetitions"), i++;
    else if (a == "--filter" && value) o.filters.push_back(value), i++;
    else if (a == "--seed") o.seed = (unsigned long)number_option(value, "--seed"), o.seeded = true, i++;
    else if (a == "--samples") o.samples = true;
    else fail("unknown option " + a + " (--repetitions N, --filter TEXT, --seed N, --samples)");
  }
  if (o.repetitions < 1) fail("--repetitions needs at least 1");
  return o;
}

/* One repetition of every chosen case in turn, untimed (caches, first
** allocations), then the timed ones shuffled together. */
void run_cases(const Options &o, std::vector<Case *> chosen) {
  // One generator drives both shuffles, so the seed decides the warm-up order as well as the timed
  // one. The vector is a copy, which leaves the caller's printing order alone.
  std::mt19937 order((std::mt19937::result_type)o.seed);
  std::shuffle(chosen.begin(), chosen.end(), order);
  for (Case *c : chosen) {
    running = c->name;
    c->repetition();
    // Drops what the untimed repetition recorded, so that measures cover the same repetitions as
    // the times.
    c->measures.clear();
  }
  std::vector<Case *> turns;
  // Each case enters once per repetition: 3 cases at 15 repetitions make 45 turns to shuffle.
  for (Case *c : chosen) turns.insert(turns.end(), (size_t)o.repetitions, c);
  std::shuffle(turns.begin(), turns.end(), order);
  for (Case *c : turns) {
    running = c->name;
    double s = c->repetition();
    // Written as a negation so that NaN is refused along with negative times.
    if (!(s >= 0)) fail("a repetition gave no time");
    c->seconds.push_back(s);
    if (o.samples) printf("sample %s %.9f\n", c->name.c_str(), s);
  }
  // A check that fails later is then not blamed on the last case run.
  running.clear();
}

void print_times(const std::vector<Case *> &chosen) {
  size_t width = 4;
  for (Case *c : chosen) width = std::max(width, c->name.size());
  printf("%-*s %12s %12s %12s\n", (int)width, "case", "median ms", "min ms", "max ms");
  for (Case *c : chosen)
    printf("%-*s %12.3f %12.3f %12.3f\n", (int)width, c->name.c_str(), median(c->seconds) * 1e3,
           least(c->seconds) * 1e3, most(c->seconds) * 1e3);
}

void print_measures(const std::vector<Case *> &chosen) {
  for (const auto &m : measures) {
    printf("\n%s (%s): median, min, max\n", m.first.c_str(), m.second.c_str());
    for (Case *c : chosen) {
      auto v = c->measures.find(m.first);
      if (v == c->measures.end()) continue;
      printf("  %-40s %10.2f %10.2f %10.2f\n", c->name.c_str(), median(v->second), least(v->second),
             most(v->second));
    }
  }
}

void print_comparisons(void) {
  bool heading = false;
  for (const Comparison &k : comparisons) {
    Case *w = find_case(k.work), *f = find_case(k.floor);
    // A case left out by the filters has no seconds, so its comparisons are skipped and no median
    // of nothing is divided.
    if (!w || !f || w->seconds.empty() || f->seconds.empty()) continue;
    if (!heading) printf("\nbeside the floors (medians; in brackets the minima):\n");
    heading = true;
    // Times are compared as a ratio: medians of 12 ms and 8 ms print as 1.50 times.
    if (k.measure.empty()) {
      printf("  %s / %s: %.2f times (%.2f)\n", k.work.c_str(), k.floor.c_str(),
             median(w->seconds) / median(f->seconds), least(w->seconds) / least(f->seconds));
      continue;
    }
    const std::vector<double> &wm = w->measures[k.measure], &fm = f->measures[k.measure];
    if (wm.empty() || fm.empty()) continue;
    std::string unit;
    for (const auto &m : measures)
      if (m.first == k.measure) unit = m.second;
    // Measures are compared by a signed difference: medians of 30 and 32.5 print as -2.50.
    printf("  %s - %s: %+.2f %s of %s\n", k.work.c_str(), k.floor.c_str(), median(wm) - median(fm),
           unit.c_str(), k.measure.c_str());
  }
}

}  // namespace

void add_case(const std::string &name, Repetition repetition) {
  // Names must be unique, since find_case stops at the first match and record would never reach a
  // second.
  if (find_case(name)) fail("two cases named " + name);
  cases.push_back({name, std::move(repetition), {}, {}});
}

void add_ratio(const std::string &work, const std::string &floor) {
  comparisons.push_back({work, floor, ""});
}

void add_check(std::function<void()> check) { checks.push_back(std::move(check)); }

void add_measure(const std::string &measure, const std::string &unit) {
  measures.push_back({measure, unit});
}

void record(const std::string &case_name, const std::string &measure, double value) {
  Case *c = find_case(case_name);
  // A value for an unknown case is dropped silently; one under a measure never given to
  // add_measure is kept but gets no table.
  if (c) c->measures[measure].push_back(value);
}

void add_difference(const std::string &work, const std::string &floor, const std::string &measure) {
  comparisons.push_back({work, floor, measure});
}

int run(const char *program, int argc, char **argv, int first) {
  // Set before the options are parsed, so that a bad option is reported under this name.
  program_name = program;
  Options o = parse_options(argc, argv, first);
  if (!o.seeded) o.seed = (unsigned long)std::chrono::steady_clock::now().time_since_epoch().count();
  std::vector<Case *> chosen;
  for (Case &c : cases) {
    bool wanted = o.filters.empty();
    for (const std::string &f : o.filters) wanted = wanted || c.name.find(f) != std::string::npos;
    if (wanted) chosen.push_back(&c);
  }
  if (chosen.empty()) fail("no case matches the filters");
  printf("%s: %ld timed repetitions of each of %zu cases, shuffled together (--seed %lu), "
         "after one untimed; %u hardware threads\n",
         program, o.repetitions, chosen.size(), o.seed, std::thread::hardware_concurrency());
  // Shows the heading before the long run even when the output is buffered.
  fflush(stdout);
  run_cases(o, chosen);
  for (auto &check : checks) check();
  print_times(chosen);
  print_measures(chosen);
  print_comparisons();
  return 0;
}

void name_program(const char *program) { program_name = program; }

void fail(const std::string &why) {
  fprintf(stderr, "%s: %s%s%s\n", program_name.c_str(), running.empty() ? "" : running.c_str(),
          running.empty() ? "" : ": ", why.c_str());
  // exit runs the atexit handlers, through which the programs remove their temporary folders, but
  // does not destroy the callers' local objects.
  exit(1);
}

// The reference follows the running case, so copy the string to keep a name beyond its repetition.
const std::string &current_case(void) { return running; }

}  // namespace bench
