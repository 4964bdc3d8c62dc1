/*
** The options table, the parser that reads argv against it and the usage
** made from it. Options take their value after '=' ("--dir=PATH"); on
** Windows "/dir=PATH" is the same option, its name in any letter case.
*/
#include <stdio.h>
#include <string.h>

#include "cli_int.h"
#include "core.h"
#include "payload_names.h"

#ifdef _WIN32
bool slash_options = true;
#else
bool slash_options = false;
#endif

/* ---- value checks ----------------------------------------------------- */

/* Whether the payload holds an optional library called name (n bytes). */
static bool payload_library(const char *name, size_t n) {
  // The lengths are compared first because name points into a longer list and does not end after n
  // bytes; comparing n bytes alone would let "Ser" pass for a library called "Servo". The buffer
  // is read only after optional_library_of has returned true for that entry.
  char library[LIBRARY_NAME_SIZE];
  for (int i = 0; i < PAYLOAD_COUNT; i++)
    if (optional_library_of(payload_name[i], library) && strlen(library) == n &&
        strncmp(library, name, n) == 0)
      return true;
  return false;
}

static int check_libraries(const char *value, char *error, size_t size) {
  if (strcmp(value, "all") == 0 || strcmp(value, "none") == 0) return 0;
  // Each round checks the piece up to the next comma, so "A,B" checks "A" and then "B", and the
  // first unknown piece ends the check. "all" and "none" have their meaning only as the whole
  // value; inside a list they are looked up as library names. A trailing comma leaves a last piece
  // of length 0, which is looked up like the others.
  for (const char *at = value;;) {
    const char *comma = strchr(at, ',');
    size_t n = comma ? (size_t)(comma - at) : strlen(at);
    if (!payload_library(at, n)) {
      snprintf(error, size, "No optional library is called \"%.*s\".", (int)n, at);
      return -1;
    }
    if (!comma) return 0;
    at = comma + 1;
  }
}

static int check_driver(const char *value, char *error, size_t size) {
  // Values are matched in exact letter case, even after "/driver=", where the case of the name is
  // free.
  if (strcmp(value, "install") == 0 || strcmp(value, "skip") == 0) return 0;
  snprintf(error, size, "--driver takes install or skip, not \"%s\".", value);
  return -1;
}

bool library_in_list(const char *list, const char *name) {
  // A null list, the value left when --libraries was not given, counts as "none".
  if (!list || strcmp(list, "none") == 0) return false;
  if (strcmp(list, "all") == 0) return true;
  size_t n = strlen(name);
  for (const char *at = list;;) {
    const char *comma = strchr(at, ',');
    size_t len = comma ? (size_t)(comma - at) : strlen(at);
    // Equal length is needed as well as equal bytes, so a name that only begins a listed one is
    // not taken as chosen.
    if (len == n && strncmp(at, name, n) == 0) return true;
    if (!comma) return false;
    at = comma + 1;
  }
}

/* ---- the table -------------------------------------------------------- */

const OptionSpec option_table[OPT_COUNT] = {
    {OPT_UNATTENDED, "unattended", nullptr, "do the work without a window", nullptr},
    {OPT_REMOVE, "remove", nullptr,
     "with --unattended: remove Tolvexkit, the folder as before the first install", nullptr},
    {OPT_DIR, "dir", "PATH", "the Arduino IDE folder", nullptr},
    {OPT_LIBRARIES, "libraries", "all|none|NAME[,NAME...]",
     "the optional libraries to install (default: none)", check_libraries},
    {OPT_DRIVER, "driver", "install|skip",
     "on Windows, install the USB serial driver when it is missing (default: install)",
     check_driver},
    {OPT_LOG, "log", "FILE", "append what was done to FILE, with a time stamp", nullptr},
    {OPT_HELP, "help", nullptr, "print this text", nullptr},
};

