/*
** File installation, as the rest of the installer calls it: turns one
** payload entry into at most one change below the Arduino folder.
**
**   - install_entry / antivirus_hint / library_choice (dispatch.cpp):
**     classifies an entry by its name and hands it to the writer, the
**     board list merge or the jar patcher, removes an obsolete core file,
**     or skips it; the install page calls it for every entry;
**   - install_longest_path / install_path_overflow (dispatch.cpp): by the
**     same rules, the longest path an install writes and whether a folder
**     leaves room for it;
**   - write_payload_file (writer.cpp): the confined writer, the only code
**     that creates folders and plain files; the driver extracts its INF
**     files with it.
**
**   - install_begin / install_end (run.cpp): what a whole run does before
**     the first entry and after the last: the folder lock, the removal of
**     a killed run's temporary files, the check of what can be known in
**     advance.
**
** The parts behind these (the board list merge, jar patching, the helpers
** the files share) are declared in install_int.h, which is private to
** install/ and the tests of those parts.
**
** Every function returns 0 on success and -1 on failure with one message
** in last_error_text, and install_cause saying what kind of cause it was.
** Paths are composed in PATH_SIZE buffers; a path that does not fit is refused, never shortened. Nothing is rolled back, but the
** board list and the jar are replaced in one step, so an interrupted run
** leaves each of them either old or new; the jar gets all the release's
** classes or none. Every file is written to a temporary file beside it,
** flushed, and renamed into place, so no existing file is ever opened
** for writing; everything is flushed before the last entry returns.
*/
#ifndef TOLVEX_INSTALL_H
#define TOLVEX_INSTALL_H

#include <stddef.h>

/* ---- confined writer ----------------------------------------------- */

/* Writes payload entry index to base + folder + rest, creating the missing
** folders of folder and rest below base (base itself must exist). folder
** and rest must be plain relative paths (relative_path_ok of
** payload_names.h). */
int write_payload_file(const char *base, const char *folder, const char *rest, int index);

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

/* Asked for every file of an optional library (payload "libraries/"):
** true installs the library of that name. The interface points it at its
** library page; null, the default, installs no optional library. */
typedef bool (*LibraryChoice)(const char *name);
extern LibraryChoice library_choice;

/* What install_entry does with an entry, by the same rules: writes its
** file, merges it into the board list, puts it into the jar, deletes the
** file it names (when it is there), or nothing (another release's file,
** a library not chosen, the wizard's own pictures). */
enum EntryChange { CHANGE_NONE, CHANGE_WRITE, CHANGE_MERGE, CHANGE_JAR, CHANGE_DELETE };

/* The change of entry index for the detected release, for a report of
** the run, with the file it concerns, relative to the Arduino folder, in
** path (size bytes, cut there): for CHANGE_JAR the jar, then ": " and the
** class's name in it; for CHANGE_NONE the entry's own name. */
int install_entry_change(int index, char *path, size_t size);

/* ---- path lengths -------------------------------------------------- */

/* Every path the install composes below the Arduino folder must fit in
** PATH_SIZE - 1 characters. */

/* The length of the longest path, relative to the Arduino folder, that an
** install of the detected release writes or deletes: every optional
** library counted as ticked, and the temporary files beside the board list
** and the jar. That path goes into longest (size bytes, cut there; null
** for none). -1 when no release is detected or one of the locations the
** release needs does not resolve. */
int install_longest_path(char *longest, size_t size);

/* How many characters the longest path below arduino_dir runs past the
** limit; 0 when every path fits, -1 when install_longest_path is -1. */
int install_path_overflow(const char *arduino_dir);

/* ---- a whole run -------------------------------------------------- */

/* The kind of cause behind the last failure, for the advice shown with
** it: the system's reason (a full disk, a read-only disk, access denied, a
** file another program holds open), or what the installer refused. */
enum InstallCause {
  INSTALL_CAUSE_OTHER = 0,
  INSTALL_CAUSE_NO_SPACE,
  INSTALL_CAUSE_READ_ONLY,
  INSTALL_CAUSE_ACCESS,
  INSTALL_CAUSE_IN_USE,
  INSTALL_CAUSE_LINK,     /* a link below the Arduino folder, run elevated */
  INSTALL_CAUSE_NOT_FILE, /* a FIFO, device or socket where a file goes */
  INSTALL_CAUSE_BUSY,     /* another installation works on the folder */
  INSTALL_CAUSE_TOO_LONG  /* a path longer than the system allows */
};
extern int install_cause;

/* The problems install_begin found, each with its own cause. */
enum { INSTALL_PROBLEM_MAX = 4, INSTALL_PROBLEM_SIZE = 512 };
struct InstallProblem {
  int cause;
  char text[INSTALL_PROBLEM_SIZE];
};
extern InstallProblem install_problems[INSTALL_PROBLEM_MAX];
extern int install_problem_count;

/* Starts a run on arduino_dir (release detected, libraries chosen):
** takes the folder lock (a second installer finds it busy), removes the
** temporary files a killed run left, then checks, before anything is
** written, that the jar can be replaced now, that the disk has room for
** the payload and one copy of the jar, and that every path fits. 0 when
** the run may go on; -1 with every problem found in install_problems
** (the first also in last_error_text), nothing written and the lock
** released. Elevated (root, administrator) the run follows no link. */
int install_begin(const char *arduino_dir);

/* Whether files and folders are flushed to the disk before they count as
** written: always, but for the benchmark of what the flushes cost. */
extern bool install_flush;

/* Ends the run: puts what the board list and the jar were given into the
** record, releases the folder lock and removes its file. */
void install_end(void);

/* ---- the way back (record.cpp) -------------------------------------- */

/* Every install keeps a record in the Arduino folder (the folder
** tolvexkit-restore/): the originals of the files it replaced or deleted,
** and every file and folder it created with the bytes it gave them.
** Remove gives the folder back as it was before the first install, every
** path, byte and permission; a file changed since the install is kept and
** named. Interrupted, a second Remove (or an install) completes it. */

/* The record's folder at the top of the Arduino folder, and its list. */
#define RECORD_FOLDER "tolvexkit-restore/"
#define RECORD_LIST "record.txt"

/* Whether arduino_dir (its release detected) holds a record:
** RECORD_NONE, RECORD_PRESENT, RECORD_DAMAGED (a list Remove cannot
** read), or RECORD_MISSING: no record, but the board list holds the
** family's lines, so an install was there before installs kept records
** and Remove cannot give that folder back. */
enum { RECORD_NONE = 0, RECORD_PRESENT = 1, RECORD_DAMAGED = 2, RECORD_MISSING = 3 };
int record_state(const char *arduino_dir);

/* A Remove in steps, for a progress bar: remove_begin takes the folder
** lock and reads the record, giving the number of steps (-1 with the
** message when there is no record, it is damaged or the folder is busy;
** nothing changed then); remove_step(0 .. steps - 1) undoes one recorded
** change; remove_finish deletes the record; remove_end releases the lock
** (after any of them). 0 on success, -1 with the message. */
int remove_begin(const char *arduino_dir);
int remove_step(int step);
int remove_finish(void);
void remove_end(void);

/* The whole Remove in one call, as above. */
int remove_installation(const char *arduino_dir);

/* The paths a Remove kept because they changed since the install (a file
** the user edited, a folder holding the user's files), ", "-separated;
** empty when none. */
enum { REMOVE_KEPT_SIZE = 2048 };
extern char remove_kept[REMOVE_KEPT_SIZE];

#endif
