/*
** The install page with the shipped payload, on a real X display (run
** under xvfb-run -a when there is none). The page's install_dispatch
** seam points at a stand-in for the install dispatcher defined here, a
** recorder that notes what the page shows at every call, fails at a
** chosen index and sets antivirus_hint as the dispatcher would. The administrator answer comes from the platform seam
** plat_effective_uid.
**
** Covered: the body as built, Install greying the buttons and arming the
** first step, a full run of every entry ending on the finish page, single
** steps, the pacing by elapsed time (with exact timers and with timers
** that wait at least 20 ms, as on Windows), failures at the first and later
** entries, the failure text for both administrator answers, with and
** without the anti-virus advice, and every line of the longest failure
** text readable in its scrollable area.
*/
#include <math.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "driver.h"
#include "install.h"
#include "platform.h"
#include "test_ui_pages_support.h"
/* after gtest: Xlib's macros (None, Bool) clash with its names */
#include <FL/Fl_Text_Editor.H>

/* ---- the dispatcher's stand-in --------------------------------------- */

namespace {

struct Call {
  int index;
  std::string dir;
  float progress;
  int install_index;
  std::string status, caption;
  bool any_button_active;
  std::chrono::steady_clock::time_point at;
  double clock; /* install_clock() at the call */
};

struct Recorder {
  std::vector<Call> calls;
  int fail_at = -1;        /* index whose call fails; -1: none */
  int fail_result = -1;
  int fail_hint = 0;
  std::chrono::steady_clock::time_point first_call;
} recorder;

int recorded_install_entry(const char *dir, int index) {
  antivirus_hint = 0;
  if (recorder.calls.empty()) recorder.first_call = std::chrono::steady_clock::now();
  recorder.calls.push_back({index, dir, (float)install_progress->value(), install_index,
                            install_status->label() ? install_status->label() : "(none)",
                            install_caption->label(),
                            install_back->active() || install_button->active() ||
                                install_cancel->active(),
                            std::chrono::steady_clock::now(), install_clock()});
  if (index == recorder.fail_at) {
    set_error("Unable to write \"%s\".", payload_name[index]);
    antivirus_hint = recorder.fail_hint;
    return recorder.fail_result;
  }
  return index % 3 == 0 ? 1 : 0; /* a positive result also means done */
}

const bool dispatcher_replaced = (install_dispatch = recorded_install_entry, true);

/* The run's start and end as the page calls them: begin_result decides,
** and the calls are counted (a run always ends once it began). */
struct RunRecord {
  int begins = 0, ends = 0, begin_result = 0;
} run_record;
int recorded_begin(const char *) {
  run_record.begins++;
  return run_record.begin_result;
}
void recorded_end(void) { run_record.ends++; }
const bool run_replaced = (install_run_begin = recorded_begin, install_run_end = recorded_end, true);

testing::Environment *const pages_environment =
    testing::AddGlobalTestEnvironment(new PagesEnvironment(&install_page));

const Fl_Align ALIGN_149 = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;

unsigned root_uid(void) { return 0; }
unsigned user_uid(void) { return 1000; }

/* Sets the administrator answer through the POSIX stand-in's user id
** seam. On Windows the token answers and the seam does nothing: a case
** that wants the other answer is reported as not run there (false). */
bool set_admin_answer(bool admin, const std::string &case_name) {
  plat_effective_uid = admin ? root_uid : user_uid;
#ifdef _WIN32
  if (is_admin() != (admin ? 1 : 0)) {
    printf("note: case \"%s\" not run on Windows: it needs the %s answer, and the "
           "system's token gives the other\n",
           case_name.c_str(), admin ? "administrator" : "user");
    return false;
  }
#else
  (void)case_name;
#endif
  return true;
}

const char kNotAdminAdvice[] =
    "\n\nYou may need to run this installer with administrator access to install all files.  "
    "Please right click on this program and select \"Run as Administrator\"\n";
const char kAdminAdvice[] =
    "\n\nThe files or directories may have write permissions blocked or may be stored on a "
    "read-only disc or network drive.  Please try installing on a fresh copy of Arduino in "
    "your directory.\n";
const char kRunningAdvice[] =
    "\nPlease make sure you do not have a copy of Arduino running, as this can block writing "
    "to certain files.\n";
const char kAntivirusAdvice[] =
    "\nAnti-virus software can sometimes falsely interfere with writing this type of file.  "
    "If you are running an anti-virus program, you may need to temporarily disable it.\n";

std::string expected_error_text(const std::string &message, bool admin, bool hint) {
  return message + (admin ? kAdminAdvice : kNotAdminAdvice) + kRunningAdvice +
         (hint ? kAntivirusAdvice : "");
}

std::string display_name(int index) {
  std::string name = payload_name[index];
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

/* How long after entry k's turn (k / PAYLOAD_COUNT s after install_start,
** on the real clock) call c came; negative when it came early. */
double after_turn(const Call &c, int k) {
  double at = std::chrono::duration<double>(c.at.time_since_epoch()).count();
  return at - (install_start + (double)k / PAYLOAD_COUNT);
}

/* ---- timer and clock seams ------------------------------------------- */

/* A timer like Windows': no wait is shorter than 20 ms. Counts the step
** timeouts it arms. */
int coarse_step_arms;
void coarse_timeout(double seconds, Fl_Timeout_Handler handler) {
  if (handler == install_step) coarse_step_arms++;
  Fl::add_timeout(std::max(seconds, 0.02), handler);
}

/* The same timer on a clock of the test's own: arming moves the clock on
** by the wait and the handler runs at the next turn of the event loop, as
** if every timer came exactly on time. What the page does with a coarse
** timer then no longer depends on how busy the machine is. */
double simulated_now;
double simulated_clock(void) { return simulated_now; }
void simulated_coarse_timeout(double seconds, Fl_Timeout_Handler handler) {
  if (handler == install_step) coarse_step_arms++;
  simulated_now += std::max(seconds, 0.02);
  Fl::add_timeout(0, handler);
}

/* Arming the failure, as the page does it: the delay it asks for and
** whether the failure was on the page already, then handed on to the
** timer the test chose. FLTK does not promise how long a timeout waits
** (it takes the lateness of the timeout that arms it off the delay), so
** the tests check the order of events: the entry fails, the failure is
** armed as a later timeout and shown only when that one runs. */
struct FailureArming {
  int count = 0;
  double delay = -1;
  bool shown_when_armed = false;
} failure_arming;
void (*failure_timer)(double, Fl_Timeout_Handler) = nullptr;
void recording_timeout(double seconds, Fl_Timeout_Handler handler) {
  if (handler == install_failed) {
    failure_arming.count++;
    failure_arming.delay = seconds;
    failure_arming.shown_when_armed = install_error_view->visible();
  }
  failure_timer(seconds, handler);
}

/* The failure tests' timer: failures recorded, then through timer. */
void record_failures_through(void (*timer)(double, Fl_Timeout_Handler)) {
  failure_arming = FailureArming();
  failure_timer = timer;
  install_add_timeout = recording_timeout;
}

void expect_failure_armed_once_then_shown(void) {
  EXPECT_EQ(failure_arming.count, 1);
  EXPECT_DOUBLE_EQ(failure_arming.delay, 0.1);  /* the failure shows 0.1 s after the entry */
  EXPECT_FALSE(failure_arming.shown_when_armed);
  EXPECT_TRUE(install_error_view->visible());
}

/* A clock that stands still where the test puts it, for driving single
** steps by hand. */
double frozen_now;
double frozen_clock(void) { return frozen_now; }

/* Freezes the clock at the turn of entry k. */
void clock_at_turn_of(int k) { frozen_now = install_start + (double)k / PAYLOAD_COUNT; }

/* Restores the real clock and timer when a test ends. */
struct Seams {
  double (*clock)(void) = install_clock;
  void (*timeout)(double, Fl_Timeout_Handler) = install_add_timeout;
  ~Seams() {
    install_clock = clock;
    install_add_timeout = timeout;
  }
};

std::string error_view_text(void) {
  char *text = install_error_view->buffer()->text();
  std::string copy = text;
  free(text);
  return copy;
}

/* The page ready for a run: on show, the recorder cleared, failing at
** fail_at. */
void prepare_run(int fail_at, int fail_result = -1, int fail_hint = 0) {
  Fl::remove_timeout(install_step);
  Fl::remove_timeout(install_done);
  Fl::remove_timeout(install_failed);
  wizard->value(install_page);
  recorder = Recorder();
  recorder.fail_at = fail_at;
  recorder.fail_result = fail_result;
  recorder.fail_hint = fail_hint;
  copy_bounded(arduino_dir, sizeof arduino_dir, "/tmp/tolvex_install_page_arduino/");
  settle();
}

bool install_pending(void) {
  return Fl::has_timeout(install_step) || Fl::has_timeout(install_done) ||
         Fl::has_timeout(install_failed);
}

/* ---- the body as built ------------------------------------------------ */

TEST(InstallPage, BodyAsBuiltBeforeTheFooterRule) {
  ASSERT_EQ(install_page->children(), 14);
  EXPECT_EQ(install_page->child(5), install_caption);
  EXPECT_EQ(install_page->child(6), install_progress);
  EXPECT_EQ(install_page->child(7), install_status);
  EXPECT_EQ(install_page->child(8), install_error_view);
  EXPECT_EQ(install_page->child(9)->box(), FL_THIN_DOWN_BOX);  /* footer rule */
  EXPECT_EQ(install_page->child(10), install_back);

  /* The caption is measured for the longest text it will need. */
  fl_font(FL_HELVETICA, 16);
  float width = (float)fl_width("Files to be installed:............");
  EXPECT_EQ(install_caption->box(), FL_NO_BOX);
  EXPECT_EQ(install_caption->x(), 64);
  EXPECT_EQ(install_caption->y(), 80);
  EXPECT_EQ(install_caption->w(), (int)(ceilf(width) + 1.0f));
  EXPECT_EQ(install_caption->h(), fl_height() + fl_descent());
  EXPECT_STREQ(install_caption->label(), "Click Install to begin");
  EXPECT_EQ(install_caption->labelfont(), FL_HELVETICA);
  EXPECT_EQ(install_caption->labelsize(), 16);
  EXPECT_EQ(install_caption->align(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

  EXPECT_NE(dynamic_cast<Fl_Progress *>(install_page->child(6)), nullptr);
  EXPECT_EQ(install_progress->x(), 64);
  EXPECT_EQ(install_progress->y(), 105);
  EXPECT_EQ(install_progress->w(), 372);
  EXPECT_EQ(install_progress->h(), 25);
  EXPECT_EQ(install_progress->label(), nullptr);
  EXPECT_EQ(install_progress->minimum(), 0.0f);
  EXPECT_EQ(install_progress->maximum(), (float)PAYLOAD_COUNT);
  EXPECT_EQ(install_progress->value(), 0.0f);

  EXPECT_EQ(install_status->box(), FL_NO_BOX);
  EXPECT_EQ(install_status->x(), 64);
  EXPECT_EQ(install_status->y(), 136);
  EXPECT_EQ(install_status->w(), 372);
  EXPECT_EQ(install_status->h(), 160);
  ASSERT_NE(install_status->label(), nullptr);
  EXPECT_STREQ(install_status->label(), "");
  EXPECT_EQ(install_status->labelfont(), FL_HELVETICA);
  EXPECT_EQ(install_status->labelsize(), 12);
  EXPECT_EQ(install_status->align(), ALIGN_149);
  EXPECT_TRUE(install_status->visible());

  /* The failure text's area: the status box's place and size, read-only,
  ** hidden until a failure. */
  EXPECT_EQ(install_error_view->x(), 64);
  EXPECT_EQ(install_error_view->y(), 136);
  EXPECT_EQ(install_error_view->w(), 372);
  EXPECT_EQ(install_error_view->h(), 160);
  EXPECT_EQ(dynamic_cast<Fl_Text_Editor *>((Fl_Widget *)install_error_view), nullptr);
  ASSERT_NE(install_error_view->buffer(), nullptr);
  EXPECT_EQ(install_error_view->textfont(), FL_HELVETICA);
  EXPECT_EQ(install_error_view->textsize(), 12);
  EXPECT_FALSE(install_error_view->visible());

  EXPECT_TRUE(install_back->active());
  EXPECT_TRUE(install_button->active());
  EXPECT_TRUE(install_cancel->active());
  EXPECT_FALSE(install_pending());
}

/* ---- starting ----------------------------------------------------------- */

TEST(InstallPage, InstallGreysTheButtonsAndOnlyArmsTheFirstStep) {
  prepare_run(-1);
  int caption_w = install_caption->w(), caption_h = install_caption->h();
  auto pressed = std::chrono::steady_clock::now();
  click_widget(install_button);  /* a real click on "Install" */
  EXPECT_FALSE(install_back->active());
  EXPECT_FALSE(install_button->active());
  EXPECT_FALSE(install_cancel->active());
  EXPECT_STREQ(install_caption->label(), "Files to be installed:");
  EXPECT_EQ(install_caption->w(), caption_w);
  EXPECT_EQ(install_caption->h(), caption_h);
  ASSERT_TRUE(wait_until([] { return !recorder.calls.empty(); }, 30));
  /* the first entry waits 0.01 s, so the greyed page is drawn first */
  EXPECT_GE(std::chrono::duration<double>(recorder.first_call - pressed).count(), 0.009);
  EXPECT_EQ(recorder.calls[0].index, 0);
  EXPECT_FALSE(recorder.calls[0].any_button_active);
}

/* on_install itself: the state right after it, before any timeout fires. */
TEST(InstallPage, OnInstallResetsTheRunAndArmsInstallStep) {
  prepare_run(-1);
  install_index = 42;
  install_progress->value(42);
  on_install(install_button, nullptr);
  EXPECT_EQ(install_index, 0);
  EXPECT_EQ(install_progress->value(), 0.0f);
  EXPECT_TRUE(Fl::has_timeout(install_step));
  EXPECT_FALSE(Fl::has_timeout(install_done));
  EXPECT_TRUE(recorder.calls.empty());
  Fl::remove_timeout(install_step);
}

/* ---- a complete run ----------------------------------------------------- */

TEST(InstallPage, FullRunHandlesEveryEntryInOrderAndEndsOnTheFinishPage) {
  prepare_run(-1);
  auto pressed = std::chrono::steady_clock::now();
  install_button->do_callback();
  ASSERT_TRUE(wait_until([] { return wizard->value() == finish_page; }, 30));
  double elapsed = seconds_since(pressed);

  ASSERT_EQ((int)recorder.calls.size(), PAYLOAD_COUNT);
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    const Call &c = recorder.calls[i];
    SCOPED_TRACE("call " + std::to_string(i));
    EXPECT_EQ(c.index, i);
    EXPECT_EQ(c.dir, "/tmp/tolvex_install_page_arduino/");
    EXPECT_EQ(c.install_index, i);
    EXPECT_EQ(c.progress, (float)i);  /* the steps before it: 0, 1, 2, ... */
    EXPECT_EQ(c.status, display_name(i));
    EXPECT_EQ(c.caption, "Files to be installed:");
    EXPECT_FALSE(c.any_button_active);
    if (HasFailure()) break;
  }
  EXPECT_EQ(install_index, PAYLOAD_COUNT);
  EXPECT_EQ(install_progress->value(), 0.0f);
  EXPECT_EQ(std::string(install_status->label()), display_name(PAYLOAD_COUNT - 1));
  EXPECT_STREQ(install_caption->label(), "Files to be installed:");
  EXPECT_FALSE(install_back->active());
  EXPECT_FALSE(install_button->active());
  EXPECT_FALSE(install_cancel->active());
  EXPECT_FALSE(install_pending());
  /* 0.01 s, then 1 / PAYLOAD_COUNT s per entry: one second in all, never
  ** less; a busy machine makes it longer, so that is a figure, not a check
  ** (InstallPacing checks the pacing on the test's own clock) */
  EXPECT_GE(elapsed, 0.95);
  RecordProperty("run_ms", (int)(elapsed * 1000));
  settle();
  EXPECT_TRUE(finish_page->visible());
  EXPECT_EQ((int)recorder.calls.size(), PAYLOAD_COUNT);
}

/* One step at a time, called directly with the clock standing at entry
** i's turn: after entry i the bar shows i + 1 and the next timeout is
** armed for the next entry's turn, the last one to install_done. Before
** its turn a step installs nothing and waits on. */
TEST(InstallPage, EachStepAdvancesTheBarAndArmsTheNext) {
  Seams seams;
  install_clock = frozen_clock;
  prepare_run(-1);
  install_start = 100.0;
  const int steps[] = {0, 1, 359, PAYLOAD_COUNT - 2, PAYLOAD_COUNT - 1};
  for (int i : steps) {
    SCOPED_TRACE("step " + std::to_string(i));
    Fl::remove_timeout(install_step);
    Fl::remove_timeout(install_done);
    install_index = i;
    clock_at_turn_of(i);
    frozen_now -= 0.0005; /* not yet its turn */
    size_t calls = recorder.calls.size();
    install_step(nullptr);
    EXPECT_EQ(recorder.calls.size(), calls);
    EXPECT_EQ(install_index, i);
    EXPECT_TRUE(Fl::has_timeout(install_step));
    Fl::remove_timeout(install_step);
    clock_at_turn_of(i);
    install_step(nullptr);
    ASSERT_EQ(recorder.calls.size(), calls + 1);
    EXPECT_EQ(recorder.calls.back().index, i);
    EXPECT_EQ(install_index, i + 1);
    EXPECT_EQ(install_progress->value(), (float)(i + 1));
    EXPECT_EQ(std::string(install_status->label()), display_name(i));
    bool last = i + 1 == PAYLOAD_COUNT;
    EXPECT_EQ(Fl::has_timeout(install_step) != 0, !last);
    EXPECT_EQ(Fl::has_timeout(install_done) != 0, last);
    EXPECT_FALSE(Fl::has_timeout(install_failed));
  }
  Fl::remove_timeout(install_step);
  Fl::remove_timeout(install_done);
  EXPECT_EQ(wizard->value(), install_page);
}

TEST(InstallPage, StatusShowsTheNameAfterItsLastSlash) {
  Seams seams;
  install_clock = frozen_clock;
  int slashless = -1, nested = payload_find("libraries/OneWire/OneWire.cpp");
  for (int i = 0; i < PAYLOAD_COUNT && slashless < 0; i++)
    if (!strchr(payload_name[i], '/')) slashless = i;
  ASSERT_GE(slashless, 0);
  ASSERT_GE(nested, 0);
  prepare_run(-1);
  install_start = 100.0;
  install_index = slashless;
  clock_at_turn_of(slashless);
  install_step(nullptr);
  EXPECT_EQ(install_status->label(), payload_name[slashless]);  /* the whole name, attached */
  install_index = nested;
  clock_at_turn_of(nested);
  install_step(nullptr);
  EXPECT_STREQ(install_status->label(), "OneWire.cpp");
  Fl::remove_timeout(install_step);
}

/* ---- pacing by elapsed time ---------------------------------------------- */

/* With exact timers no entry is installed before its turn, k /
** PAYLOAD_COUNT s after the start. How late the latest came is a figure:
** on a busy machine the timers fire late; the coarse-timer test below
** bounds the lateness on the test's own clock. */
TEST(InstallPacing, NoEntryBeforeItsTurn) {
  prepare_run(-1);
  install_button->do_callback();
  ASSERT_TRUE(wait_until([] { return wizard->value() == finish_page; }, 30));
  ASSERT_EQ((int)recorder.calls.size(), PAYLOAD_COUNT);
  double latest = 0;
  for (int k = 0; k < PAYLOAD_COUNT; k++) {
    ASSERT_GE(after_turn(recorder.calls[k], k), 0.0) << "entry " << k;
    latest = std::max(latest, after_turn(recorder.calls[k], k));
  }
  RecordProperty("latest_after_turn_ms", (int)(latest * 1000));
}

/* Timers that wait at least 20 ms, as Windows' do: the run still takes
** about one second, each timer call installing every entry whose turn has
** come, in order, with the bar and the name of each entry as before. The
** time is the test's own clock, which each timer moves on by its wait. */
TEST(InstallPacing, CoarseTimersStillTakeAboutOneSecond) {
  Seams seams;
  install_clock = simulated_clock;
  install_add_timeout = simulated_coarse_timeout;
  simulated_now = 1000.0;
  coarse_step_arms = 0;
  prepare_run(-1);
  install_button->do_callback();
  ASSERT_TRUE(wait_until([] { return wizard->value() == finish_page; }, 30));
  double elapsed = simulated_now - 1000.0;
  EXPECT_GE(elapsed, 1.0);
  EXPECT_LT(elapsed, 1.0 + 0.1); /* the first step's delay and the last timer */
  ASSERT_EQ((int)recorder.calls.size(), PAYLOAD_COUNT);
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    const Call &c = recorder.calls[i];
    SCOPED_TRACE("call " + std::to_string(i));
    EXPECT_EQ(c.index, i);
    EXPECT_EQ(c.progress, (float)i);
    EXPECT_EQ(c.status, display_name(i));
    double turn = install_start + (double)i / PAYLOAD_COUNT;
    EXPECT_GE(c.clock, turn) << "installed before its turn";
    EXPECT_LE(c.clock, turn + 0.02 + 1e-9) << "left waiting past one timer";
    if (HasFailure()) break;
  }
  /* 1 s of 20 ms timers, each handling every entry whose turn has come */
  EXPECT_GE(coarse_step_arms, 49);
  EXPECT_LE(coarse_step_arms, 52);
  EXPECT_EQ(install_progress->value(), 0.0f);
  EXPECT_FALSE(install_pending());
}

/* ---- failures ------------------------------------------------------------- */

TEST(InstallPage, AFailureStopsTheRunAndOffersInstallAgainAndCancel) {
  struct Case {
    int k, result, hint;
    bool admin, coarse;
  };
  const Case cases[] = {
      {0, -1, 0, false, false},
      {1, -1, 1, true, false},
      {437, -2, 1, false, false},
      {PAYLOAD_COUNT - 1, -1, 0, true, false},
      {0, -1, 1, false, true},
      {437, -1, 0, true, true},
  };
  unsigned (*saved_uid)(void) = plat_effective_uid;
  Seams seams;
  for (const Case &c : cases) {
    const std::string name =
        "failure at " + std::to_string(c.k) + (c.coarse ? ", coarse timers" : "");
    SCOPED_TRACE(name);
    if (!set_admin_answer(c.admin, name)) continue;
    record_failures_through(c.coarse ? coarse_timeout : seams.timeout);
    prepare_run(c.k, c.result, c.hint);
    int ends = run_record.ends;
    install_button->do_callback();
    ASSERT_TRUE(wait_until([] { return !install_pending(); }, 30));
    EXPECT_EQ(run_record.ends, ends + 1) << "the run's lock stays taken";
    settle();

    ASSERT_EQ((int)recorder.calls.size(), c.k + 1);  /* nothing after the failed entry */
    for (int i = 0; i <= c.k; i++) EXPECT_EQ(recorder.calls[i].index, i);
    EXPECT_EQ(install_progress->value(), (float)c.k);
    EXPECT_EQ(install_index, c.k);
    EXPECT_STREQ(install_caption->label(), "ERROR !!!");
    std::string message = std::string("Unable to write \"") + payload_name[c.k] + "\".";
    EXPECT_EQ(error_view_text(), expected_error_text(message, c.admin, c.hint != 0));
    EXPECT_EQ(error_view_text(), install_error_text());
    EXPECT_TRUE(install_error_view->visible());
    EXPECT_FALSE(install_status->visible());
    EXPECT_TRUE(install_cancel->active());
    EXPECT_FALSE(install_back->active());
    EXPECT_TRUE(install_button->active()); /* the user may fix the cause and go on */
    EXPECT_EQ(wizard->value(), install_page);
    expect_failure_armed_once_then_shown();
  }
  plat_effective_uid = saved_uid;
}

/* Install after a failure starts a new run from the first entry. */
TEST(InstallPage, InstallAgainAfterAFailureRunsEveryEntryFromTheFirst) {
  Seams seams;
  prepare_run(5);
  install_button->do_callback();
  ASSERT_TRUE(wait_until([] { return !install_pending(); }, 30));
  ASSERT_TRUE(install_button->active());
  recorder = Recorder();
  recorder.fail_at = -1;
  install_button->do_callback();
  ASSERT_TRUE(wait_until([] { return !install_pending(); }, 30));
  ASSERT_EQ((int)recorder.calls.size(), PAYLOAD_COUNT);
  for (int i = 0; i < PAYLOAD_COUNT; i++) ASSERT_EQ(recorder.calls[i].index, i);
  EXPECT_EQ(wizard->value(), finish_page);
}

/* Problems found before the first write are listed, each with the advice
** of its cause; no entry is handled, and Install and Back stay active. */
TEST(InstallPage, ProblemsFoundBeforeTheRunAreListedAndNothingRuns) {
  Seams seams;
  prepare_run(-1);
  install_problem_count = 2;
  install_problems[0].cause = INSTALL_CAUSE_IN_USE;
  copy_bounded(install_problems[0].text, INSTALL_PROBLEM_SIZE,
               "Unable to replace \"lib/pde.jar\": The process cannot access the file because "
               "it is being used by another process.");
  install_problems[1].cause = INSTALL_CAUSE_NO_SPACE;
  copy_bounded(install_problems[1].text, INSTALL_PROBLEM_SIZE, "Not enough free space.");
  run_record.begin_result = -1;
  install_button->do_callback();
  run_record.begin_result = 0;
  settle();
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_FALSE(install_pending());
  std::string shown = error_view_text();
  EXPECT_EQ(shown, install_problems_text());
  size_t first = shown.find("lib/pde.jar"), ide = shown.find("close the Arduino IDE and press Install again");
  size_t second = shown.find("Not enough free space."), room = shown.find("The disk is full.");
  EXPECT_LT(first, ide);
  EXPECT_LT(ide, second);
  EXPECT_LT(second, room);
  EXPECT_NE(room, std::string::npos);
  EXPECT_STREQ(install_caption->label(), "ERROR !!!");
  EXPECT_TRUE(install_button->active());
  EXPECT_TRUE(install_back->active());
  EXPECT_TRUE(install_cancel->active());
  install_problem_count = 0;
}

/* The window's close (Escape too) during a run waits for the run to end,
** then ends the program; the run handles every entry first. */
void count_calls_at_exit(void) { fprintf(stderr, "calls=%d\n", (int)recorder.calls.size()); }

TEST(InstallPageDeathTest, CloseDuringTheRunEndsTheProgramAfterTheLastEntry) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int fail_at : {-1, 300}) {
    SCOPED_TRACE(fail_at);
    std::string want = "calls=" + std::to_string(fail_at < 0 ? PAYLOAD_COUNT : fail_at + 1);
    EXPECT_EXIT(
        {
          prepare_run(fail_at);
          atexit(count_calls_at_exit);
          install_button->do_callback();
          wait_until([] { return recorder.calls.size() >= 10; }, 30);
          main_window->do_callback(); /* what Escape and the close button do */
          if (recorder.calls.size() >= (size_t)PAYLOAD_COUNT) _exit(3);
          wait_until([] { return false; }, 30);
          _exit(4); /* the program did not end */
        },
        ::testing::ExitedWithCode(0), want);
  }
}

