/*
** The driver page on this very POSIX system, through the window: no
** emulated Windows (TOLVEXKIT_SYSTEM_ROOT unset) and no seam, so the page
** reads the machine's /dev, /etc/group and processes. Run plainly it
** checks what holds for any user; run by tests/run_as.sh it also checks
** the case that user is in: TOLVEX_EXPECT_USER=root (as root), or the
** name of an ordinary user outside every group (nobody, through setpriv).
*/
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "driver.h"
#include "platform.h"
#include "test_support.h"
#include "test_ui_pages_support.h"
#include "window_support.h"

namespace {

/* No emulated Windows, from before the interface is built; the folder
** standing for "/" when one is named. */
std::string serial_root;
struct NoEmulatedWindows {
  NoEmulatedWindows() {
    support::unset_env("TOLVEXKIT_SYSTEM_ROOT");
    if (support::get_env("TOLVEX_SERIAL_ROOT", &serial_root)) plat_serial_root = serial_root.c_str();
  }
} no_emulated_windows;

testing::Environment *const pages_environment =
    testing::AddGlobalTestEnvironment(new PagesEnvironment(&welcome_page));

const char kernel_text[] =
    "The USB serial driver is part of the Linux kernel: a board shows up as a serial port "
    "such as /dev/ttyACM0. Nothing needs to be installed.";

/* The group the text names after 'the group "', "" when none. */
std::string named_group(const std::string &text) {
  const std::string mark = "the group \"";
  size_t at = text.find(mark);
  if (at == std::string::npos) return "";
  at += mark.size();
  return text.substr(at, text.find('"', at) - at);
}

bool system_has_group(const std::string &name) {
  std::ifstream in("/etc/group");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return true;
  return false;
}

TEST(SerialPortsOfThisSystem, ThePageTellsTheTruthThroughTheWindow) {
  SKIP_ON_WINDOWS("the page of a POSIX system");
  ASSERT_EQ(plat_driver_system(), PLAT_DRIVER_SERIAL_PORTS);
  Fl_Group *before = support::page_before(driver_page);
  wizard->value(before);
  ASSERT_TRUE(drawn());
  click_widget(support::page_button(before, "Next"));
  ASSERT_EQ(wizard->value(), driver_page);
  ASSERT_TRUE(wait_until([] { return !Fl::has_timeout(on_driver_check); }, 30));
  ASSERT_TRUE(drawn());
  std::string shown = driver_message->label();
  printf("the page says:\n%s\n", shown.c_str());
  EXPECT_EQ(shown.rfind(std::string(kernel_text) + "\n\n", 0), 0u) << shown;
  for (const char *word : {"Administrator", "INF", "registry", "Continue Anyway", "Windows"})
    EXPECT_EQ(shown.find(word), std::string::npos) << word;
  EXPECT_TRUE(driver_next->active());
  EXPECT_FALSE(skip_driver_button->visible());
  EXPECT_FALSE(update_driver_button->visible());
  EXPECT_EQ(inf_list.count, 0);

  std::string expected;
  if (support::get_env("TOLVEX_EXPECT_TEXT", &expected)) {
    EXPECT_EQ(shown, std::string(kernel_text) + "\n\n" + expected);
    click_widget(driver_next);
    EXPECT_EQ(wizard->value(), support::page_after(driver_page));
    return;
  }
  std::string user;
  if (!support::get_env("TOLVEX_EXPECT_USER", &user)) return;
  std::string group = named_group(shown);
  if (user == "root") {
    EXPECT_NE(shown.find("You run as root, which can open every serial port."),
              std::string::npos);
    EXPECT_EQ(shown.find("usermod"), std::string::npos);
  } else if (group.empty()) {
    EXPECT_NE(shown.find("No group owns the serial ports here"), std::string::npos) << shown;
  } else if (shown.find("usermod") != std::string::npos) {
    /* Only a group that exists, never root's, and this very user. */
    EXPECT_TRUE(system_has_group(group)) << group;
    EXPECT_NE(group, "root");
    EXPECT_NE(shown.find(" is not in it"), std::string::npos) << shown;
    EXPECT_NE(shown.find("sudo usermod -aG " + group + " " + user), std::string::npos) << shown;
    /* nobody does not log in: it is never told to log in again. */
    if (user == "nobody") {
      EXPECT_EQ(shown.find("log in again"), std::string::npos) << shown;
    }
  }
  click_widget(driver_next);
  EXPECT_EQ(wizard->value(), support::page_after(driver_page));
}

}  // namespace
