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

/* 1 when the process runs with usable administrator rights, else 0.
** Asked afresh every time. */
int plat_is_admin(void);

/* Test seam of the POSIX stand-in: the effective user id it asks. */
extern unsigned (*plat_effective_uid)(void);

#endif