TEST(InstallPage, TheFailureShowsInATimeoutArmedForATenthOfASecond) {
  Seams seams;
  install_clock = frozen_clock;
  record_failures_through(seams.timeout);
  prepare_run(3);
  on_install(install_button, nullptr);
  Fl::remove_timeout(install_step);  /* steps driven here, not by the loop */
  install_index = 3;
  clock_at_turn_of(3);
  install_step(nullptr);
  EXPECT_TRUE(Fl::has_timeout(install_failed));
  EXPECT_FALSE(Fl::has_timeout(install_step));
  EXPECT_EQ(install_index, 3);
  EXPECT_STREQ(install_caption->label(), "Files to be installed:");
  EXPECT_FALSE(install_cancel->active());
  EXPECT_FALSE(install_error_view->visible());
  ASSERT_TRUE(wait_until([] { return !Fl::has_timeout(install_failed); }, 30));
  EXPECT_STREQ(install_caption->label(), "ERROR !!!");
  expect_failure_armed_once_then_shown();
}

/* The longest failure text a real run shows (a long message, the
** "Run as Administrator" advice, the running-IDE and the anti-virus
** paragraphs) needs more lines than the area holds; every character of it
** can be scrolled into view inside the area, above the footer rule, so no
** line is cut off at the right or lost below. */
TEST(InstallPage, EveryLineOfTheLongestFailureTextCanBeRead) {
  unsigned (*saved_uid)(void) = plat_effective_uid;
  plat_effective_uid = user_uid;
  prepare_run(-1);
  on_install(install_button, nullptr);
  Fl::remove_timeout(install_step);
  set_error("Unable to write changes to \"lib/pde.jar\", replacing object "
            "\"processing/app/preproc/PdePartialTokenTypes.class\".");
  antivirus_hint = 1;
  install_failed(nullptr);
  ASSERT_TRUE(drawn());
  std::string text = error_view_text();
  ASSERT_EQ(text, install_error_text());
  ASSERT_NE(text.find(kAntivirusAdvice + 1), std::string::npos);

  Fl_Text_Display *v = install_error_view;
  EXPECT_LE(v->y() + v->h(), 312);  /* above the footer rule */
  fl_font(v->textfont(), v->textsize());
  int line_height = fl_height();
  int lines = v->count_lines(0, (int)text.size(), true) + 1;
  EXPECT_GT(lines * line_height, v->h()) << "the text fits without scrolling";
  EXPECT_GE(lines, 13);

  ASSERT_NO_FATAL_FAILURE(expect_every_character_shown(v, text));
  plat_effective_uid = saved_uid;
}

