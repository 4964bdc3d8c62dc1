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

/* ---- destinations -------------------------------------------------- */

/* Copies the detected release's value of a location key into value
** (LOCATION_VALUE_SIZE bytes); -1 with a message naming the key when it
** does not resolve, so nothing is placed by guesswork. */
int copy_location(const char *key, char *value);

/* ---- board list and jar -------------------------------------------- */

/* The temporary file the merged board list is written to, beside it. */
#define BOARDS_TEMP_NAME "boards.tmp"

/* What libzip appends to the jar's name for the new archive it writes
** beside the jar ("XXXXXX" stands for six letters of its choosing). */
#define JAR_TEMP_SUFFIX ".XXXXXX"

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

#endif
