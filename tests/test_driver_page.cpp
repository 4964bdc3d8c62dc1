/*
** The driver page on a real X display, driven by real clicks, over a
** stand-in system made for each test: the checking text on the first
** entry, each outcome (Installed, Install, No rights), re-entry applying
** the outcome again without a second check, skipping, a failed then
** retried installation, and the count of "Update Driver". The
** administrator answer comes from the platform seam plat_effective_uid.
**
** Each test puts the page back as built and forgets the check, so the
** tests also pass when run in one process.
**
** The long work over the benchmark's store of 5,000 INF files and over
** long device lists: a sampling timeout, served only when the work lets
** the event loop run, records what the page shows and sends the window
** expose events through the system; a close sent the same way during the
** work ends the program (a death test in a process of its own) and leaves
** every file whole.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver.h"
#include "platform.h"
#include "test_support.h"
#include "test_system_support.h"
#include "test_ui_pages_support.h"
#include "window_support.h"
/* after gtest: Xlib's macros (None, Bool) clash with its names */
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

namespace {

testing::Environment *const pages_environment =
    testing::AddGlobalTestEnvironment(new PagesEnvironment(&welcome_page));

const std::filesystem::path base_folder = std::filesystem::temp_directory_path();
/* TMPDIR as the test program found it, for the processes of the death
** tests, which work out base_folder again. */
const bool had_tmpdir = getenv("TMPDIR") != nullptr;
const std::string first_tmpdir = had_tmpdir ? getenv("TMPDIR") : "";

/* A name for this run's test folders, kept in the environment: a death
** test's process inherits it and so finds the folders of the test that
** started it, and two runs at once on one machine never share a folder. */
std::string name_this_run(void) {
  const char variable[] = "TOLVEX_DRIVER_PAGE_RUN";
  std::string name;
  if (support::get_env(variable, &name) && !name.empty()) return name;
  std::random_device seed;
  char unique[16];
  snprintf(unique, sizeof unique, "%08x", (unsigned)seed());
  name = unique;
  support::set_env(variable, name);
  return name;
}
const std::string this_run = name_this_run();

const char checking_text[] =
    "Checking if the USB Serial driver is already installed.\n\nThis may take a few "
    "moments....\n\nOk, let be honest, on a slow netbook this can take 15+ minutes.  It "
    "may seem like this program has crashed, but Windows will eventually finish scanning "
    "its registry.  Please be patient, maybe go get a cup of coffee... eventually this "
    "will finish!";
const char installed_text[] = "USB Serial driver is installed.";
const char install_text[] =
    "The USB Serial driver needs to be installed.\n\nJust click \"Next\" to install it.\n\n\n"
    "The UNSIGNED DRIVER warning is normal.\nClick \"Continue Anyway\" to complete "
    "installation.";
const char no_rights_text[] =
    "The USB Serial driver needs to be installed.\n\nYou must run this installer with "
    "Administrator access.  On Windows 10 and 11, right click on this program, choose "
    "\"Run as administrator\" and confirm with \"Yes\" (or an administrator's password) "
    "when Windows asks.  On Windows 7 or Vista, right click on this program and choose "
    "\"Run as administrator\".";
const char ID[] = "USB\\Class_02&SubClass_02&Prot_01";

const Fl_Align ALIGN_149 = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;
const Fl_Align ALIGN_144 = FL_ALIGN_INSIDE | FL_ALIGN_WRAP;

const char installing_text[] =
    "Installing the USB Serial driver.\n\nThe UNSIGNED DRIVER warning is normal.\nClick "
    "\"Continue Anyway\" to complete installation.";
const char updating_text[] = "Updating the devices that use the USB Serial driver.";

unsigned root_uid(void) { return 0; }
unsigned user_uid(void) { return 1000; }

/* The pages on either side of the driver page, whichever they are, and
** the buttons that lead from them onto it. */
Fl_Group *page_before_driver(void) { return support::page_before(driver_page); }
Fl_Group *page_after_driver(void) { return support::page_after(driver_page); }
Fl_Widget *next_before_driver(void) { return support::page_button(page_before_driver(), "Next"); }
Fl_Widget *back_after_driver(void) { return support::page_button(page_after_driver(), "Back"); }

class DriverPage : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_ON_WINDOWS("runs over the POSIX stand-in's system: its INF store, device list and "
                    "user id seam (test_driver_windows asks the real system)");
    dir = (base_folder / ("tolvex_driver_page_" + this_run + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    system.make(dir);
    forget_check();
    plat_effective_uid = root_uid;
    wizard->value(page_before_driver());
    ASSERT_TRUE(drawn());
  }
  void TearDown() override {
    Fl::remove_timeout(on_driver_check);
    driver_progress_ms = DRIVER_PROGRESS_MS;
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  /* The page as built, and no check run yet. */
  void forget_check(void) {
    for (int i = 0; i < inf_list.count; i++) free(inf_list.path[i]);
    memset(&inf_list, 0, sizeof inf_list);
    driver_checked = driver_ok = 0;
    driver_message->label(checking_text);
    driver_message->align(ALIGN_149);
    Fl_Widget *const footer[] = {driver_back, driver_cancel, driver_next};
    for (Fl_Widget *w : footer) w->deactivate();
    driver_next->callback(on_next);
    Fl_Widget *const extra[] = {skip_driver_button, update_driver_button};
    for (Fl_Widget *w : extra) {
      w->deactivate();
      w->hide();
    }
  }
  void install_payload_inf(void) { system.add_inf("oem4.inf", payload_text("cdc_acm_class.inf")); }
  /* From page with a real click on button, then until the check fired. */
  void enter_with(Fl_Group *page, Fl_Widget *button) {
    ASSERT_EQ(wizard->value(), page);
    click_widget(button);
    ASSERT_EQ(wizard->value(), driver_page);
    ASSERT_TRUE(wait_until([] { return !Fl::has_timeout(on_driver_check); }, 30));
    ASSERT_TRUE(drawn());
  }
  void enter_from_before(void) { enter_with(page_before_driver(), next_before_driver()); }
  void enter_from_after(void) { enter_with(page_after_driver(), back_after_driver()); }
  void expect_install_outcome(void) {
    EXPECT_STREQ(driver_message->label(), install_text);
    EXPECT_EQ(driver_message->align(), ALIGN_149);
    EXPECT_TRUE(driver_next->active());
    EXPECT_TRUE(driver_back->active());
    EXPECT_TRUE(driver_cancel->active());
    EXPECT_EQ(driver_next->callback(), on_driver_install);
    EXPECT_TRUE(skip_driver_button->visible());
    EXPECT_TRUE(skip_driver_button->active());
    EXPECT_FALSE(update_driver_button->visible());
  }
  void expect_installed_outcome(bool admin) {
    EXPECT_STREQ(driver_message->label(), installed_text);
    expect_installed_buttons(admin);
  }
  void expect_installed_buttons(bool admin) {
    EXPECT_EQ(driver_message->align(), ALIGN_144);
    EXPECT_TRUE(driver_next->active());
    EXPECT_EQ(driver_next->callback(), on_next);
    EXPECT_FALSE(skip_driver_button->visible());
    EXPECT_TRUE(update_driver_button->visible());
    EXPECT_EQ(update_driver_button->active() != 0, admin);
  }
  /* Next goes on, every footer button active, neither extra button. */
  void expect_next_goes_on_alone(void) {
    EXPECT_TRUE(driver_next->active());
    EXPECT_TRUE(driver_back->active());
    EXPECT_TRUE(driver_cancel->active());
    EXPECT_EQ(driver_next->callback(), on_next);
    EXPECT_FALSE(skip_driver_button->visible());
    EXPECT_FALSE(update_driver_button->visible());
  }
  /* The message box's whole text fits in the box. */
  void expect_message_fits(void) {
    fl_font(driver_message->labelfont(), driver_message->labelsize());
    int w = driver_message->w() - Fl::box_dw(driver_message->box()) - 6, h = 0;
    fl_measure(driver_message->label(), w, h, 0);
    EXPECT_LE(h, driver_message->h() - Fl::box_dh(driver_message->box()))
        << driver_message->label();
  }
  std::string dir;
  StandInSystem system;
};

TEST_F(DriverPage, FirstEntryShowsTheCheckingTextWithEveryButtonInactive) {
  click_widget(next_before_driver(), false);
  ASSERT_EQ(wizard->value(), driver_page);
  ASSERT_TRUE(Fl::has_timeout(on_driver_check));
  EXPECT_STREQ(driver_message->label(), checking_text);
  EXPECT_EQ(driver_message->align(), ALIGN_149);
  EXPECT_FALSE(driver_back->active());
  EXPECT_FALSE(driver_cancel->active());
  EXPECT_FALSE(driver_next->active());
  EXPECT_FALSE(skip_driver_button->visible());
  EXPECT_FALSE(update_driver_button->visible());
  ASSERT_TRUE(wait_until([] { return !Fl::has_timeout(on_driver_check); }, 30));
  EXPECT_EQ(driver_checked, 1);
}

TEST_F(DriverPage, InstallOutcomeGivesNextTheInstallationAndTheFocus) {
  enter_from_before();
  expect_install_outcome();
  EXPECT_EQ(Fl::focus(), driver_next);
  EXPECT_EQ(driver_ok, 0);
}

/* The steps name the systems the program runs on, and fit the box. */
TEST_F(DriverPage, NoRightsOutcomeKeepsNextInactiveOnEveryEntry) {
  plat_effective_uid = user_uid;
  enter_from_before();
  EXPECT_STREQ(driver_message->label(), no_rights_text);
  expect_message_fits();
  const std::string shown = driver_message->label();
  for (const char *system : {"Windows 10 and 11", "Windows 7"})
    EXPECT_NE(shown.find(system), std::string::npos) << system;
  EXPECT_EQ(shown.find("XP"), std::string::npos) << "XP cannot start the program";
  EXPECT_FALSE(driver_next->active());
  EXPECT_TRUE(driver_back->active());
  EXPECT_TRUE(driver_cancel->active());
  EXPECT_TRUE(skip_driver_button->visible());
  EXPECT_TRUE(skip_driver_button->active());
  EXPECT_FALSE(update_driver_button->visible());
  /* Installed meanwhile: without a second check the page does not know. */
  install_payload_inf();
  click_widget(driver_back);
  ASSERT_EQ(wizard->value(), page_before_driver());
  enter_from_before();
  EXPECT_STREQ(driver_message->label(), no_rights_text);
  EXPECT_FALSE(driver_next->active());
  click_widget(driver_next);  /* inactive: nothing happens */
  EXPECT_EQ(wizard->value(), driver_page);
}

TEST_F(DriverPage, InstalledOutcomeForAdministratorsAndOthers) {
  install_payload_inf();
  plat_effective_uid = user_uid;
  enter_from_before();
  expect_installed_outcome(false);
  EXPECT_EQ(driver_ok, 1);
  click_widget(driver_next);
  ASSERT_EQ(wizard->value(), page_after_driver());
  EXPECT_FALSE(Fl::has_timeout(on_driver_check));
  plat_effective_uid = root_uid;
  enter_from_after();
  expect_installed_outcome(true);
}

TEST_F(DriverPage, SkipGoesOnAndTheNextEntryOffersTheInstallationAgain) {
  enter_from_before();
  click_widget(skip_driver_button);
  ASSERT_EQ(wizard->value(), page_after_driver());
  EXPECT_EQ(driver_ok, 0);
  EXPECT_EQ(driver_next->callback(), on_next);
  EXPECT_TRUE(system.store().empty());
  enter_from_after();
  expect_install_outcome();
}

TEST_F(DriverPage, FailedInstallationStaysAndNextRetries) {
  /* A store the stand-in cannot write: a file where its folder goes. */
  std::filesystem::remove_all(system.root + "inf");
  write_text(system.root + "inf", "");
  enter_from_before();
  expect_install_outcome();
  click_widget(driver_next);
  ASSERT_EQ(wizard->value(), driver_page);
  std::string shown = driver_message->label();
  EXPECT_EQ(shown.rfind("Driver Installation Failed.\nAn error occurred while installing an INF "
                        "file:\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("Windows error: 00000003 = \""), std::string::npos) << shown;
  EXPECT_EQ(driver_next->callback(), on_driver_install);
  EXPECT_TRUE(skip_driver_button->active());
  EXPECT_TRUE(driver_back->active());
  EXPECT_TRUE(driver_cancel->active());

  std::filesystem::remove(system.root + "inf");
  click_widget(driver_next);
  ASSERT_EQ(wizard->value(), page_after_driver());
  EXPECT_EQ(driver_ok, 1);
  EXPECT_EQ(system.store(), std::vector<std::string>({"oem0.inf"}));
  enter_from_after();
  expect_installed_outcome(true);
}

/* The window drawn into an image of its own (other windows on the display
** can neither hide nor add anything), cut to the widget's box: its bytes. */
std::string picture_of(Fl_Widget *widget) {
  Fl_Image_Surface surface(main_window->w(), main_window->h());
  surface.set_current();
  surface.draw(main_window);
  Fl_RGB_Image *image = surface.image();
  Fl_Display_Device::display_device()->set_current();
  const int d = image->d(), line = image->ld() ? image->ld() : image->w() * d;
  const char *pixels = (const char *)image->data()[0];
  std::string bytes;
  for (int row = widget->y(); row < widget->y() + widget->h(); row++)
    bytes.append(pixels + row * line + widget->x() * d, (size_t)(widget->w() * d));
  delete image;
  return bytes;
}

/* A failed copy through the system itself (on Windows its own text, which
** FormatMessageW ends with CR LF): the page shows the text on the lines
** the message has, the closing quote after the system's text, and draws
** no "^M", so its picture is that of the same text without carriage
** returns. */
TEST(DriverPageFailure, SystemTextIsDrawnWithoutCarriageReturnOrLineBreak) {
  support::TempFolder folder("tolvex_driver_failure");
  support::SavedEnv saved_root("TOLVEXKIT_SYSTEM_ROOT");
  support::set_env("TOLVEXKIT_SYSTEM_ROOT", folder / "system");
  for (int i = 0; i < inf_list.count; i++) free(inf_list.path[i]);
  memset(&inf_list, 0, sizeof inf_list);
  std::string missing = folder / "missing.inf";
  inf_list.count = 1;
  inf_list.path[0] = strdup(missing.c_str());
  inf_list.extracted[0] = 1; /* as if written: the copy itself fails */
  inf_list.payload_index[0] = payload_find("cdc_acm_class.inf");
  wizard->value(driver_page);
  driver_next->activate();
  driver_next->callback(on_driver_install);
  click_widget(driver_next);
  ASSERT_EQ(wizard->value(), driver_page);

  std::string shown = driver_message->label();
  size_t quote = shown.find("\nWindows error: ");
  ASSERT_NE(quote, std::string::npos) << shown;
  quote = shown.find(" = \"", quote);
  ASSERT_NE(quote, std::string::npos) << shown;
  std::string system_text = shown.substr(quote + 4);
  ASSERT_GE(system_text.size(), 2u) << shown;
  EXPECT_EQ(system_text.back(), '"') << "the closing quote ends the text: " << shown;
  system_text.pop_back();
  EXPECT_EQ(system_text.find_first_of("\r\n"), std::string::npos)
      << "the system's text on one line: \"" << system_text << "\"";
  ASSERT_TRUE(driver_error_view->visible()) << "a failure is shown in its view";
  char *in_view = driver_error_view->buffer()->text();
  EXPECT_EQ(std::string(in_view), shown);
  free(in_view);
  ASSERT_TRUE(drawn());
  std::string drawn_text = picture_of(driver_error_view);

  std::string without_cr;
  for (char c : shown)
    if (c != '\r') without_cr += c;
  driver_error_view->buffer()->text(without_cr.c_str());
  driver_error_view->redraw();
  ASSERT_TRUE(drawn());
  EXPECT_TRUE(picture_of(driver_error_view) == drawn_text) << "a carriage return was drawn";

  free(inf_list.path[0]);
  memset(&inf_list, 0, sizeof inf_list);
  driver_error_view->hide();
  driver_message->show();
  driver_next->callback(on_next);
  wizard->value(welcome_page);
}

TEST_F(DriverPage, UpdateDriverShowsTheCountUntilThePageIsEnteredAgain) {
  install_payload_inf();
  enter_from_before();
  click_widget(update_driver_button);
  EXPECT_STREQ(driver_message->label(), "USB Serial driver is installed.\n\n0 devices updated");
  system.set_devices(std::string("USB\\A\t1\t0\t") + ID + "\t\t\n" + "USB\\B\t0\t0\t\t" + ID +
                     "\t\n" + "USB\\C\t0\t0\tUSB\\Class_03\t\t\n");
  click_widget(update_driver_button);
  EXPECT_STREQ(driver_message->label(), "USB Serial driver is installed.\n\n2 devices updated");
  EXPECT_EQ(driver_message->align(), ALIGN_144);
  EXPECT_NE(system.devices().find("USB\\B\t0\t20\t"), std::string::npos);
  click_widget(driver_back);
  ASSERT_EQ(wizard->value(), page_before_driver());
  enter_from_before();
  expect_installed_outcome(true);
}

/* ---- long work: progress, drawing, closing ------------------------------ */

/* What the page showed at one moment of the work. */
struct Sample {
  bool working, bar_shown, buttons_inactive, extras_hidden;
  std::string bar, message;
};

std::vector<Sample> samples;
bool sampling;
long draws, draws_when_exposed = -1, exposes_served;
/* Set for the close tests: the bar text after which the window is closed. */
const char *close_after;
bool close_sent;

/* Counts the times the page is really drawn; damaged only by exposes. */
class DrawCounter : public Fl_Box {
 public:
  DrawCounter() : Fl_Box(FL_NO_BOX, 0, 300, 8, 8, nullptr) {}
  void draw() override { draws++; }
};

/* The number in a "Checked 1,234 ..." text; -1 for any other text. */
long checked_count(const std::string &text) {
  if (text.rfind("Checked ", 0) != 0) return -1;
  long n = 0;
  size_t i = 8;
  for (; i < text.size() && (isdigit((unsigned char)text[i]) || text[i] == ','); i++)
    if (text[i] != ',') n = n * 10 + (text[i] - '0');
  return i > 8 ? n : -1;
}

/* The system's close button, and an expose of the whole window as the
** system sends when the window is uncovered; see window_support.h. */
void send_close(void) { support::send_close(main_window); }
void send_expose(void) { support::send_expose(main_window); }

bool all_inactive(void) {
  Fl_Widget *const buttons[] = {driver_back, driver_cancel, driver_next, skip_driver_button,
                                update_driver_button};
  for (Fl_Widget *w : buttons)
    if (w->active()) return false;
  return true;
}

/* The sampling timeout: during the work it runs only when the work lets
** the event loop run. Each time it also sends an expose of the whole
** window and counts the earlier one as served when the page was drawn. */
void sample(void *) {
  Sample now;
  now.working = work_running != 0;
  now.bar_shown = driver_progress->visible() != 0;
  now.buttons_inactive = all_inactive();
  now.extras_hidden = !skip_driver_button->visible() && !update_driver_button->visible();
  now.bar = driver_progress->label() ? driver_progress->label() : "";
  now.message = driver_message->label() ? driver_message->label() : "";
  samples.push_back(now);
  if (now.working) {
    if (draws_when_exposed >= 0 && draws > draws_when_exposed) exposes_served++;
    draws_when_exposed = draws;
    send_expose();
    if (close_after && !close_sent && now.bar.rfind(close_after, 0) == 0 &&
        checked_count(now.bar) > 0) {
      fprintf(stderr, "closing at: %s\n", now.bar.c_str());
      close_sent = true;
      send_close();
    }
  }
  if (sampling) Fl::repeat_timeout(0.002, sample);
}

DrawCounter *counter;

void start_sampling(void) {
  samples.clear();
  draws = 0;
  draws_when_exposed = -1;
  exposes_served = 0;
  close_sent = false;
  if (!counter) counter = new DrawCounter;
  driver_page->add(counter);
  sampling = true;
  Fl::add_timeout(0.0, sample);  /* the first at the first chance the loop gets */
  /* Every step reports: the stand-in walks its devices in a few ms, well
  ** within any interval, and the bar is to be seen counting. */
  driver_progress_ms = 0;
}

/* The samples taken while the work ran. */
std::vector<Sample> stop_sampling(void) {
  sampling = false;
  Fl::remove_timeout(sample);
  driver_page->remove(counter);
  std::vector<Sample> working;
  for (const Sample &s : samples)
    if (s.working) working.push_back(s);
  return working;
}

/* At the end of a death test's process: what the page was doing, and
** the home folder its test environment made (whose own clean-up does not
** run when the program ends). */
void report_end(void) {
  fprintf(stderr, "ended: checked=%d message=%s\n", driver_checked,
          driver_message->label() ? driver_message->label() : "");
  const char *home = getenv("HOME");
  std::error_code ignored;
  if (home && strstr(home, "tolvex_pages_home_")) std::filesystem::remove_all(home, ignored);
}

/* Every sample shows the bar in the extra buttons' row, every button
** inactive, and the message of the work. */
void expect_work_shown(const std::vector<Sample> &working, const char *message) {
  for (const Sample &s : working) {
    EXPECT_TRUE(s.bar_shown);
    EXPECT_TRUE(s.buttons_inactive);
    EXPECT_TRUE(s.extras_hidden);
    EXPECT_EQ(s.message, message);
  }
}

/* The check over 5,000 INF files keeps the window alive: the bar counts
** up while it runs, exposes are drawn, every button stays inactive; the
** outcome is that of the check without progress. */
TEST_F(DriverPage, CheckShowsHowFarItHasComeAndTheWindowIsDrawnMeanwhile) {
  for (bool with_copy : {true, false}) {
    SCOPED_TRACE(with_copy ? "copy as the last file" : "no copy");
    forget_check();
    wizard->value(page_before_driver());
    std::filesystem::remove_all(system.root + "inf");
    fill_inf_store(system.root + "inf", 5000, with_copy);
    start_sampling();
    click_widget(next_before_driver(), false);
    ASSERT_TRUE(wait_until([] { return driver_checked == 1; }, 300));
    std::vector<Sample> working = stop_sampling();
    settle();
    ASSERT_GE(working.size(), 3u);
    expect_work_shown(working, checking_text);
    std::vector<long> counts;
    for (const Sample &s : working) {
      long n = checked_count(s.bar);
      if (n < 0) {
        EXPECT_EQ(s.bar, "Listing the installed INF files");
        continue;
      }
      EXPECT_EQ(s.bar.substr(s.bar.find(" of ")), " of 5,000 installed INF files") << s.bar;
      if (counts.empty() || counts.back() != n) counts.push_back(n);
    }
    EXPECT_GE(counts.size(), 3u);
    for (size_t i = 1; i < counts.size(); i++) EXPECT_GT(counts[i], counts[i - 1]);
    EXPECT_GE(exposes_served, 2);
    RecordProperty(with_copy ? "texts_copy" : "texts_none", (int)counts.size());
    RecordProperty(with_copy ? "exposes_copy" : "exposes_none", (int)exposes_served);

    EXPECT_FALSE(driver_progress->visible());
    if (with_copy) expect_installed_outcome(true);
    else expect_install_outcome();
    int flag = inf_list.installed[0];
    EXPECT_EQ(check_infs_installed(), with_copy ? 0 : 1);  /* no hook: the plain check */
    EXPECT_EQ(inf_list.installed[0], flag);
    click_widget(driver_back);
  }
}

/* Device lists long enough for a walk to report many times: a walk
** writes its list once, so each device costs little. */
const int UPDATE_DEVICES = 30000, CLOSE_DEVICES = 200000;

std::string absent_devices(int count) {
  std::string lines;
  for (int i = 0; i < count; i++)
    lines += "USB\\VID_0000&PID_7E57\\" + std::to_string(i) + "\t0\t0\tUSB\\VID_0000&PID_7E57\t" +
             ID + "\t\n";
  return lines;
}

/* "Update Driver" walks every device: the message says so, the bar counts
** the devices, the page comes back as it was with the count. */
TEST_F(DriverPage, UpdateDriverSaysWhatItIsDoingAndGivesThePageBack) {
  install_payload_inf();
  enter_from_before();
  system.set_devices(absent_devices(UPDATE_DEVICES));
  start_sampling();
  click_widget(update_driver_button);
  std::vector<Sample> working = stop_sampling();
  ASSERT_GE(working.size(), 3u);
  expect_work_shown(working, updating_text);
  long most = -1;
  for (const Sample &s : working) {
    long n = checked_count(s.bar);
    if (n < 0) EXPECT_EQ(s.bar, "Updating the connected devices");
    else EXPECT_EQ(s.bar, "Checked " + s.bar.substr(8, s.bar.find(' ', 8) - 8) +
                              " devices for reinstallation");
    most = std::max(most, n);
  }
  EXPECT_GT(most, 0);
  EXPECT_GE(exposes_served, 1);
  EXPECT_STREQ(driver_message->label(), ("USB Serial driver is installed.\n\n" + std::to_string(UPDATE_DEVICES) + " devices updated").c_str());
  EXPECT_FALSE(driver_progress->visible());
  EXPECT_TRUE(driver_next->active());
  EXPECT_TRUE(driver_back->active());
  EXPECT_TRUE(driver_cancel->active());
  EXPECT_TRUE(update_driver_button->visible());
  EXPECT_TRUE(update_driver_button->active());
  EXPECT_FALSE(skip_driver_button->visible());
  EXPECT_EQ(update_all_drivers(), UPDATE_DEVICES);  /* without the page's progress */
}

/* The installation shows its message and the device walk, then goes on. */
TEST_F(DriverPage, InstallationSaysWhatItIsDoing) {
  enter_from_before();
  expect_install_outcome();
  system.set_devices(absent_devices(UPDATE_DEVICES));
  start_sampling();
  click_widget(driver_next);
  std::vector<Sample> working = stop_sampling();
  ASSERT_GE(working.size(), 2u);
  expect_work_shown(working, installing_text);
  EXPECT_EQ(working[0].bar, "Copying the INF file into the system's INF store");
  EXPECT_GT(checked_count(working.back().bar), 0) << working.back().bar;
  ASSERT_EQ(wizard->value(), page_after_driver());
  EXPECT_EQ(driver_ok, 1);
  EXPECT_EQ(system.store(), std::vector<std::string>({"oem0.inf"}));
  EXPECT_EQ(system.devices().find("\t0\t0\t"), std::string::npos);  /* every one flagged */
}


/* ---- what fires during the work ---------------------------------------- */

/* A click that starts work while an entry's check is still pending: the
** check is applied first and never fires during the work's reports, so
** no button comes back on mid-walk and no second click can start a
** nested update. The sampler clicks whatever button is active meanwhile. */
int nested_clicks;
void click_any_active_button(void *) {
  if (work_running) {
    Fl_Widget *const buttons[] = {driver_back, driver_cancel, driver_next, skip_driver_button,
                                  update_driver_button};
    for (Fl_Widget *w : buttons)
      if (w->active() && w->visible() && w != driver_cancel && w != driver_back) {
        nested_clicks++;
        w->do_callback();
      }
  }
  Fl::repeat_timeout(0.002, click_any_active_button);
}

TEST_F(DriverPage, WorkStartedWhileTheCheckIsPendingIsNeverReentered) {
  install_payload_inf();
  enter_from_before();
  click_widget(driver_next);
  ASSERT_EQ(wizard->value(), page_after_driver());
  system.set_devices(absent_devices(UPDATE_DEVICES));
  click_widget(back_after_driver(), false);  /* arms the check, 0.02 s */
  ASSERT_TRUE(Fl::has_timeout(on_driver_check));
  nested_clicks = 0;
  Fl::add_timeout(0.0, click_any_active_button);
  start_sampling();
  click_widget(update_driver_button, false);
  std::vector<Sample> working = stop_sampling();
  Fl::remove_timeout(click_any_active_button);
  ASSERT_GE(working.size(), 3u);
  expect_work_shown(working, updating_text);
  EXPECT_EQ(nested_clicks, 0);
  EXPECT_FALSE(Fl::has_timeout(on_driver_check));
  EXPECT_STREQ(driver_message->label(), ("USB Serial driver is installed.\n\n" +
                                         std::to_string(UPDATE_DEVICES) + " devices updated")
                                            .c_str());
  settle();
  EXPECT_STREQ(driver_message->label(), ("USB Serial driver is installed.\n\n" +
                                         std::to_string(UPDATE_DEVICES) + " devices updated")
                                            .c_str());
  expect_installed_buttons(true);
}

/* A check that falls due during a report (armed there) waits until the
** work has ended, then applies the outcome. */
void arm_check_once(void *) { Fl::add_timeout(0.0, on_driver_check); }

TEST_F(DriverPage, ACheckDueDuringTheWorkIsAppliedAfterIt) {
  install_payload_inf();
  enter_from_before();
  system.set_devices(absent_devices(UPDATE_DEVICES));
  Fl::add_timeout(0.0, arm_check_once);
  start_sampling();
  click_widget(update_driver_button, false);
  std::vector<Sample> working = stop_sampling();
  ASSERT_GE(working.size(), 3u);
  expect_work_shown(working, updating_text);
  EXPECT_TRUE(Fl::has_timeout(on_driver_check));  /* put off until now */
  ASSERT_TRUE(wait_until([] { return !Fl::has_timeout(on_driver_check); }, 30));
  expect_installed_outcome(true);
}

/* ---- a long failure text -------------------------------------------------- */

/* A path with no blank to wrap at: the failure's text wraps anywhere and
** scrolls, every character of it can be brought into view inside the
** area, and the message box makes room for it. */
TEST_F(DriverPage, ALongPathInTheFailureTextWrapsAndScrolls) {
  std::string deep = system.tmp + "/" + std::string(60, 'a') + "/" + std::string(60, 'b');
  std::filesystem::create_directories(deep);
  set_env("TMPDIR", deep);
  std::filesystem::remove_all(system.root + "inf");
  write_text(system.root + "inf", "");
  enter_from_before();
  click_widget(driver_next);
  ASSERT_EQ(wizard->value(), driver_page);
  ASSERT_TRUE(drawn());
  Fl_Text_Display *v = driver_error_view;
  ASSERT_TRUE(v->visible());
  EXPECT_FALSE(driver_message->visible());
  char *shown = v->buffer()->text();
  std::string text = shown;
  free(shown);
  EXPECT_EQ(text, last_error_text);
  EXPECT_NE(text.find(deep), std::string::npos) << text;
  EXPECT_EQ(v->x(), 32);
  EXPECT_EQ(v->y(), 92);
  EXPECT_EQ(v->w(), 436);
  EXPECT_EQ(v->h(), 152);
  ASSERT_NO_FATAL_FAILURE(expect_every_character_shown(v, text));
  /* Another outcome gives the box back. */
  click_widget(driver_back);
  std::filesystem::remove(system.root + "inf");
  enter_from_before();
  EXPECT_TRUE(driver_message->visible());
  EXPECT_FALSE(driver_error_view->visible());
}

/* ---- Windows 10 and later, Windows 8 -------------------------------------- */

const char built_in_text[] =
    "This version of Windows includes the USB Serial driver the Tolvex boards use: nothing "
    "needs to be installed.\n\nA board is ready to use as soon as it is plugged in.";

/* Windows 10: built in. Next goes on, no extra button, nothing copied;
** the store is not even read (a copy there changes nothing). */
TEST_F(DriverPage, Windows10HasTheDriverBuiltIn) {
  write_text(system.root + "version.txt", "10.0.19045\n");
  for (bool admin : {true, false}) {
    SCOPED_TRACE(admin ? "administrator" : "ordinary user");
    forget_check();
    driver_built_in = 0;
    wizard->value(page_before_driver());
    plat_effective_uid = admin ? root_uid : user_uid;
    enter_from_before();
    EXPECT_STREQ(driver_message->label(), built_in_text);
    EXPECT_EQ(driver_message->align(), ALIGN_144);
    expect_next_goes_on_alone();
    click_widget(driver_next);
    ASSERT_EQ(wizard->value(), page_after_driver());
    EXPECT_TRUE(system.store().empty());
    enter_from_after();
    EXPECT_STREQ(driver_message->label(), built_in_text);
    EXPECT_FALSE(update_driver_button->visible());
    click_widget(driver_back);
  }
  driver_built_in = 0;
}

/* Windows 10 decides from the INF in the program: with no temporary
** folder to be had (TMPDIR naming a file) it is still built in, and
** nothing is offered that would fail. */
TEST_F(DriverPage, Windows10WithoutATemporaryFolderIsStillBuiltIn) {
  write_text(system.root + "version.txt", "10.0.22631\n");
  write_text(dir + "/a-file", "");
  set_env("TMPDIR", dir + "/a-file");
  enter_from_before();
  EXPECT_EQ(inf_list.extracted[0], 0);
  EXPECT_STREQ(driver_message->label(), built_in_text);
  EXPECT_FALSE(skip_driver_button->visible());
  EXPECT_EQ(driver_next->callback(), on_next);
  click_widget(driver_next);
  EXPECT_EQ(wizard->value(), page_after_driver());
  EXPECT_TRUE(system.store().empty());
  driver_built_in = 0;
}

const char refused_text[] =
    "This version of Windows installs only signed driver packages, and the installer's USB "
    "Serial driver package is not signed: the Tolvex boards will not get a COM port from this "
    "installer on this Windows.\n\nClick \"Next\" to go on without the driver.";

/* Windows 8 and 8.1 refuse the unsigned INF whatever the rights: the page
** says so before any copy, for administrators and others alike, and Next
** goes on without the driver; nothing is ever copied, on any entry. An
** INF that is there already (put in by hand) is still found. */
TEST_F(DriverPage, Windows8And81SayBeforeAnyCopyThatTheDriverCannotBeInstalled) {
  for (const char *version : {"6.2.9200", "6.3.9600"}) {
    for (bool admin : {true, false}) {
      SCOPED_TRACE(std::string(version) + (admin ? ", administrator" : ", ordinary user"));
      write_text(system.root + "version.txt", std::string(version) + "\n");
      forget_check();
      wizard->value(page_before_driver());
      plat_effective_uid = admin ? root_uid : user_uid;
      enter_from_before();
      EXPECT_STREQ(driver_message->label(), refused_text);
      EXPECT_TRUE(driver_message->visible());
      EXPECT_FALSE(driver_error_view->visible());
      expect_next_goes_on_alone();
      expect_message_fits();
      click_widget(driver_next);
      ASSERT_EQ(wizard->value(), page_after_driver());
      EXPECT_TRUE(system.store().empty());
      enter_from_after();
      EXPECT_STREQ(driver_message->label(), refused_text);
      click_widget(driver_back);
    }
  }
  forget_check();
  wizard->value(page_before_driver());
  plat_effective_uid = root_uid;
  install_payload_inf();
  enter_from_before();
  expect_installed_outcome(true);
}

/* A FIFO at the emulated system's version.txt is no version: the check
** ends (Windows 7's flow) instead of waiting on it forever. */
TEST_F(DriverPage, AFifoAtTheVersionFileNeverHoldsTheCheck) {
  ASSERT_TRUE(support::make_fifo(system.root + "version.txt"));
  enter_from_before();
  EXPECT_EQ(driver_checked, 1);
  expect_install_outcome();
}

/* Update Driver writes the extracted INF again when it was removed from
** the temporary folder since the check: the devices are updated. */
TEST_F(DriverPage, UpdateDriverExtractsARemovedInfAgain) {
  install_payload_inf();
  system.set_devices(std::string("USB\\A\t1\t0\t") + ID + "\t\t\n" + "USB\\B\t0\t0\t\t" + ID +
                     "\t\n");
  enter_from_before();
  ASSERT_EQ(inf_list.count, 1);
  const std::string extracted = inf_list.path[0];
  ASSERT_TRUE(std::filesystem::remove(extracted));
  click_widget(update_driver_button);
  EXPECT_STREQ(driver_message->label(), "USB Serial driver is installed.\n\n2 devices updated");
  EXPECT_EQ(read_text(extracted), payload_text("cdc_acm_class.inf"));
  EXPECT_NE(system.devices().find("USB\\B\t0\t20\t"), std::string::npos);
}

/* ---- the serial ports of a POSIX system ----------------------------------- */

const char kernel_text[] =
    "The USB serial driver is part of the Linux kernel: a board shows up as a serial port "
    "such as /dev/ttyACM0. Nothing needs to be installed.";
const char modem_manager_text[] =
    "ModemManager is running: for some seconds after a board is plugged in it holds the port "
    "to probe it, so wait a moment before uploading or stop it: sudo systemctl stop "
    "ModemManager";

/* A folder standing for "/" (dev/, etc/, proc/) through plat_serial_root,
** and no emulated Windows: the page of a POSIX system. */
class SerialPortsPage : public DriverPage {
 protected:
  void SetUp() override {
    DriverPage::SetUp();
    if (IsSkipped()) return;
    fake_root = dir + "/root";
    std::filesystem::create_directories(fake_root + "/dev");
    std::filesystem::create_directories(fake_root + "/proc/1");
    write_text(fake_root + "/proc/1/comm", "init\n");
    root_text = fake_root;
    plat_serial_root = root_text.c_str();
    saved_root = std::make_unique<support::SavedEnv>("TOLVEXKIT_SYSTEM_ROOT");
    support::unset_env("TOLVEXKIT_SYSTEM_ROOT");
  }
  void TearDown() override {
    plat_serial_root = "";
    plat_serial_can_open = saved_can_open;
    saved_root.reset();
    DriverPage::TearDown();
  }
  void files(const std::string &group, const std::string &passwd) {
    write_text(fake_root + "/etc/group", group);
    write_text(fake_root + "/etc/passwd", passwd);
  }
  std::string fake_root, root_text;
  std::unique_ptr<support::SavedEnv> saved_root;
  int (*saved_can_open)(const char *) = plat_serial_can_open;
};

/* The serial seam's access check: ports whose path ends in one of these
** may be opened. */
std::vector<std::string> openable_ports;
int fake_can_open(const char *path) {
  std::string p = path;
  for (const std::string &end : openable_ports)
    if (p.size() >= end.size() && p.compare(p.size() - end.size(), end.size(), end) == 0) return 1;
  return 0;
}

/* Each case the page must get right, over the serial seam: the ports in
** dev/ (their modes and groups), the user and group lists, the user, and
** the access check's answer for each port. Every sentence shown is the
** whole text expected: none may be false for the case. */
TEST_F(SerialPortsPage, TellsWhatTheKernelDecidesAndWhyForEachCase) {
  const long own_gid = support::process_group_id();
  const bool root_made = support::process_user_id() == 0;
  const std::string own = std::to_string(own_gid);
  const std::string users = "root:x:0:0::/root:/bin/sh\nada:x:1000:4321::/home/ada:/bin/sh\n";
  const std::string services = "svc:x:1000:4321::/:/usr/sbin/nologin\n";
  const std::string nobody = "nobody:x:65534:65534::/nonexistent:/usr/sbin/nologin\n";
  struct Port {
    const char *name;
    unsigned mode;
    long gid; /* -1: the maker's own */
    bool opens;
  };
  struct Case {
    const char *what;
    std::vector<Port> ports;
    std::string group, passwd;
    unsigned uid;
    bool modem_manager;
    std::string text;
  };
  const std::string later_join =
      "Serial ports belong to the group \"dialout\". ada is not in it. To open them, run\n"
      "    sudo usermod -aG dialout ada\nthen log out and log in again: only a new login has "
      "the group.";
  const Case cases[] = {
      {"a port of mode 0666 (or an ACL, or a group the session has)",
       {{"ttyACM0", 0666, 0, true}}, "dialout:x:20:\n", users, 1000, false,
       "You can open /dev/ttyACM0 now: the Arduino IDE can use it."},
      {"two ports that open", {{"ttyUSB0", 0660, 20, true}, {"ttyACM0", 0660, 20, true}},
       "dialout:x:20:\n", users, 1000, false,
       "You can open /dev/ttyACM0 and /dev/ttyUSB0 now: the Arduino IDE can use them."},
      {"not in the port's group", {{"ttyACM0", 0660, 20, false}},
       "dialout:x:20:bob\n", users, 1000, false,
       "/dev/ttyACM0 belongs to the group \"dialout\". ada is not in it. To open it, run\n"
       "    sudo usermod -aG dialout ada\nthen log out and log in again: only a new login has "
       "the group."},
      {"listed, but the session started before", {{"ttyACM0", 0660, 20, false}},
       "dialout:x:20:bob,ada\n", users, 1000, false,
       "/dev/ttyACM0 belongs to the group \"dialout\". ada is in it, but this session started "
       "before that: log out and log in again, as only a new login has the group."},
      {"listed, an account that does not log in", {{"ttyACM0", 0660, 20, false}},
       "dialout:x:20:svc\n", services, 1000, false,
       "/dev/ttyACM0 belongs to the group \"dialout\". svc is in it, but this process started "
       "before that: only a process started anew as svc has the group."},
      {"uid 65534 (nobody), not in the group", {{"ttyACM0", 0660, 20, false}},
       "dialout:x:20:\n", nobody, 65534, false,
       "/dev/ttyACM0 belongs to the group \"dialout\". nobody is not in it. To open it, run\n"
       "    sudo usermod -aG dialout nobody\nthen start the Arduino IDE anew as that user: only "
       "a new process has the group."},
      {"a user id without a name", {{"ttyACM0", 0660, 20, false}}, "dialout:x:20:\n", users,
       1234, false,
       "/dev/ttyACM0 belongs to the group \"dialout\". User id 1234 has no name in the user "
       "list, so usermod cannot add it to the group: ask the administrator of this system to "
       "give it access."},
      {"a port whose group has no name", {{"ttyACM0", 0660, 4343, false}}, "dialout:x:20:\n",
       users, 1000, false,
       "/dev/ttyACM0 belongs to group id 4343, which has no name here, so no command can add "
       "you to it: ask the administrator of this system."},
      {"root:root 0660 (a container)", {{"ttyACM0", 0660, 0, false}}, "dialout:x:20:\n", users,
       1000, false,
       "No group opens /dev/ttyACM0: only root can open it now. A udev rule gives such ports "
       "to the group \"dialout\": as root, put this line in /etc/udev/rules.d/60-tolvex.rules, "
       "then plug the board in again:\n    SUBSYSTEM==\"tty\", KERNEL==\"ttyACM[0-9]*\", "
       "GROUP=\"dialout\", MODE=\"0660\"\nand add ada to that group: sudo usermod -aG dialout "
       "ada"},
      {"a ttyUSB port of mode 0600, the user in the serial group",
       {{"ttyUSB0", 0600, 20, false}}, "dialout:x:20:ada\n", users, 1000, false,
       "No group opens /dev/ttyUSB0: only root can open it now. A udev rule gives such ports "
       "to the group \"dialout\": as root, put this line in /etc/udev/rules.d/60-tolvex.rules, "
       "then plug the board in again:\n    SUBSYSTEM==\"tty\", KERNEL==\"ttyUSB[0-9]*\", "
       "GROUP=\"dialout\", MODE=\"0660\""},
      {"root:root, and no serial group", {{"ttyACM0", 0600, 0, false}}, "users:x:100:\n", users,
       1000, false,
       "No group opens /dev/ttyACM0: only root can open it now. Ask the administrator of this "
       "system how to open it."},
      {"one port opens, three do not",
       {{"ttyACM0", 0666, 0, true}, {"ttyACM1", 0660, 20, false}, {"ttyACM2", 0660, 20, false},
        {"ttyUSB0", 0600, 0, false}},
       "dialout:x:20:\n", users, 1000, false,
       "You can open /dev/ttyACM0 now: the Arduino IDE can use it.\n\n/dev/ttyACM1 belongs to "
       "the group \"dialout\". ada is not in it. To open it, run\n    sudo usermod -aG dialout "
       "ada\nthen log out and log in again: only a new login has the group.\n2 more ports "
       "cannot be opened either."},
      {"no port: the session has the group /etc/group does not list it in", {},
       "dialout:x:" + own + ":\n", users, 1000, false,
       "Serial ports belong to the group \"dialout\", which this session has: the Arduino IDE "
       "can open them."},
      {"no port: not in the group", {}, "dialout:x:4242:bob\n", users, 1000, false, later_join},
      {"no port: listed, the session started before", {}, "dialout:x:4242:bob,ada\n", users,
       1000, false,
       "Serial ports belong to the group \"dialout\". ada is in it, but this session started "
       "before that: log out and log in again, as only a new login has the group."},
      {"no port: the primary group counts as membership", {}, "uucp:x:4321:\n", users, 1000,
       false,
       "Serial ports belong to the group \"uucp\". ada is in it, but this session started "
       "before that: log out and log in again, as only a new login has the group."},
      {"no port: no serial group at all", {}, "users:x:100:ada\n", users, 1000, false,
       "No group owns the serial ports here (no /dev/ttyACM* or /dev/ttyUSB*, no /dev/ttyS0, "
       "neither of the groups dialout and uucp): ask the administrator of this system how to "
       "open them."},
      {"no port: ModemManager running", {}, "dialout:x:4242:\n", users, 1000, true, later_join},
      {"root", {{"ttyACM0", 0660, 20, true}}, "dialout:x:20:\n", users, 0, false,
       "You run as root, which can open every serial port. Other users need to be in the "
       "group \"dialout\"."},
      {"root, ModemManager running", {}, "", users, 0, true,
       "You run as root, which can open every serial port."},
  };
  plat_serial_can_open = fake_can_open;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bool needs_root = false;
    for (const Port &port : c.ports) needs_root |= port.gid >= 0 && port.gid != own_gid;
    if (needs_root && !root_made) {
      printf("not run (only root gives a file any group): %s\n", c.what);
      continue;
    }
    files(c.group, c.passwd);
    std::filesystem::remove_all(fake_root + "/dev");
    std::filesystem::create_directories(fake_root + "/dev");
    openable_ports.clear();
    for (const Port &port : c.ports) {
      std::string path = fake_root + "/dev/" + port.name;
      write_text(path, "");
      if (port.gid >= 0) {
        ASSERT_TRUE(support::set_file_group(path, port.gid));
      }
      std::filesystem::permissions(path, (std::filesystem::perms)port.mode);
      if (port.opens) openable_ports.push_back(std::string("/dev/") + port.name);
    }
    std::filesystem::remove_all(fake_root + "/proc/2");
    if (c.modem_manager) write_text(fake_root + "/proc/2/comm", "ModemManager\n");
    static unsigned uid;
    uid = c.uid;
    plat_effective_uid = [] { return uid; };
    forget_check();
    wizard->value(page_before_driver());
    enter_from_before();
    std::string want = std::string(kernel_text) + "\n\n" + c.text +
                       (c.modem_manager ? std::string("\n\n") + modem_manager_text : "");
    std::string shown = driver_message->label();
    EXPECT_EQ(shown, want);
    for (const char *word : {"Administrator", "INF", "registry", "Continue Anyway"})
      EXPECT_EQ(shown.find(word), std::string::npos) << word;
    expect_next_goes_on_alone();
    expect_message_fits();
    EXPECT_LE(driver_message->y() + driver_message->h(), 312);
    click_widget(driver_next);
    EXPECT_EQ(wizard->value(), page_after_driver());
    EXPECT_TRUE(system.store().empty());
    EXPECT_EQ(inf_list.count, 0);  /* nothing extracted either */
  }
  plat_serial_can_open = saved_can_open;
}

class DriverPageClose : public DriverPage {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  /* a process with its own display */
    DriverPage::SetUp();
  }
  /* The death test's process runs this test again from the start, in the
  ** environment of the EXPECT_EXIT: with TMPDIR as the program found it, it
  ** makes the same folders as this one; the statement then points TMPDIR
  ** at them again. */
  void start_from_first_environment(void) {
    if (had_tmpdir) support::set_env("TMPDIR", first_tmpdir);
    else support::unset_env("TMPDIR");
  }
  void back_to_this_system(void) { set_env("TMPDIR", system.tmp); }
  void TearDown() override {
    close_after = nullptr;
    DriverPage::TearDown();
  }
};

