/*
** The message of a failed install with the advice its cause calls for:
** the install page shows it, the command line prints it. Whether the
** installer runs as administrator decides the advice for a cause the
** system does not name.
*/
#include <stdio.h>
#include <string.h>

#include "driver.h"
#include "install.h"
#include "run.h"

// Turns the cause of a failed install into text the user can act on. append_with_advice picks one
// template by cause, puts the failure message into it and adds the result to the end of a buffer;
// install_error_text calls it once for the last error, install_problems_text once for each
// recorded problem. Each of the two empties a static buffer of its own first, so a result lasts
// until the next call of the same function.
const char install_done_text[] = "All files were installed";

// The templates that start with %s are format strings with the message as their one argument, so a
// literal percent sign in them must be written %%.
static const char not_admin_advice[] =
    "%s\n\nYou may need to run this installer with administrator access to install all "
    "files.  Please right click on this program and select \"Run as Administrator\"\n";
static const char admin_advice[] =
    "%s\n\nThe files or directories may have write permissions blocked or may be stored "
    "on a read-only disc or network drive.  Please try installing on a fresh copy of "
    "Arduino in your directory.\n";
// This text and the next hold no %s: they are appended as they stand, after a formatted template.
static const char running_advice[] =
    "\nPlease make sure you do not have a copy of Arduino running, as this can block "
    "writing to certain files.\n";
static const char antivirus_advice[] =
    "\nAnti-virus software can sometimes falsely interfere with writing this type of "
    "file.  If you are running an anti-virus program, you may need to temporarily "
    "disable it.\n";

static const char no_space_advice[] =
    "%s\n\nThe disk is full.  Please make room on it (or choose a copy of Arduino on "
    "another disk) and press Install again.\n";
static const char read_only_advice[] =
    "%s\n\nThe disk cannot be written to.  Please choose a copy of Arduino on a disk that "
    "can be written, or make this one writable, and press Install again.\n";
static const char in_use_advice[] =
    "%s\n\nPlease close the Arduino IDE and press Install again.  If it is closed, another "
    "program holds the file open; close that program, then press Install again.\n";
static const char link_advice[] =
    "%s\n\nRun as administrator, the installer follows no link inside the Arduino folder, "
    "so that nothing outside it can be changed.  Please replace the link by the folder or "
    "file itself, or run the installer without administrator access, and press Install "
    "again.\n";
static const char not_file_advice[] =
    "%s\n\nOnly regular files can be replaced.  Please remove or rename what stands there "
    "and press Install again.\n";
static const char busy_advice[] =
    "%s\n\nPlease wait until the other installation has ended, then press Install "
    "again.\n";
static const char too_long_advice[] =
    "%s\n\nPlease move the Arduino folder to a shorter path, for example directly below "
    "the drive, and press Install again.\n";

/* Appends message with the advice for cause to text. */
static void append_with_advice(char *text, size_t size, const char *message, int cause) {
  const char *advice = is_admin() ? admin_advice : not_admin_advice;
  switch (cause) {
    case INSTALL_CAUSE_NO_SPACE: advice = no_space_advice; break;
    case INSTALL_CAUSE_READ_ONLY: advice = read_only_advice; break;
    case INSTALL_CAUSE_IN_USE: advice = in_use_advice; break;
    case INSTALL_CAUSE_LINK: advice = link_advice; break;
    case INSTALL_CAUSE_NOT_FILE: advice = not_file_advice; break;
    case INSTALL_CAUSE_BUSY: advice = busy_advice; break;
    case INSTALL_CAUSE_TOO_LONG: advice = too_long_advice; break;
    default: break;
  }
  // text must already be a terminated string shorter than size. In a full buffer used is size - 1,
  // so snprintf gets one byte and writes only the terminator; advice that does not fit is cut.
  size_t used = strlen(text);
  snprintf(text + used, size - used, advice, message);
  // These two causes have no case above and so carry the advice chosen by rights; a running
  // Arduino is added as a further possible reason.
  if (cause == INSTALL_CAUSE_OTHER || cause == INSTALL_CAUSE_ACCESS)
    append_bounded(text, size, running_advice);
}

const char *install_error_text(void) {
  static char text[INSTALL_ERROR_SIZE];
  // The buffer still holds the last call's text, and append_with_advice writes after whatever it
  // finds there.
  text[0] = '\0';
  append_with_advice(text, sizeof text, last_error_text, install_cause);
  if (antivirus_hint) append_bounded(text, sizeof text, antivirus_advice);
  return text;
}

const char *install_problems_text(void) {
  static char text[INSTALL_ERROR_SIZE];
  text[0] = '\0';
  for (int i = 0; i < install_problem_count; i++) {
    // Each advice ends with a newline, so one more makes the blank line between two problems.
    if (i > 0) append_bounded(text, sizeof text, "\n");
    append_with_advice(text, sizeof text, install_problems[i].text, install_problems[i].cause);
  }
  return text;
}
