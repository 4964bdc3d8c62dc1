/*
** POSIX stand-in for the Windows system calls of the installer.
*/
#include <dirent.h>

#include "platform.h"

bool plat_dir_listable(const char *path) {
  DIR *d = opendir(path);
  if (!d) return false;
  closedir(d);
  return true;
}