/* Closing the window while the check runs ends the program at once with
** status 0; the extracted INF is whole and the store untouched. */
TEST_F(DriverPageClose, DuringTheCheckEndsTheProgramAndLeavesNothingHalfWritten) {
  fill_inf_store(system.root + "inf", 5000, false);
  start_from_first_environment();
  EXPECT_EXIT(
      {
        back_to_this_system();
        atexit(report_end);
        close_after = "Checked ";
        start_sampling();
        click_widget(next_before_driver(), false);
        wait_until([] { return driver_checked == 1; }, 300);
        fprintf(stderr, "the check ran to its end\n");
        _exit(3);
      },
      testing::ExitedWithCode(0),
      "closing at: Checked [0-9,]+ of 5,000 installed INF files\n(.|\n)*ended: checked=0 ");
  std::vector<std::string> folders;
  for (auto &e : std::filesystem::directory_iterator(system.tmp))
    folders.push_back(e.path().string());
  ASSERT_EQ(folders.size(), 1u);
  std::vector<std::string> written;
  for (auto &e : std::filesystem::directory_iterator(folders[0]))
    written.push_back(e.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>({"cdc_acm_class.inf"}));
  EXPECT_EQ(read_text(folders[0] + "/cdc_acm_class.inf"), payload_text("cdc_acm_class.inf"));
  std::vector<std::string> store = system.store();
  ASSERT_EQ(store.size(), 5000u);
  EXPECT_EQ(store.front(), "oem00000.inf");
  EXPECT_EQ(store.back(), "oem04999.inf");
}