/* ---- the failure text ----------------------------------------------------- */

TEST(InstallErrorText, AdviceFollowsTheAdministratorAnswerAndTheHint) {
  struct Case {
    const char *message;
    bool admin, hint;
  };
  const Case cases[] = {
      {"Unable to create directory \"hardware/tolvex/\".", false, false},
      {"Unable to create directory \"hardware/tolvex/\".", false, true},
      {"Unable to write \"lib/pde.jar\".", true, false},
      {"Unable to write \"lib/pde.jar\".", true, true},
      {"", false, false},
      {"", true, true},
  };
  unsigned (*saved_uid)(void) = plat_effective_uid;
  for (const Case &c : cases) {
    const std::string name =
        std::string(c.message) + (c.admin ? " admin" : " user") + (c.hint ? " hint" : "");
    SCOPED_TRACE(name);
    if (!set_admin_answer(c.admin, name)) continue;
    ASSERT_EQ(is_admin(), c.admin ? 1 : 0);
    copy_bounded(last_error_text, sizeof last_error_text, c.message);
    antivirus_hint = c.hint ? 1 : 0;
    std::string text = install_error_text();
    EXPECT_EQ(text, expected_error_text(c.message, c.admin, c.hint));
    if (!*c.message) {
      EXPECT_EQ(text.compare(0, 2, "\n\n"), 0);
    }
  }
  plat_effective_uid = saved_uid;
}

/* The composed text stays within its 1023 characters: even the longest
** message the buffer can hold, with every paragraph, comes out whole. */
TEST(InstallErrorText, TheLongestMessageWithEveryParagraphFitsWhole) {
  unsigned (*saved_uid)(void) = plat_effective_uid;
  std::string longest(sizeof last_error_text - 1, 'e');
  copy_bounded(last_error_text, sizeof last_error_text, longest.c_str());
  antivirus_hint = 1;
  for (bool admin : {false, true}) {
    if (!set_admin_answer(admin, admin ? "administrator" : "user")) continue;
    std::string text = install_error_text();
    EXPECT_EQ(text, expected_error_text(longest, admin, true));
    EXPECT_LE(text.size(), 1023u);
  }
  plat_effective_uid = saved_uid;
}

}  // namespace
