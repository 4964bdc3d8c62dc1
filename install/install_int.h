/*
** File installation, private part: what the files of install/ share and
** their tests reach, beside the entry points of install.h. Nothing outside
** install/ and its tests includes this header.
**
**   - ensure_dir_within (writer.cpp): the confined writer's folder maker;
**   - merge_boards_txt (boards.cpp): replaces the board family's lines of
**     the IDE's boards.txt, keeping every other line;
**   - patch_jar / write_jar_changes (jar.cpp): replaces or adds the class
**     entries of the IDE's jar, all of a run's classes in one rewrite;
**   - the helpers of all of them: paths composed in PATH_SIZE buffers, the
**     one-step writes that never go through a link at the last component,
**     their messages, and the destinations read from locations.txt.
**
** The rules of a safe relative path (relative_path_ok) and of the
** payload's names come from payload_names.h. The conventions of
** install.h hold here too: 0 on success, -1 with one message.
*/
#ifndef TOLVEX_INSTALL_INT_H
#define TOLVEX_INSTALL_INT_H

#include <stddef.h>

#include "core.h"
#include "platform.h"

#include "install.h"
#include "payload_names.h"

/* ---- confined writer ----------------------------------------------- */

/* Creates the missing folders of path, one level at a time, refusing any
** that would not lie below base. 0 when path is a folder afterwards. */
int ensure_dir_within(const char *path, const char *base);

/* The refusal of a path that would leave its base; arguments path, base. */
#define NOT_WITHIN_MESSAGE "Trying to create directory \"%s\", but not within \"%s\""

/* a + b + c into path (PATH_SIZE bytes); -1, with path emptied, when the
** result would not fit in PATH_SIZE - 1 characters. */
int compose_path(char *path, const char *a, const char *b, const char *c);

/* base + folder + rest into path (PATH_SIZE bytes), for a path that must
** stay below base: each piece alone and the joined part after base must
** be safe relative paths (relative_path_ok; a drive letter may straddle
** two pieces, "C" + ":/x"). 0 when path holds it; -1, with the message,
** when it would not fit ("Unable to <action> \"<folder><rest>\": " and
** TOO_LONG_TEXT) or would leave base (NOT_WITHIN_MESSAGE). */
int compose_confined(char *path, const char *base, const char *folder, const char *rest,
                     const char *action);

/* The reason in every refusal of a path that does not fit; its argument
** is the longest path, PATH_SIZE - 1. */
#define TOO_LONG_TEXT "the path is longer than %d characters"

/* The name of the temporary file beside every file the install replaces
** or writes (one at a time, under the folder lock); one left by a killed
** run is removed at the start of the next. */
#define TEMP_NAME "tolvexkit.tmp"

/* The reason given for a file or folder an elevated run left that an
** ordinary user's run cannot change. */
#define ADMIN_LEFT_TEXT                                                                  \
  "it was left by a run with administrator rights: run the installer with administrator " \
  "rights to finish it"

/* The lock file in the Arduino folder while an install runs there. */
#define LOCK_NAME "tolvexkit.lock"

/* Set for a run as root or administrator: then no link below the
** Arduino folder is followed, a link stops the run with a message naming
** it. Ordinary users' links are followed (a file's link is replaced). */
extern bool install_confined;

/* Opens the folder path (base + a folder below it) for reading and
** writing, making its missing folders when create is set; the checks and
** messages of ensure_dir_within. With create clear, a missing folder
** gives 1 and no message. */
int open_dir_within(const char *path, const char *base, bool create, PlatDir *dir);

/* Writes n bytes as file of the open folder dir through TEMP_NAME and
** renames it into place: 0, or the failed step of plat_commit_file. like:
** permissions (and owner) for the new file, or null. When replacing
** another file it is flushed before the rename, else it waits for
** flush_written_folders; flush_folder flushes the folder at once too. */
int commit_in(PlatDir *dir, const char *file, const void *data, size_t n,
              const struct PlatFileInfo *like, bool replacing, bool flush_folder);

/* Ends the run's batch of files (pending.cpp): flushes every disk
** written, renames every waiting file to its final name, flushes again.
** 0, or -1 with the message of the first failure. */
int flush_written_folders(void);

/* ---- the run's batch of files (pending.cpp) ------------------------ */

/* The temporary name of payload entry index while it waits for the end
** of the run beside its final name; one per entry, so that a folder
** holds many at once and a killed run's are found again. */
#define PENDING_TEMP_FORMAT "tolvexkit.%05u.tmp"
enum { PENDING_TEMP_SIZE = 20 };
void pending_temp_name(int index, char *name);

/* Starts and ends the batch of a run on base (install_begin and
** install_end); end_batch drops what is still waiting, unrenamed. */
void begin_batch(const char *base);
void end_batch(void);

