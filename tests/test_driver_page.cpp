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
*/
#include <string.h>

#include <filesystem>
#include <string>

#include "driver.h"
#include "platform.h"
#include "test_system_support.h"
#include "test_ui_pages_support.h"

namespace {

testing::Environment *const pages_environment =
    testing::AddGlobalTestEnvironment(new PagesEnvironment(&welcome_page));

const std::filesystem::path base_folder = std::filesystem::temp_directory_path();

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
    "Administrator access.  On Windows 7 or Vista, right click on this program and choose "
    "\"Run as administrator\".  On XP, right click and \"Run as...\" and select "
    "Administrator.";
const char ID[] = "USB\\Class_02&SubClass_02&Prot_01";

const Fl_Align ALIGN_149 = FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP;
const Fl_Align ALIGN_144 = FL_ALIGN_INSIDE | FL_ALIGN_WRAP;

unsigned root_uid(void) { return 0; }
unsigned user_uid(void) { return 1000; }

Fl_Widget *welcome_next(void) { return welcome_page->child(11); }
Fl_Widget *folder_back(void) { return folder_page->child(folder_page->children() - 3); }

class DriverPage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (base_folder / (std::string("tolvex_driver_page_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    system.make(dir);
    forget_check();
    plat_effective_uid = root_uid;
    wizard->value(welcome_page);
    ASSERT_TRUE(drawn());
  }
  void TearDown() override {
    Fl::remove_timeout(on_driver_check);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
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
    ASSERT_TRUE(wait_until([] { return !Fl::has_timeout(on_driver_check); }, 5));
    ASSERT_TRUE(drawn());
  }
  void enter_from_welcome(void) { enter_with(welcome_page, welcome_next()); }
  void enter_from_folder(void) { enter_with(folder_page, folder_back()); }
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
    EXPECT_EQ(driver_message->align(), ALIGN_144);
    EXPECT_TRUE(driver_next->active());
    EXPECT_EQ(driver_next->callback(), on_next);
    EXPECT_FALSE(skip_driver_button->visible());
    EXPECT_TRUE(update_driver_button->visible());
    EXPECT_EQ(update_driver_button->active() != 0, admin);
  }
  std::string dir;
  StandInSystem system;
};

TEST_F(DriverPage, FirstEntryShowsTheCheckingTextWithEveryButtonInactive) {
  click_widget(welcome_next(), false);
  ASSERT_EQ(wizard->value(), driver_page);
  ASSERT_TRUE(Fl::has_timeout(on_driver_check));
  EXPECT_STREQ(driver_message->label(), checking_text);
  EXPECT_EQ(driver_message->align(), ALIGN_149);
  EXPECT_FALSE(driver_back->active());
  EXPECT_FALSE(driver_cancel->active());
  EXPECT_FALSE(driver_next->active());
  EXPECT_FALSE(skip_driver_button->visible());
  EXPECT_FALSE(update_driver_button->visible());
  ASSERT_TRUE(wait_until([] { return !Fl::has_timeout(on_driver_check); }, 5));
  EXPECT_EQ(driver_checked, 1);
}

TEST_F(DriverPage, InstallOutcomeGivesNextTheInstallationAndTheFocus) {
  enter_from_welcome();
  expect_install_outcome();
  EXPECT_EQ(Fl::focus(), driver_next);
  EXPECT_EQ(driver_ok, 0);
}

TEST_F(DriverPage, NoRightsOutcomeKeepsNextInactiveOnEveryEntry) {
  plat_effective_uid = user_uid;
  enter_from_welcome();
  EXPECT_STREQ(driver_message->label(), no_rights_text);
  EXPECT_FALSE(driver_next->active());
  EXPECT_TRUE(driver_back->active());
  EXPECT_TRUE(driver_cancel->active());
  EXPECT_TRUE(skip_driver_button->visible());
  EXPECT_TRUE(skip_driver_button->active());
  EXPECT_FALSE(update_driver_button->visible());
  /* Installed meanwhile: without a second check the page does not know. */
  install_payload_inf();
  click_widget(driver_back);
  ASSERT_EQ(wizard->value(), welcome_page);
  enter_from_welcome();
  EXPECT_STREQ(driver_message->label(), no_rights_text);
  EXPECT_FALSE(driver_next->active());
  click_widget(driver_next);  /* inactive: nothing happens */
  EXPECT_EQ(wizard->value(), driver_page);
}

TEST_F(DriverPage, InstalledOutcomeForAdministratorsAndOthers) {
  install_payload_inf();
  plat_effective_uid = user_uid;
  enter_from_welcome();
  expect_installed_outcome(false);
  EXPECT_EQ(driver_ok, 1);
  click_widget(driver_next);
  ASSERT_EQ(wizard->value(), folder_page);
  EXPECT_FALSE(Fl::has_timeout(on_driver_check));
  plat_effective_uid = root_uid;
  enter_from_folder();
  expect_installed_outcome(true);
}

TEST_F(DriverPage, SkipGoesOnAndTheNextEntryOffersTheInstallationAgain) {
  enter_from_welcome();
  click_widget(skip_driver_button);
  ASSERT_EQ(wizard->value(), folder_page);
  EXPECT_EQ(driver_ok, 0);
  EXPECT_EQ(driver_next->callback(), on_next);
  EXPECT_TRUE(system.store().empty());
  enter_from_folder();
  expect_install_outcome();
}

TEST_F(DriverPage, FailedInstallationStaysAndNextRetries) {
  /* A store the stand-in cannot write: a file where its folder goes. */
  std::filesystem::remove_all(system.root + "inf");
  write_text(system.root + "inf", "");
  enter_from_welcome();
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
  ASSERT_EQ(wizard->value(), folder_page);
  EXPECT_EQ(driver_ok, 1);
  EXPECT_EQ(system.store(), std::vector<std::string>({"oem0.inf"}));
  enter_from_folder();
  expect_installed_outcome(true);
}

TEST_F(DriverPage, UpdateDriverShowsTheCountUntilThePageIsEnteredAgain) {
  install_payload_inf();
  enter_from_welcome();
  click_widget(update_driver_button);
  EXPECT_STREQ(driver_message->label(), "USB Serial driver is installed.\n\n0 devices updated");
  system.set_devices(std::string("USB\\A\t1\t0\t") + ID + "\t\t\n" + "USB\\B\t0\t0\t\t" + ID +
                     "\t\n" + "USB\\C\t0\t0\tUSB\\Class_03\t\t\n");
  click_widget(update_driver_button);
  EXPECT_STREQ(driver_message->label(), "USB Serial driver is installed.\n\n2 devices updated");
  EXPECT_EQ(driver_message->align(), ALIGN_144);
  EXPECT_NE(system.devices().find("USB\\B\t0\t20\t"), std::string::npos);
  click_widget(driver_back);
  ASSERT_EQ(wizard->value(), welcome_page);
  enter_from_welcome();
  expect_installed_outcome(true);
}

}  // namespace
