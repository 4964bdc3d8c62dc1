/*
** The naming rules of the payload, in one place: what the generator
** (gen/payloadgen.cpp) accepts and orders, and what the install
** dispatcher, the confined writer and the library page then read from a
** name.
**
**   - the folders and control files: where a release tree keeps its
**     jar classes and control files, and the top-level folders;
**   - the tool programs: the shipped ones in install order, and the names
**     that count as tools (anti-virus programs tend to block them);
**   - the obsolete-file marker: the content that makes a core entry a
**     request to delete the file an earlier installation wrote;
**   - the optional libraries: the library a name belongs to;
**   - the safe relative path: a name or location value that, joined to
**     its base folder, stays below it;
**   - the names Windows stores as written: no device name, no trailing
**     dot or blank, none of <>:"|?*.
**
** Header-only (inline functions and constants over NUL-terminated
** strings, no allocation), because the generator is a standalone host
** program that links nothing of the installer. gen/make_sample_payload
** reads TOOL_NAMES and OBSOLETE_MARKER from this text by pattern, so keep
** each in its present form (one brace list, one #define); the payload
** test checks the tree it writes against this header.
*/
#ifndef TOLVEX_PAYLOAD_NAMES_H
#define TOLVEX_PAYLOAD_NAMES_H

#include <ctype.h>
#include <stddef.h>
#include <string.h>

/* ---- folders and control files ------------------------------------- */

/* A name that begins with a digit lies in a release tree: "{release}/...".
** Inside it, after the release's name: */
#define RELEASE_WINDOWS "/WINDOWS/"           /* the jar's classes, the control files */
#define RELEASE_CRITERIA "/WINDOWS/directory_criteria.txt"
#define RELEASE_LOCATIONS "/WINDOWS/locations.txt"
#define RELEASE_MANIFEST "/WINDOWS/META-INF/MANIFEST.MF"
#define RELEASE_BOARDS "/boards.txt"          /* merged into the IDE's board list */
#define RELEASE_KEYWORDS "/keywords.txt"
#define RELEASE_LIBRARIES "/libraries/"       /* the release's own libraries */
#define RELEASE_EXAMPLES "/examples/"

/* The top-level folders of what belongs to no release, and the INF. */
#define LIBRARIES_FOLDER "libraries/"         /* the optional libraries */
#define EXAMPLES_FOLDER "examples/"
#define CORES_FOLDER "cores/"
#define INF_SUFFIX ".inf"

/* ---- tool programs ------------------------------------------------- */

/* The shipped tool programs, in the order they are installed. */
inline constexpr const char *TOOL_NAMES[] = {"tolvex.exe",         "tolvex_post_compile.exe",
                                             "tolvex_reboot.exe",  "tolvex_restart.exe",
                                             "tolvex_gateway.exe", "mkboardfs.exe"};
enum { TOOL_NAME_COUNT = sizeof TOOL_NAMES / sizeof *TOOL_NAMES };

/* Beginnings of the names that are tools too (other builds of the same
** programs, the Mac application folder). */
inline constexpr const char *TOOL_PREFIXES[] = {"tolvex_reboot",  "tolvex_restart",
                                                "tolvex_post_compile", "tolvex_gateway",
                                                "mkboardfs",      "tolvex.app/"};

/* True when the payload entry called name is a tool program. */
inline bool is_tool_name(const char *name) {
  for (const char *prefix : TOOL_PREFIXES)
    if (strncmp(name, prefix, strlen(prefix)) == 0) return true;
  return strcmp(name, "tolvex") == 0 || strcmp(name, "tolvex.exe") == 0;
}

/* ---- obsolete core files ------------------------------------------- */

/* A core entry of exactly OBSOLETE_ENTRY_SIZE bytes that begins with
** OBSOLETE_MARKER stands for a file to delete; the shipped ones are the
** marker and a line feed. */
#define OBSOLETE_MARKER "// this file no longer used"
enum { OBSOLETE_MARKER_LENGTH = sizeof OBSOLETE_MARKER - 1,
       OBSOLETE_ENTRY_SIZE = OBSOLETE_MARKER_LENGTH + 1 };

inline bool is_obsolete_entry(const unsigned char *data, size_t size) {
  return size == OBSOLETE_ENTRY_SIZE && memcmp(data, OBSOLETE_MARKER, OBSOLETE_MARKER_LENGTH) == 0;
}