/* True while a run on base batches its files. */
bool batch_open(const char *base);

/* Adds the file of entry index, written to its temporary name in folder
** (below the base), to the files renamed at the end; shown is the name
** messages give. */
int add_pending(const char *folder, const char *file, const char *shown, int index);

/* Drops any earlier waiting file of that final name (with its temporary
** file): a later entry of the same name decides. */
void drop_pending_for(const char *folder, const char *file);

/* The disk of dir joins those flushed at the end of the run. */
int note_disk(PlatDir *dir);

/* Flushes and renames the batch now; flush_written_folders for a run. */
int finish_batch(void);

/* The chosen folder held for a run (writer.cpp): from hold_base to
** release_base every folder below base is opened from this one opening,
** never by its path again. */
int hold_base(const char *base);
void release_base(void);

/* The writer's message for what stands at folder + rest when it is not a
** regular file or is a link the run may not follow; sets install_cause. */
void set_kind_error(const char *verb, int kind, const char *folder, const char *rest);

/* The system's reason for the last failed platform call, as a message
** suffix ": reason." (without the reason when the system gives none),
** and install_cause set from it. */
const char *system_reason(void);

/* Deletes file of base + folder (never a folder, never through a link);
** 0 when it is absent. */
int remove_file_within(const char *base, const char *folder, const char *file);

/* The writer's message for a failed step (PLAT_STEP_...) of writing
** folder + rest, with the system's reason. */
void set_write_error(int failed_step, const char *folder, const char *rest);

/* Removes TEMP_NAME from the folder path (below base), when it is there
** and not a folder; nothing when the folder is not there. */
void remove_temp_in(const char *path, const char *base);

/* ---- destinations -------------------------------------------------- */

/* Removes the temporary files a killed run left (TEMP_NAME and the
** entries' own) in any folder a run writes in (every optional library
** counted). */
void remove_leftover_temps(const char *arduino_dir);


/* Looks at every place the run will write (the libraries library_choice
** picks) before anything is written: a link there (run elevated), a FIFO,
** device, socket or folder where a file goes, or a folder where a
** temporary file goes, each becomes a problem (install_add_problem) with
** the message the write would give. Returns the space the run takes as
** the disk allocates it in units of block: each file and its temporary
** twin rounded up, the record's copy of each original, each folder made,
** the record's list; the jar is the caller's. */
unsigned long long install_check_destinations(const char *arduino_dir, unsigned long block);

/* Within a run, the payload index of the criteria file of the release
** detected (-1 outside a run); release_jar says whether a jar's bytes are
** still that release's (true outside a run). */
extern int install_release_criteria;
bool release_jar(const char *bytes, size_t size);

/* Records the message now in last_error_text as a problem of the check
** before the run (run.cpp). */
void install_add_problem(void);

/* Copies the detected release's value of a location key into value
** (LOCATION_VALUE_SIZE bytes); -1 with a message naming the key when it
** does not resolve, so nothing is placed by guesswork. */
int copy_location(const char *key, char *value);

/* What a run does to the file an entry names (EntryChange, install.h),
** for the record of the install: rel gets the file's path below the
** Arduino folder (PATH_SIZE bytes). CHANGE_NONE for an entry that changes
** nothing (skipped, a library not chosen, a location that does not
** resolve). */
int entry_change(int index, char *rel);

/* The folder lock of a run or a Remove (LOCK_NAME): 0, or -1 with the
** message; released by release_folder_lock. */
int take_folder_lock(const char *arduino_dir);
void release_folder_lock(void);

/* ---- the record of the installs (record.cpp) ------------------------- */

/* Before the run's first change: the original of every file the run
** changes that no earlier install recorded is copied into the record, and
** every file and folder the run creates is listed with the bytes it is
** given, all flushed before record_prepare returns. -1 with a message when
** the record cannot be written or an earlier one is damaged. */
int record_prepare(const char *arduino_dir);

/* After the run: the bytes the board list and the jar were given go into
** the record. Nothing when record_prepare did not run (or ran already for
** this run); -1 with a message when the list cannot be written. */
int record_complete(void);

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

/* The detected release's board list holds lines of the board family: an
** install was there (or the user copied its lines). */
bool boards_hold_family(const char *arduino_dir);

/* Writes the pending rewrite over the jar in one step; 0 when there is
** none. On failure the old jar stays whole and the message names the jar
** and the class put in last. */
int write_jar_changes(void);

/* Drops the pending rewrite unwritten. */
void discard_jar_changes(void);

/* The arduino_dir of the pending rewrite, with the payload index of the
** class put in last; null when nothing is pending. */
const char *jar_changes_pending(int *index);

#endif