/* Closing the window while "Update Driver" flags devices ends the program
** between two changes of the device list: every line is whole, the
** flagged devices are the first ones, and no temporary list is left. */
TEST_F(DriverPageClose, DuringTheDeviceUpdateEndsTheProgramBetweenTwoChanges) {
  const int devices = CLOSE_DEVICES;
  install_payload_inf();
  system.set_devices(absent_devices(devices));
  start_from_first_environment();
  EXPECT_EXIT(
      {
        back_to_this_system();
        atexit(report_end);
        enter_from_before();
        close_after = "Checked ";
        start_sampling();
        click_widget(update_driver_button);
        fprintf(stderr, "the update ran to its end\n");
        _exit(3);
      },
      testing::ExitedWithCode(0),
      "closing at: Checked [0-9,]+ devices for reinstallation\n(.|\n)*ended: checked=1 "
      "message=Updating the devices");
  EXPECT_FALSE(std::filesystem::exists(system.root + "devices.tmp"));
  std::string list = system.devices();
  std::string flagged_line = "\t0\t20\t", plain_line = "\t0\t0\t";
  int lines = 0, flagged = 0;
  bool plain_seen = false, order_kept = true;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "a cut last line";
    std::string line = list.substr(at, end - at);
    std::string want = "USB\\VID_0000&PID_7E57\\" + std::to_string(lines);
    ASSERT_EQ(line.rfind(want + "\t", 0), 0u) << line;
    bool is_flagged = line.find(flagged_line) != std::string::npos;
    ASSERT_TRUE(is_flagged || line.find(plain_line) != std::string::npos) << line;
    if (is_flagged) {
      flagged++;
      if (plain_seen) order_kept = false;
    } else {
      plain_seen = true;
    }
    lines++;
    at = end + 1;
  }
  EXPECT_EQ(lines, devices);
  EXPECT_TRUE(order_kept);
  EXPECT_GT(flagged, 0);
  EXPECT_LT(flagged, devices);
  RecordProperty("flagged_before_the_close", flagged);
}

}  // namespace
