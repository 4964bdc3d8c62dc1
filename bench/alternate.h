/*
** The benchmarks' one harness: every case of a program runs in the same
** run as its floors, their repetitions shuffled together at random, so
** that each meets the same states of a busy machine; then each case is
** printed with its median, minimum and maximum, and each comparison as
** the ratio of the medians (and of the minima, the runs a busy machine
** disturbed least).
**
** A case is a function that does one repetition: its own set-up, untimed,
** then the timed work, of which it gives back the seconds (a Stopwatch
** measures them). A repetition that goes wrong ends the program through
** bench::fail: a benchmark never prints the figures of a wrong result.
**
** Options every benchmark program takes:
**   --repetitions N   timed repetitions of each case (default and least: 15)
**   --filter TEXT     only the cases whose names contain TEXT (given more
**                     than once: those that contain any of them)
**   --seed N          the order of the repetitions (default: from the clock)
**   --samples         also print every timed repetition, one line each:
**                     "sample <case> <seconds>" (for scripts that merge runs)
** A program's own options come before these.
*/
#ifndef TOLVEX_BENCH_ALTERNATE_H
#define TOLVEX_BENCH_ALTERNATE_H

#include <chrono>
#include <functional>
#include <string>

namespace bench {

enum { LEAST_REPETITIONS = 15 };

/* One repetition of a case: the seconds of its timed part. */
typedef std::function<double()> Repetition;

/* Times the work between its start (made or restart()) and seconds(). */
class Stopwatch {
public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  void restart() { start_ = std::chrono::steady_clock::now(); }
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

private:
  std::chrono::steady_clock::time_point start_;
};

/* Registers a case; cases print in the order they were added. */
void add_case(const std::string &name, Repetition repetition);

/* Prints work's median time over floor's (both cases). */
void add_ratio(const std::string &work, const std::string &floor);

/* A second figure of a case (for example its peak memory), recorded by
** its repetitions with record(); printed with its own median, minimum and
** maximum in unit, and the difference of the medians with floor's when
** floor is not empty. */
void add_measure(const std::string &measure, const std::string &unit);
void record(const std::string &case_name, const std::string &measure, double value);
void add_difference(const std::string &work, const std::string &floor, const std::string &measure);

/* A check of the results, run after the repetitions and before anything
** is printed (it ends the program through fail when they are wrong). */
void add_check(std::function<void()> check);

/* Runs every case (argv holds the options above, from argv[first] on);
** the program's exit status. */
int run(const char *program, int argc, char **argv, int first = 1);

/* The program's name for messages (run sets it too; call it first where
** the set-up can fail). */
void name_program(const char *program);

/* Ends the program with a message naming it. */
[[noreturn]] void fail(const std::string &why);

/* The repetition being run: its case name, for messages. */
const std::string &current_case(void);

}  // namespace bench

#endif
