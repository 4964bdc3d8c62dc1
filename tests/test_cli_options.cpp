/*
** The command line's options: argv read against the table, the usage
** errors (each a table row), the '/' forms Windows takes, the flows the
** options choose, the usage made from the table and the --libraries list.
** Nothing here runs the work (test_unattended does that with the real
** program).
*/
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_int.h"

namespace {

/* The arguments parsed last: the values point into them. */
std::vector<std::string> kept_args;

/* Parses args (without the program's name); the status, and the error. */
int parse(const std::vector<std::string> &args, ParsedOptions *out, std::string *error = nullptr) {
  kept_args = args;
  kept_args.insert(kept_args.begin(), "tolvexkit");
  std::vector<char *> argv;
  for (std::string &a : kept_args) argv.push_back(&a[0]);
  char text[USAGE_ERROR_SIZE];
  int status = parse_options((int)argv.size(), argv.data(), out, text, sizeof text);
  if (error) *error = text;
  return status;
}

/* Sets slash_options for one test and puts it back. */
struct SlashForms {
  explicit SlashForms(bool on) : was(slash_options) { slash_options = on; }
  ~SlashForms() { slash_options = was; }
  bool was;
};

TEST(CliOptions, AnInstallTakesItsOptionsInAnyOrder) {
  SlashForms forms(false);
  ParsedOptions o;
  ASSERT_EQ(parse({"--log=/tmp/x.log", "--driver=skip", "--libraries=Metro,Tlc5940",
                   "--dir=/a b/c", "--unattended"},
                  &o),
            0);
  EXPECT_EQ(chosen_flow(&o)->run, run_unattended_install);
  EXPECT_STREQ(o.value[OPT_DIR], "/a b/c");
  EXPECT_STREQ(o.value[OPT_LIBRARIES], "Metro,Tlc5940");
  EXPECT_STREQ(o.value[OPT_DRIVER], "skip");
  EXPECT_STREQ(o.value[OPT_LOG], "/tmp/x.log");
  EXPECT_FALSE(o.given[OPT_HELP]);
  /* a value keeps every '=' after the first */
  ASSERT_EQ(parse({"--unattended", "--dir=a=b"}, &o), 0);
  EXPECT_STREQ(o.value[OPT_DIR], "a=b");
  EXPECT_FALSE(o.given[OPT_LIBRARIES]);
}

/* --remove with --unattended and --dir, in any order, with or without
** a log, chooses Remove. */
TEST(CliOptions, RemoveChoosesTheRemoveFlow) {
  SlashForms forms(false);
  ParsedOptions o;
  ASSERT_EQ(parse({"--dir=/a", "--unattended", "--remove"}, &o), 0);
  EXPECT_EQ(chosen_flow(&o)->run, run_unattended_remove);
  EXPECT_STREQ(o.value[OPT_DIR], "/a");
  ASSERT_EQ(parse({"--remove", "--log=x.log", "--unattended", "--dir=/a"}, &o), 0);
  EXPECT_EQ(chosen_flow(&o)->run, run_unattended_remove);
  EXPECT_STREQ(o.value[OPT_LOG], "x.log");
}

TEST(CliOptions, HelpChoosesTheHelpFlow) {
  ParsedOptions o;
  ASSERT_EQ(parse({"--help"}, &o), 0);
  EXPECT_EQ(chosen_flow(&o)->run, run_help);
}

/* Each a usage error, and what the error must name. */
TEST(CliOptions, UsageErrorsNameTheirCause) {
  SlashForms forms(false);
  struct Case {
    std::vector<std::string> args;
    const char *named;
  } cases[] = {
      {{"--unattended"}, "--dir=PATH"},
      {{"--unattended", "--dir="}, "--dir"},
      {{"--unattended", "--dir"}, "--dir"},
      {{"--unattended", "--dir=a", "--dir=b"}, "twice"},
      {{"--unattended", "--dir=a", "--colour=red"}, "--colour=red"},
      {{"--unattended", "--dir=a", "--unattended=yes"}, "--unattended"},
      {{"--unattended", "--dir=a", "--libraries=NoSuchLibrary"}, "NoSuchLibrary"},
      {{"--unattended", "--dir=a", "--libraries=Metro,"}, "\"\""},
      {{"--unattended", "--dir=a", "--libraries=Metro,,Tlc5940"}, "\"\""},
      {{"--unattended", "--dir=a", "--libraries=all,Metro"}, "\"all\""},
      {{"--unattended", "--dir=a", "--libraries=metro"}, "metro"},
      {{"--unattended", "--dir=a", "--driver=maybe"}, "maybe"},
      {{"--dir=a"}, "--help"},
      {{"--help", "--unattended", "--dir=a"}, "--unattended"},
      {{"--unattended", "--dir=a", "/log=x"}, "/log=x"}, /* no '/' forms here */
      {{"--unattended", "--dir=a", "-dir=b"}, "-dir=b"},
      {{"--remove", "--dir=a"}, "--unattended"},
      {{"--remove", "--unattended"}, "--dir=PATH"},
      {{"--remove", "--unattended", "--dir=a", "--libraries=all"}, "--libraries"},
      {{"--remove", "--unattended", "--dir=a", "--driver=skip"}, "--driver"},
      {{"--remove=yes", "--unattended", "--dir=a"}, "--remove"},
      {{"--unattended", "--dir=a", "extra"}, "extra"},
  };
  for (const Case &c : cases) {
    std::string joined;
    for (const std::string &a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    ParsedOptions o;
    std::string error;
    EXPECT_EQ(parse(c.args, &o, &error), -1);
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(CliOptions, SlashFormsAreTheSameOptionsInAnyLetterCase) {
  SlashForms forms(true);
  ParsedOptions o;
  ASSERT_EQ(parse({"/UNATTENDED", "/Dir=C:\\Arduino 1.0", "/libraries=all", "--log=C:\\l.txt"}, &o),
            0);
  EXPECT_EQ(chosen_flow(&o)->run, run_unattended_install);
  EXPECT_STREQ(o.value[OPT_DIR], "C:\\Arduino 1.0");
  EXPECT_STREQ(o.value[OPT_LIBRARIES], "all");
  EXPECT_STREQ(o.value[OPT_LOG], "C:\\l.txt");
  ASSERT_EQ(parse({"/Remove", "/unattended", "/DIR=C:\\Arduino"}, &o), 0);
  EXPECT_EQ(chosen_flow(&o)->run, run_unattended_remove);
  /* values keep their case; "--" names do too */
  std::string error;
  EXPECT_EQ(parse({"/unattended", "/dir=a", "/driver=SKIP"}, &o, &error), -1);
  EXPECT_NE(error.find("SKIP"), std::string::npos);
  EXPECT_EQ(parse({"--UNATTENDED", "/dir=a"}, &o, &error), -1);
  EXPECT_NE(error.find("--UNATTENDED"), std::string::npos);
  EXPECT_EQ(parse({"/"}, &o, &error), -1);
}

/* The program starts the wizard unless an option of the installer's own
** is there; the toolkit's switches are not. */
TEST(CliOptions, OnlyTheInstallersOwnFormsLeaveTheWizard) {
  struct Case {
    bool slash;
    std::vector<std::string> args;
    bool given;
  } cases[] = {
      {false, {}, false},
      {false, {"-display", ":1", "-geometry", "+0+0"}, false},
      {false, {"-display", ":1", "--help"}, true},
      {false, {"--"}, false},
      {false, {"/unattended"}, false},
      {true, {"/unattended"}, true},
      {true, {"-iconic"}, false},
  };
  for (const Case &c : cases) {
    SlashForms forms(c.slash);
    std::vector<std::string> args = c.args;
    std::vector<char *> argv;
    std::string program = "tolvexkit";
    argv.push_back(&program[0]);
    for (std::string &a : args) argv.push_back(&a[0]);
    EXPECT_EQ(command_line_given((int)argv.size(), argv.data()), c.given)
        << (args.empty() ? "(none)" : args.back()) << " slash " << c.slash;
  }
}

/* Every option of the table and every flow's line are in the usage, the
** '/' note only where the forms are taken. */
TEST(CliOptions, TheUsageListsTheTable) {
  for (bool slash : {false, true}) {
    SlashForms forms(slash);
    std::string usage = usage_text();
    for (const OptionSpec &spec : option_table) {
      std::string form = std::string("--") + spec.name + (spec.value ? std::string("=") + spec.value : "");
      bool listed = usage.find("\n  " + form + " ") != std::string::npos ||
                    usage.find("\n  " + form + "\n") != std::string::npos;
      EXPECT_TRUE(listed) << form << " in: " << usage;
      EXPECT_NE(usage.find(spec.help), std::string::npos) << spec.help;
    }
    EXPECT_NE(usage.find("tolvexkit --unattended --dir=PATH [--libraries="), std::string::npos)
        << usage;
    EXPECT_NE(usage.find("tolvexkit --help\n"), std::string::npos) << usage;
    EXPECT_EQ(usage.find("/unattended") != std::string::npos, slash) << usage;
  }
}

TEST(CliOptions, TheLibraryListPicksWhatItNames) {
  struct Case {
    const char *list, *name;
    bool picked;
  } cases[] = {
      {nullptr, "Metro", false},   {"none", "Metro", false},  {"all", "Metro", true},
      {"Metro", "Metro", true},    {"Metro", "Metr", false},  {"Metr", "Metro", false},
      {"Tlc5940,Metro", "Metro", true}, {"Tlc5940,Metro", "Tlc5940", true},
      {"Tlc5940,Metro", "OneWire", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(library_in_list(c.list, c.name), c.picked)
        << (c.list ? c.list : "(none)") << " / " << c.name;
}

}  // namespace