/* The name after the option's prefix, or null when arg has none. */
static const char *option_name(const char *arg, bool *slash) {
  *slash = false;
  // A bare "--" is no option, and neither is a switch with one dash such as -display, so the
  // toolkit's switches do not start the command line.
  if (strncmp(arg, "--", 2) == 0 && arg[2]) return arg + 2;
  if (slash_options && arg[0] == '/' && arg[1]) {
    *slash = true;
    return arg + 1;
  }
  return nullptr;
}

const OptionSpec *find_option(const char *arg, const char **value, bool *known) {
  bool slash;
  const char *name = option_name(arg, &slash);
  *value = nullptr;
  *known = name != nullptr;
  if (!name) return nullptr;
  // Only the first '=' splits the argument: "--log=a=b" gives the value "a=b". "--dir=" gives an
  // empty value rather than null, which read_option refuses.
  const char *equals = strchr(name, '=');
  size_t n = equals ? (size_t)(equals - name) : strlen(name);
  for (int i = 0; i < OPT_COUNT; i++) {
    const OptionSpec *spec = &option_table[i];
    bool same = slash ? equal_ignoring_case(name, n, spec->name)
                      : strlen(spec->name) == n && strncmp(name, spec->name, n) == 0;
    if (!same) continue;
    if (equals) *value = equals + 1;
    return spec;
  }
  *known = false;
  return nullptr;
}

bool command_line_given(int argc, char **argv) {
  bool slash;
  // The name is not looked up here, so a misspelt "--unatended" also counts and ends in a usage
  // error instead of opening the wizard.
  for (int i = 1; i < argc; i++)
    if (option_name(argv[i], &slash)) return true;
  return false;
}

/* ---- parsing ------------------------------------------------------------ */

static int read_option(const char *arg, ParsedOptions *out, char *error, size_t size) {
  const char *value;
  bool known;
  const OptionSpec *spec = find_option(arg, &value, &known);
  if (!spec) {
    snprintf(error, size, "Unknown option \"%s\".", arg);
    return -1;
  }
  // The test goes by id, not by spelling, so "--dir=A /dir=B" is caught as a repeat where slash
  // options are on.
  if (out->given[spec->id]) {
    snprintf(error, size, "--%s is given twice.", spec->name);
    return -1;
  }
  if (!spec->value && value) {
    snprintf(error, size, "--%s takes no value.", spec->name);
    return -1;
  }
  if (spec->value && (!value || !value[0])) {
    snprintf(error, size, "--%s needs a value: --%s=%s.", spec->name, spec->name, spec->value);
    return -1;
  }
  // The two tests above guarantee that an option with a value has a non-empty one here, so the
  // check functions can read it without a null test.
  if (spec->check && spec->check(value, error, size) != 0) return -1;
  out->given[spec->id] = true;
  // This points into argv and is not a copy, so argv must outlive the parsed options.
  out->value[spec->id] = value;
  return 0;
}

/* The options a flow needs are there, and it takes every one given. */
static int check_flow(const ParsedOptions *out, char *error, size_t size) {
  // Refusing a command line that chooses no flow is what lets command_line_run use chosen_flow's
  // result without a null test.
  const Flow *flow = chosen_flow(out);
  if (!flow) {
    snprintf(error, size, "Nothing to do: see --help.");
    return -1;
  }
  // The index serves as option id and as row of option_table, so the table must keep the enum's
  // order. The first problem in that order is reported: "--remove --dir=X" gives "--remove needs
  // --unattended."
  for (int i = 0; i < OPT_COUNT; i++) {
    unsigned bit = OPTION_BIT(i);
    const OptionSpec *spec = &option_table[i];
    if ((flow->needs & bit) && !out->given[i]) {
      snprintf(error, size, "--%s needs --%s%s%s.", option_table[flow->key].name, spec->name,
               spec->value ? "=" : "", spec->value ? spec->value : "");
      return -1;
    }
    // A flow's own key is in neither of its sets, hence the exception for it. With "--help
    // --dir=X" the help flow takes nothing, so --dir is refused.
    if (out->given[i] && i != flow->key && !((flow->needs | flow->takes) & bit)) {
      snprintf(error, size, "--%s does not go with --%s.", spec->name,
               option_table[flow->key].name);
      return -1;
    }
  }
  return 0;
}

