/*
** The unattended install: the wizard's steps in its order, on the same
** run functions, with the pages' texts as messages. The folder is
** examined first and nothing is written when it is not a supported
** Arduino folder; then the driver step (Windows), then install_begin,
** every payload entry in table order, install_end, as the install page
** does. The first failure ends the run with status 1. Remove (--remove)
** runs as the Remove page does.
*/
#include <stdio.h>
#include <string.h>

#include "cli_int.h"
#include "driver.h"
#include "install.h"
#include "platform.h"
#include "run.h"

enum { MESSAGE_SIZE = 1024 };

const char driver_skipped_text[] = "The USB Serial driver step is skipped (--driver=skip).";

static const char *chosen_libraries;

static bool library_chosen(const char *name) { return library_in_list(chosen_libraries, name); }

static int failed(const char *text) {
  say_failure(text);
  return 1;
}

/* The folder given, in the install's form, into dir (PATH_SIZE bytes); 0
** when it is there. */
static int folder_given(const char *given, char *dir) {
  char text[MESSAGE_SIZE];
  if (strlen(given) + 1 >= PATH_SIZE) {
    snprintf(text, sizeof text, "The folder path is longer than %d characters: \"%s\".",
             PATH_SIZE - 2, given);
    return failed(text);
  }
  copy_bounded(dir, PATH_SIZE, given);
  folder_path_from_system(dir, PATH_SIZE);
  if (!dir_exists(dir)) {
    snprintf(text, sizeof text, "The folder \"%s\" does not exist or cannot be listed.", given);
    return failed(text);
  }
  return 0;
}

/* The folder in the install's form into dir (PATH_SIZE bytes), said to
** be what the folder page would say; 0 when an install may start there. */
static int take_folder(const char *given, char *dir) {
  char text[MESSAGE_SIZE];
  if (folder_given(given, dir) != 0) return 1;
  FolderFacts facts;
  int overflow;
  int ready = examine_folder(dir, &facts, &overflow);
  folder_status_text(text, sizeof text, dir, &facts, overflow, facts.jar, facts.release_line);
  if (!ready) return failed(text);
  say(text);
  return 0;
}

/* On Windows: the driver page's check and, when the INF is missing, its
** installation (an administrator's; without the rights the run fails). A
** Windows that refuses the unsigned INF is told, and the run goes on, as
** the page's Next does. */
static int driver_step(const ParsedOptions *options) {
  if (plat_driver_system() != PLAT_DRIVER_WINDOWS) return 0;
  if (options->given[OPT_DRIVER] && strcmp(options->value[OPT_DRIVER], "skip") == 0) {
    say(driver_skipped_text);
    return 0;
  }
  int built_in = 0, ok = 0, refused = 0;
  say(driver_checking_text);
  driver_presence_check(&built_in, &ok, &refused);
  if (built_in) {
    say(driver_built_in_text);
    return 0;
  }
  if (ok) {
    say(driver_installed_text);
    return 0;
  }
  if (refused) { /* the page's Next goes on without the driver */
    say(driver_refused_text);
    return 0;
  }
  if (!is_admin()) return failed(driver_no_rights_text);
  say(driver_installing_text);
  if (install_infs() != 0) return failed(last_error_text);
  say(driver_installed_text);
  return 0;
}

/* What an entry does, for the log: its change and the file concerned. */
struct EntryReport {
  int change;
  char path[PATH_SIZE + LOCATION_VALUE_SIZE];
};

/* Taken before the entry runs: a file to remove may not be there. */
static void plan_report(const char *dir, int index, EntryReport *report) {
  report->change = install_entry_change(index, report->path, sizeof report->path);
  if (report->change != CHANGE_DELETE) return;
  char full[PATH_SIZE + sizeof report->path];
  snprintf(full, sizeof full, "%s%s", dir, report->path);
  if (plat_path_kind(full) == PLAT_ABSENT) report->change = CHANGE_NONE;
}

static void log_report(const EntryReport *report) {
  static const char *const verbs[] = {"skipped", "written", "merged into", "put into", "removed"};
  char line[sizeof report->path + 16];
  snprintf(line, sizeof line, "%s %s", verbs[report->change], report->path);
  log_text(line);
}

/* The install page's run: every entry in table order between
** install_begin and install_end. */
static int install_files(const char *dir) {
  if (install_begin(dir) != 0) return failed(install_problems_text());
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    EntryReport report;
    plan_report(dir, i, &report);
    show_progress(i + 1, PAYLOAD_COUNT, payload_name[i]);
    if (install_entry(dir, i) != 0) {
      int status = failed(install_error_text());
      install_end();
      return status;
    }
    log_report(&report);
  }
  end_progress();
  install_end();
  say(install_done_text);
  return 0;
}

/* The log's first line: the program and how it was started. */
static void log_start(int argc, char **argv) {
  char line[ERROR_TEXT_SIZE];
  snprintf(line, sizeof line, "Tolvexkit " TOLVEX_VERSION);
  for (int i = 1; i < argc; i++) append_bounded(line, sizeof line, concat_shared(" ", argv[i]));
  log_text(line);
}

static int install_run(const ParsedOptions *options) {
  char dir[PATH_SIZE];
  chosen_libraries = options->value[OPT_LIBRARIES];
  library_choice = library_chosen;
  if (take_folder(options->value[OPT_DIR], dir) != 0) return 1;
  if (driver_step(options) != 0) return 1;
  return install_files(dir);
}

/* Remove as the Remove page runs it: remove_begin, every recorded
** change, remove_finish, remove_end. The folder need not be a supported
** release: its record says what to give back. */
static int remove_run(const ParsedOptions *options) {
  char dir[PATH_SIZE];
  if (folder_given(options->value[OPT_DIR], dir) != 0) return 1;
  int steps = remove_begin(dir);
  if (steps < 0) return failed(last_error_text);
  int result = 0;
  for (int i = 0; i < steps && result == 0; i++) {
    show_progress(i + 1, steps, "Remove");
    result = remove_step(i);
  }
  end_progress();
  if (result == 0) result = remove_finish();
  remove_end();
  if (result != 0) return failed(last_error_text);
  char text[REMOVE_KEPT_SIZE + MESSAGE_SIZE];
  removed_text(text, sizeof text);
  say(text);
  return 0;
}

/* The work with the log around it: opened, the command line, the exit
** status. */
static int logged(const ParsedOptions *options, int (*work)(const ParsedOptions *)) {
  char error[ERROR_TEXT_SIZE];
  if (options->given[OPT_LOG] && open_log(options->value[OPT_LOG], error, sizeof error) != 0)
    return failed(error);
  log_start(options->argc, options->argv);
  int status = work(options);
  char line[64];
  snprintf(line, sizeof line, "Exit status %d.", status);
  log_text(line);
  close_log();
  return status;
}

int run_unattended_install(const ParsedOptions *options) { return logged(options, install_run); }

int run_unattended_remove(const ParsedOptions *options) { return logged(options, remove_run); }
