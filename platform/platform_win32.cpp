/*
** Windows implementation of the installer's system calls.
*/
#include <io.h>
#include <string.h>

#include "platform.h"

/* _findfirst on "path/*" is the listing test the folder browser uses. */
bool plat_dir_listable(const char *path) {
  char pattern[272];
  size_t n = strlen(path);
  if (n == 0 || n > 260) return false;
  memcpy(pattern, path, n);
  if (path[n - 1] != '/' && path[n - 1] != '\\') pattern[n++] = '/';
  pattern[n++] = '*';
  pattern[n] = '\0';
  struct _finddata_t info;
  intptr_t h = _findfirst(pattern, &info);
  if (h == -1) return false;
  _findclose(h);
  return true;
}
