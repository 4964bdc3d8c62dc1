/*
** The installer's work as the wizard's pages and the command line both
** call it: what a folder is and what to say of it, the messages of a
** failed install with their advice, and the driver step's outcome and
** texts. The pages only show what these report, the command line prints
** the same texts, so the two never tell a different story.
**
**   - examine_folder / folder_status_text (folder_status.cpp);
**   - install_error_text / install_problems_text (install_advice.cpp);
**   - driver_presence_check and the driver texts (driver_step.cpp).
**
** Texts are built in static buffers, valid until the next call.
*/
#ifndef TOLVEX_RUN_H
#define TOLVEX_RUN_H

#include <stddef.h>

#include "detect.h"

/* ---- the Arduino folder --------------------------------------------- */

/* A folder path as the system or a user gives it in the form the install
** takes: backslashes become '/' and a trailing '/' is added, in place; -1
** for "" or when the '/' does not fit in size bytes. */
int folder_path_from_system(char *path, size_t size);

/* Runs detection on dir (ending with '/', or "" for the drive list) and
** classifies it into *facts; *overflow is how many characters its paths
** run past the limit (0 when they fit or no release was found). 1 when an
** install may start there: a release found in a folder that is not ""
** whose every path fits. */
int examine_folder(const char *dir, FolderFacts *facts, int *overflow);

/* What the folder page's status line says of a folder examine_folder
** looked at (nothing for ""), with what the record of an install there
** says (record_state), into text (size bytes). jar and
** release_line stand for the facts' own, as the caller shows them (the
** page escapes and shortens them for its label). */
void folder_status_text(char *text, size_t size, const char *dir, const FolderFacts *facts,
                        int overflow, const char *jar, const char *release_line);

/* ---- a failed install ----------------------------------------------- */

/* The failure message with the advice its cause calls for (static, at
** most INSTALL_ERROR_SIZE - 1 characters). */
enum { INSTALL_ERROR_SIZE = 1024 };
const char *install_error_text(void);
/* Every problem install_begin found, each with its advice, one after the
** other with a blank line between (same buffer and bound as
** install_error_text). */
const char *install_problems_text(void);

/* What the finish page says of a whole install. */
extern const char install_done_text[];

/* ---- Remove -------------------------------------------------------- */

/* What the Remove page says Remove does. */
extern const char remove_intro_text[];

/* What is said once Remove is done: the folder as it was, the files
** kept because the user changed them (remove_kept), and that the driver
** stays; into text (size bytes). */
void removed_text(char *text, size_t size);

/* ---- the driver step ------------------------------------------------- */

/* The presence check, once per run: the payload's INF files extracted,
** then whether this Windows's own driver serves every device they name
** (*built_in), else whether every INF is in the system's store. *ok is
** set when nothing needs to be installed; *refused when something does
** but this Windows refuses the unsigned INF whatever the rights (the
** run goes on without the driver). */
void driver_presence_check(int *built_in, int *ok, int *refused);

/* The texts of the driver step's outcomes, as the driver page shows
** them. */
extern const char driver_checking_text[], driver_installed_text[], driver_install_text[],
    driver_no_rights_text[], driver_installing_text[], driver_updating_text[],
    driver_built_in_text[], driver_refused_text[];

#endif
