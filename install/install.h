/*
** File installation: turns one payload entry into at most one change below
** the Arduino folder.
**
**   - write_payload_file / ensure_dir_within (writer.cpp): the confined
**     writer, the only code that creates folders and plain files;
**   - install_entry / antivirus_hint (dispatch.cpp): classifies an entry by
**     its name and hands it to the writer, the board list merge or the jar
**     patcher, removes an obsolete core file, or skips it;
**   - merge_boards_txt (boards.cpp): replaces the board family's lines of
**     the IDE's boards.txt, keeping every other line;
**   - patch_jar / write_jar_changes (jar.cpp): replaces or adds the class
**     entries of the IDE's jar, all of a run's classes in one rewrite.
**
** Every function returns 0 on success and -1 on failure with one message in
** last_error_text. Paths are composed in PATH_SIZE buffers; a path that
** does not fit is refused, never shortened. Nothing is rolled back, but the
** board list and the jar are replaced in one step, so an interrupted run
** leaves each of them either old or new; the jar gets all the release's
** classes or none.
*/
#ifndef TOLVEX_INSTALL_H
#define TOLVEX_INSTALL_H

#include <stddef.h>

/* ---- confined writer ----------------------------------------------- */

/* Writes payload entry index to base + folder + rest, creating the missing
** folders of folder and rest below base (base itself must exist). folder
** and rest must be plain relative paths (see relative_path_ok). */
int write_payload_file(const char *base, const char *folder, const char *rest, int index);

/* Creates the missing folders of path, one level at a time, refusing any
** that would not lie below base. 0 when path is a folder afterwards. */
int ensure_dir_within(const char *path, const char *base);

/* ---- dispatcher ---------------------------------------------------- */

/* 1 while the entry handled last was a tool program, a jar class or an
** Info.plist of the release's WINDOWS folder: kinds that anti-virus
** programs tend to block. Cleared at the start of every install_entry. */
extern int antivirus_hint;

/* Installs, removes or skips payload entry index for the detected release
** (version_prefix) below arduino_dir, which ends with '/'. 0 also for a
** skipped entry. Calls in rising index order make one run: the release's
** classes are written into the jar together, before the first entry after
** the last of them is installed (or at the end of the table); a call for
** an index at or below the last class put in, or for another folder,
** starts a new run and drops the unwritten changes. */
int install_entry(const char *arduino_dir, int index);

/* ---- board list and jar -------------------------------------------- */

/* Merges the release's boards.txt entry (payload index) into the IDE's
** board list, or writes it when there is none. */
int merge_boards_txt(const char *arduino_dir, int index);

/* Puts payload entry index into the pending rewrite of the IDE's jar as
** entry_name, replacing the entry of exactly that name (and dropping any
** further entries of that name) or adding a new one; the first call opens
** the jar. The payload bytes are used in place. Nothing reaches the disk
** before write_jar_changes; a failure drops every unwritten change. */
int patch_jar(const char *arduino_dir, int index, const char *entry_name);

/* Writes the pending rewrite over the jar in one step; 0 when there is
** none. On failure the old jar stays whole and the message names the jar
** and the class put in last. */
int write_jar_changes(void);

/* Drops the pending rewrite unwritten. */
void discard_jar_changes(void);

/* The arduino_dir of the pending rewrite, with the payload index of the
** class put in last; null when nothing is pending. */
const char *jar_changes_pending(int *index);

/* ---- set from outside ---------------------------------------------- */

/* Asked for every file of an optional library (payload "libraries/"):
** true installs the library of that name. The interface points it at its
** library page; null, the default, installs no optional library. */
typedef bool (*LibraryChoice)(const char *name);
extern LibraryChoice library_choice;

/* ---- shared by the files of this subsystem ------------------------- */

/* The refusal of a path that would leave its base; arguments path, base. */
#define NOT_WITHIN_MESSAGE "Trying to create directory \"%s\", but not within \"%s\""

/* True when a path relative to a base stays below it: not absolute, no
** drive letter, no '\', no "." or ".." component (nor one of dots and
** blanks that Windows would read as such). "" is fine. */
bool relative_path_ok(const char *relative);

/* Copies the detected release's value of a location key into value
** (LOCATION_VALUE_SIZE bytes); -1 with a message naming the key when it
** does not resolve, so nothing is placed by guesswork. */
int copy_location(const char *key, char *value);

/* a + b + c into path (PATH_SIZE bytes); -1, with path emptied, when the
** result would not fit in PATH_SIZE - 1 characters. */
int compose_path(char *path, const char *a, const char *b, const char *c);

/* Writes n bytes to path with one open (binary, truncating), write, flush
** and close; a link at path is replaced by the file, not followed.
** Returns the step that failed, so each caller can word its message. */
enum WriteResult { WRITE_OK, WRITE_OPEN_FAILED, WRITE_SHORT, WRITE_FLUSH_FAILED,
                   WRITE_CLOSE_FAILED };
WriteResult write_bytes(const char *path, const void *data, size_t n);

/* The same for a file that must not exist yet: the open fails when
** anything, a link included, is at path. */
WriteResult write_new_file(const char *path, const void *data, size_t n);

/* The writer's message for a failed step of writing folder + rest. */
void set_write_error(WriteResult failed, const char *folder, const char *rest);

#endif
