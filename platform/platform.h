/*
** The few system calls the installer makes, behind one interface: a
** Windows implementation (platform_win32.cpp) and a POSIX stand-in
** (platform_posix.cpp). Everything outside this folder is portable C++.
** Paths are 8-bit and '/'-separated (Windows also accepts '\'). Functions
** returning int give 0 on success and -1 on failure, like the C library.
*/
#ifndef TOLVEX_PLATFORM_H
#define TOLVEX_PLATFORM_H

#include <stddef.h>

/* True when path names a folder that can be opened for listing; the
** listing is closed again at once. A trailing separator is accepted. */
bool plat_dir_listable(const char *path);

/* Creates one folder (its parent must exist). */
int plat_make_dir(const char *path);

/* What is at path: PLAT_ABSENT when nothing is (no such entry, or a
** folder on the way is missing or is a file), PLAT_FOLDER or PLAT_FILE
** (anything that is not a folder); -1 when the system cannot tell. */
enum { PLAT_ABSENT = 0, PLAT_FILE = 1, PLAT_FOLDER = 2 };
int plat_path_kind(const char *path);

/* Size in bytes of the file at path; -1 when it cannot be queried. */
int plat_file_size(const char *path, long long *size);

/* Deletes a file. */
int plat_remove_file(const char *path);

/* Moves from over to, replacing to in one step where the system allows. */
int plat_replace_file(const char *from, const char *to);

/* Copies the user's Documents folder, as the system reports it, into buf.
** -1 when there is none or it does not fit. */
int plat_documents_folder(char *buf, size_t size);

/* The folder to start from when the system reports no Documents folder:
** "C:/" on Windows, "/" elsewhere. */
const char *plat_root_folder(void);

/* ---- writes and deletes that never follow a link ------------------ */
/* Only the last component of a path is never followed: folders on the
** way may be links (users keep libraries in linked folders). A link is a
** symbolic link, on Windows any reparse point. */

#include <stdio.h>

/* 1 when the last component of path is a link, 0 when it is not or when
** nothing is there, -1 when the system cannot tell. */
int plat_is_link(const char *path);

/* Opens path for binary writing without following a link there.
** PLAT_CREATE_NEW creates the file and fails when anything is at path;
** PLAT_REPLACE also truncates an existing plain file, and fails on a
** link. Null on failure. */
enum { PLAT_REPLACE = 0, PLAT_CREATE_NEW = 1 };
FILE *plat_open_write_no_follow(const char *path, int how);

/* Deletes the file at path, or the link itself when path is a link:
** never what a link points to. Fails on a folder. */
int plat_remove_no_follow(const char *path);

/* ---- end of the no-follow block ------------------------------------ */

/* 1 when the process runs with usable administrator rights, else 0.
** Asked afresh every time. */
int plat_is_admin(void);

/* Test seam of the POSIX stand-in: the effective user id it asks. */
extern unsigned (*plat_effective_uid)(void);

#endif