/* ---- optional libraries -------------------------------------------- */

/* An optional library is the folder Name of "libraries/Name/..."; a Name
** of LIBRARY_NAME_SIZE characters or more is neither listed on the
** library page nor installed. */
enum { LIBRARY_NAME_SIZE = 256 };

/* The library page and the dispatcher both ask this. For a file of an
** optional library, "libraries/{Name}/{path}" with a Name of 1 to
** LIBRARY_NAME_SIZE - 1 characters, copies Name into library
** (LIBRARY_NAME_SIZE bytes) and gives the part after "libraries/". Null
** for every other name: the library page's own pictures and
** descriptions ("libraries/{Name}.png"), an empty or too long Name. */
inline const char *optional_library_of(const char *name, char *library) {
  if (strncmp(name, LIBRARIES_FOLDER, sizeof LIBRARIES_FOLDER - 1) != 0) return nullptr;
  const char *rest = name + sizeof LIBRARIES_FOLDER - 1;
  const char *slash = strchr(rest, '/');
  if (!slash || slash == rest || (size_t)(slash - rest) > LIBRARY_NAME_SIZE - 1) return nullptr;
  memcpy(library, rest, (size_t)(slash - rest));
  library[slash - rest] = '\0';
  return rest;
}

/* ---- safe relative paths ------------------------------------------- */

/* ".", ".." and, since Windows drops trailing dots and blanks from names,
** any other component of nothing else that begins with a dot ("...",
** ".. "). part is n characters long. */
inline bool is_dot_component(const char *part, size_t n) {
  if (n == 0 || part[0] != '.') return false;
  for (size_t i = 0; i < n; i++)
    if (part[i] != '.' && part[i] != ' ') return false;
  return true;
}

/* Why a path relative to a base would not stay below it, or null when it
** does: absolute, a drive letter, a '\', or a dot component (see
** is_dot_component). "" stays below its base. */
inline const char *relative_path_fault(const char *relative) {
  if (relative[0] == '/') return "is absolute";
  if (isalpha((unsigned char)relative[0]) && relative[1] == ':') return "has a drive letter";
  if (strchr(relative, '\\')) return "holds a backslash";
  const char *part = relative;
  for (;;) {
    size_t n = strcspn(part, "/");
    if (is_dot_component(part, n)) return "has a '.' or '..' component";
    if (part[n] == '\0') return nullptr;
    part += n + 1;
  }
}

inline bool relative_path_ok(const char *relative) {
  return relative_path_fault(relative) == nullptr;
}

/* ---- names Windows stores as written ------------------------------- */

/* True when a component of n characters is stored by Windows under
** exactly this name: not a device name (CON, PRN, AUX, NUL, COM1-9,
** LPT1-9, with any extension, in any case), no trailing dot or blank,
** none of <>:"|?*. Otherwise false, with the reason in why. Control
** characters are left to the caller's test of plain ASCII. */
inline bool windows_storable(const char *part, size_t n, const char **why) {
  static const char forbidden[] = "<>:\"|?*";
  if (n > 0 && (part[n - 1] == '.' || part[n - 1] == ' ')) {
    *why = "has a component ending with a dot or a blank";
    return false;
  }
  for (size_t i = 0; i < n; i++)
    if (memchr(forbidden, part[i], sizeof forbidden - 1)) {
      *why = "holds a character Windows does not allow in names (<>:\"|?*)";
      return false;
    }
  /* The device is the part before the first dot, trailing blanks dropped. */
  const char *dot = (const char *)memchr(part, '.', n);
  size_t base = dot ? (size_t)(dot - part) : n;
  while (base > 0 && part[base - 1] == ' ') base--;
  char lower[5] = "";
  if (base == 3 || base == 4)
    for (size_t i = 0; i < base; i++) lower[i] = (char)tolower((unsigned char)part[i]);
  bool device = base == 3 && (strcmp(lower, "con") == 0 || strcmp(lower, "prn") == 0 ||
                              strcmp(lower, "aux") == 0 || strcmp(lower, "nul") == 0);
  if (base == 4 && (strncmp(lower, "com", 3) == 0 || strncmp(lower, "lpt", 3) == 0) &&
      lower[3] >= '1' && lower[3] <= '9')
    device = true;
  if (device) {
    *why = "has a component that is a Windows device name";
    return false;
  }
  return true;
}

#endif
