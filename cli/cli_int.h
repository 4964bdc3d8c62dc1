/*
** The command line's parts behind cli.h, for cli/ and its tests: the
** table of options, the parser that reads argv against it, the usage
** text made from it, and the flows (the work an option asks for).
**
** An option joins by a row in option_table (options.cpp) and its id
** here; a new kind of work by a row in flow_table (flows.cpp) naming the
** options it needs and takes.
*/
#ifndef TOLVEX_CLI_INT_H
#define TOLVEX_CLI_INT_H

#include <stddef.h>

#include "cli.h"

/* Every option, by its place in option_table. */
enum OptionId { OPT_UNATTENDED, OPT_REMOVE, OPT_DIR, OPT_LIBRARIES, OPT_DRIVER, OPT_LOG,
                OPT_HELP, OPT_COUNT };

/* The bit of an option in a flow's sets. */
#define OPTION_BIT(id) (1u << (id))

enum { USAGE_ERROR_SIZE = 512, USAGE_TEXT_SIZE = 2048 };

/* A value's check: 0 when it is one the option takes; -1 with the reason
** in error (size bytes) otherwise. */
typedef int (*OptionCheck)(const char *value, char *error, size_t size);

struct OptionSpec {
  OptionId id;
  const char *name;  /* after "--" (or '/') */
  const char *value; /* the value's form in the usage, null for a switch */
  const char *help;  /* one line of the usage */
  OptionCheck check; /* null: any value that is not empty */
};
extern const OptionSpec option_table[OPT_COUNT];

/* What argv asked for: whether each option was given, and its value (the
** text after '=', within argv). */
struct ParsedOptions {
  bool given[OPT_COUNT];
  const char *value[OPT_COUNT];
  int argc; /* the whole command line, for the log */
  char **argv;
};

/* Whether "/name" is taken as "--name": on Windows, as its installers take
** options. A test may set it elsewhere. */
extern bool slash_options;

/* The option arg names (after its "--" or '/'); the name's spec, with the
** text after '=' in *value (null when there is none), or null when arg is
** no option form at all or names no option (*known then says which). */
const OptionSpec *find_option(const char *arg, const char **value, bool *known);

/* Reads argv[1..argc-1] into *out. 0, or -1 with the usage error (an
** unknown option, one given twice, a missing, empty or unknown value, a
** flow's option missing or one it does not take) in error. Writes and
** reads nothing else. */
int parse_options(int argc, char **argv, ParsedOptions *out, char *error, size_t size);

/* The usage, made from the two tables (static, valid until the next
** call). */
const char *usage_text(void);

/* ---- flows ------------------------------------------------------------ */

/* A kind of work: chosen when its key option is given; it needs every
** option of needs and takes those of takes besides. The first row whose
** key is given is the one. */
struct Flow {
  OptionId key;
  unsigned needs, takes;
  int (*run)(const ParsedOptions *options);
};
extern const Flow flow_table[];
extern const int FLOW_COUNT;

/* The flow options choose (null when none's key is given). */
const Flow *chosen_flow(const ParsedOptions *options);

/* --help: the usage on stdout, status 0. */
int run_help(const ParsedOptions *options);
/* --unattended: the wizard's whole install (unattended.cpp). */
int run_unattended_install(const ParsedOptions *options);
/* --remove: Remove without a window (unattended.cpp): the folder given
** back as it was before the first install. */
int run_unattended_remove(const ParsedOptions *options);
/* What it says in place of the driver step with --driver=skip. */
extern const char driver_skipped_text[];

/* The optional libraries --libraries names: whether name is one of the
** comma-separated list (or the list is "all"; "none" names none). */
bool library_in_list(const char *list, const char *name);

/* ---- output (output.cpp) ------------------------------------------- */

/* A message of the work: each paragraph of text on a line of stdout, and
** of the log. */
void say(const char *text);
/* A failure's cause, the same way on stderr and in the log. */
void say_failure(const char *text);

/* The log of --log, appended to (elevated, a link there is refused); 0,
** or -1 with the cause in error. Until it is open, and after close_log,
** log_text does nothing. */
int open_log(const char *path, char *error, size_t size);
void close_log(void);
/* Each paragraph of text as a line of the log alone, after the time. */
void log_text(const char *text);

/* The progress line on a terminal's stderr: entry done of total and its
** name, in place of the one before; nothing when stderr is no terminal.
** end_progress clears it (say and say_failure do that first). */
void show_progress(int done, int total, const char *name);
void end_progress(void);

#endif