int parse_options(int argc, char **argv, ParsedOptions *out, char *error, size_t size) {
  *out = ParsedOptions{};
  out->argc = argc;
  out->argv = argv;
  error[0] = '\0';
  // The flow is checked only once all the options are read, so their order on the command line
  // does not matter.
  for (int i = 1; i < argc; i++)
    if (read_option(argv[i], out, error, size) != 0) return -1;
  return check_flow(out, error, size);
}

const Flow *chosen_flow(const ParsedOptions *options) {
  // Row order matters: removal also needs --unattended, which is the install's key, so the
  // --remove row must come first. Otherwise the install flow would be chosen and would refuse
  // --remove.
  for (int i = 0; i < FLOW_COUNT; i++)
    if (options->given[flow_table[i].key]) return &flow_table[i];
  return nullptr;
}

/* ---- usage ------------------------------------------------------------- */

/* Where each option's help starts. */
enum { HELP_COLUMN = 31 };

/* "--name" or "--name=VALUE", into out. */
static void option_form(char *out, size_t size, const OptionSpec *spec) {
  snprintf(out, size, "--%s%s%s", spec->name, spec->value ? "=" : "",
           spec->value ? spec->value : "");
}

/* A flow's usage line: its key, what it needs, then [what it takes]. */
static void flow_synopsis(char *out, size_t size, const Flow *flow) {
  // The 4 extra bytes leave room for the " [" and "]" around a form.
  char form[USAGE_ERROR_SIZE], part[USAGE_ERROR_SIZE + 4];
  option_form(out, size, &option_table[flow->key]);
  // The first pass adds the needed options, the second the optional ones in brackets; the --remove
  // row becomes "--remove --unattended --dir=PATH [--log=FILE]".
  for (int pass = 0; pass < 2; pass++)
    for (int i = 0; i < OPT_COUNT; i++) {
      if (i == flow->key || !((pass == 0 ? flow->needs : flow->takes) & OPTION_BIT(i))) continue;
      option_form(form, sizeof form, &option_table[i]);
      snprintf(part, sizeof part, pass == 0 ? " %s" : " [%s]", form);
      append_bounded(out, (int)size, part);
    }
}

const char *usage_text(void) {
  static char text[USAGE_TEXT_SIZE];
  char line[2 * USAGE_ERROR_SIZE], form[USAGE_ERROR_SIZE];
  snprintf(text, sizeof text, "Usage: tolvexkit   (the installer's window)\n");
  for (int i = 0; i < FLOW_COUNT; i++) {
    flow_synopsis(form, sizeof form, &flow_table[i]);
    snprintf(line, sizeof line, "       tolvexkit %s\n", form);
    append_bounded(text, sizeof text, line);
  }
  append_bounded(text, sizeof text, "Options:\n");
  for (int i = 0; i < OPT_COUNT; i++) {
    // Two spaces, the form padded to 28 and one more space put the help at column 31.
    // "--driver=install|skip" has 21 characters and fits; the --libraries form has 35, so its help
    // moves to the next line.
    option_form(form, sizeof form, &option_table[i]);
    /* a form too wide for the column puts its help on the next line */
    if (strlen(form) > HELP_COLUMN - 3)
      snprintf(line, sizeof line, "  %s\n%*s%s\n", form, HELP_COLUMN, "", option_table[i].help);
    else
      snprintf(line, sizeof line, "  %-*s %s\n", HELP_COLUMN - 3, form, option_table[i].help);
    append_bounded(text, sizeof text, line);
  }
  if (slash_options)
    append_bounded(text, sizeof text,
                   "Each option may also be written with '/' in place of \"--\" "
                   "(/unattended /dir=C:\\Arduino).\n");
  append_bounded(text, sizeof text,
                 "Exit status: 0 when done, 1 when the work failed, 2 for a usage error.\n");
  return text;
}
