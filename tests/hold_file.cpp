/*
** hold_file: holds a file open the way a running Arduino IDE holds its
** jar on Windows (read access, read sharing only, so nobody may replace
** or delete it), for the install's check before writing:
**
**   hold_file FILE MARKER
**
** opens FILE, writes MARKER + ".held", waits until MARKER + ".release"
** appears (at most two minutes), closes FILE and writes MARKER + ".done".
** Exits 1 when FILE cannot be opened. A Windows test helper; its system
** calls are the point of it.
*/
#include <windows.h>

#include <stdio.h>
#include <string.h>

static bool touch(const char *path) {
  FILE *f = fopen(path, "wb");
  if (!f) return false;
  fclose(f);
  return true;
}

static bool exists(const char *path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

int main(int argc, char **argv) {
  if (argc != 3) return 64;
  wchar_t wide[1024];
  if (!MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, wide, 1024)) return 1;
  HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 1;
  char held[1100], release[1100], done[1100];
  snprintf(held, sizeof held, "%s.held", argv[2]);
  snprintf(release, sizeof release, "%s.release", argv[2]);
  snprintf(done, sizeof done, "%s.done", argv[2]);
  touch(held);
  for (int i = 0; i < 1200 && !exists(release); i++) Sleep(100);
  CloseHandle(h);
  touch(done);
  return 0;
}
