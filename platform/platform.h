/*
** The few system calls the installer makes, behind one interface: a
** Windows implementation (platform_win32.cpp) and a POSIX stand-in
** (platform_posix.cpp). Everything outside this folder is portable C++.
** Paths are 8-bit, '/'-separated (Windows also accepts '\').
*/
#ifndef TOLVEX_PLATFORM_H
#define TOLVEX_PLATFORM_H

#include <stddef.h>

/* True when path names a folder that can be opened for listing; the
** listing is closed again at once. A trailing separator is accepted. */
bool plat_dir_listable(const char *path);

#endif
