/*
** Windows implementation of the installer's system calls: files and
** folders, the shell's Documents folder, the administrator test through an
** access check against a descriptor that only the Administrators alias may
** read, and the setup library's INF, INF store, driver update and device
** calls (SetupAPI, newdev, cfgmgr32).
**
** The program's texts are UTF-8; the system is called only through its
** wide (UTF-16) functions, so nothing depends on the ANSI code page. Every
** text crosses over in widen() or narrow() (the rules are in utf16.cpp).
** A path goes into a buffer that holds the longest path the program
** composes (a UTF-8 text never takes more units than bytes), and the
** system applies its own length limit. A text coming back keeps the byte
** size the caller gave, so a limit stated in bytes stays one in bytes of
** UTF-8 (a Cyrillic character takes two, a CJK one three): MAX_PATH counts
** UTF-16 units, the program's 260-byte path buffers count bytes.
*/
#include <windows.h>
#include <cfgmgr32.h>
#include <newdev.h>
#include <setupapi.h>
#include <shlobj.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform.h"
#include "utf16.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t is a UTF-16 unit on Windows");

/* A path as the system's UTF-16, the NUL included: room for the longest
** path the program composes (4096 bytes, its concatenation buffer). */
enum { WIDE_PATH_UNITS = 4096 };
struct WidePath {
  wchar_t text[WIDE_PATH_UNITS];
};

/* Converts the program's UTF-8 text into out (units, the NUL included);
** false, with the system's error code set, when it is not UTF-8 or does
** not fit. */
static bool widen(const char *text, wchar_t *out, size_t units) {
  int status = utf8_to_utf16(text, (char16_t *)out, units);
  if (status == UTF_OK) return true;
  SetLastError(status == UTF_INVALID ? ERROR_NO_UNICODE_TRANSLATION : ERROR_FILENAME_EXCED_RANGE);
  return false;
}

/* A path goes to the system with its own separator, the program's '/'
** turned into backslashes: the setup library looks for the file name
** after the last backslash (Wine's SetupCopyOEMInfW reads through a null
** pointer when there is none). A whole path from a drive ("C:\\...") of
** MAX_PATH units or more gets the prefix "\\?\", without which the
** system refuses it (the program composes no "." or ".." components). */
static bool widen_path(const char *path, WidePath *out) {
  const size_t prefix = 4; /* the units of "\\?\" */
  if (!widen(path, out->text + prefix, WIDE_PATH_UNITS - prefix)) return false;
  wchar_t *p = out->text + prefix;
  for (wchar_t *q = p; *q; q++)
    if (*q == L'/') *q = L'\\';
  bool from_drive = p[0] && p[1] == L':' && p[2] == L'\\';
  if (from_drive && wcslen(p) >= MAX_PATH) {
    memcpy(out->text, L"\\\\?\\", prefix * sizeof(wchar_t));
    return true;
  }
  memmove(out->text, p, (wcslen(p) + 1) * sizeof(wchar_t));
  return true;
}

/* Converts length units of the system's text into out (size bytes, the
** added NUL included); *needed, when not null, gets the bytes it takes.
** -1, with the system's error code set, when it does not fit or holds an
** unpaired surrogate. */
static int narrow(const wchar_t *text, size_t length, char *out, size_t size, size_t *needed) {
  int status = utf16_to_utf8((const char16_t *)text, length, out, size, needed);
  if (status == UTF_OK) return 0;
  SetLastError(status == UTF_INVALID ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INSUFFICIENT_BUFFER);
  return -1;
}

static int narrow_text(const wchar_t *text, char *out, size_t size) {
  return narrow(text, utf16_length((const char16_t *)text), out, size, NULL);
}

/* FindFirstFileW on "path\\*" is the listing the folder browser makes too.
** Any length the program composes is asked: detection tests folders
** below a chosen one that may pass MAX_PATH (the install's own limit is
** checked apart, with its message). */
bool plat_dir_listable(const char *path) {
  WidePath pattern;
  if (!path[0] || !widen_path(path, &pattern)) return false;
  size_t n = wcslen(pattern.text);
  if (n + 2 >= WIDE_PATH_UNITS) return false;
  if (pattern.text[n - 1] != L'\\') pattern.text[n++] = L'\\';
  pattern.text[n++] = L'*';
  pattern.text[n] = L'\0';
  WIN32_FIND_DATAW info;
  HANDLE h = FindFirstFileW(pattern.text, &info);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

int plat_make_dir(const char *path) {
  WidePath wide;
  return widen_path(path, &wide) && CreateDirectoryW(wide.text, NULL) ? 0 : -1;
}

/* The attributes of what is at path (of a link itself, not its target);
** INVALID_FILE_ATTRIBUTES, with the error code set, when there are none. */
static DWORD attributes_of(const char *path) {
  WidePath wide;
  if (!widen_path(path, &wide)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.text);
}

int plat_path_kind(const char *path) {
  DWORD attributes = attributes_of(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PLAT_ABSENT : -1;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PLAT_FOLDER : PLAT_FILE;
}

/* Asks the folder entry, as the C runtime's stat does: nothing is opened. */
int plat_file_size(const char *path, long long *size) {
  WidePath wide;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!widen_path(path, &wide) || !GetFileAttributesExW(wide.text, GetFileExInfoStandard, &data))
    return -1;
  *size = (long long)(((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow);
  return 0;
}

/* Opening a named pipe or a device does not wait; only a disk file is
** read. */
/* Run as administrator, a read never follows a reparse point at the last
** component: a user could point one at a file only administrators read. */
static bool admin_refuses(const wchar_t *wide) {
  if (plat_is_admin() != 1) return false;
  DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

long plat_read_start(const char *path, char *buf, size_t size) {
  WidePath wide;
  if (!widen_path(path, &wide)) return -1;
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (plat_is_admin() == 1 ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = CreateFileW(wide.text, GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                         OPEN_EXISTING, flags, NULL);
  if (h == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  bool link = GetFileInformationByHandle(h, &info) &&
              (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  long total = GetFileType(h) == FILE_TYPE_DISK && !link ? 0 : -1;
  while (total >= 0 && (size_t)total < size) {
    DWORD want = (DWORD)(size - (size_t)total > 65536 ? 65536 : size - (size_t)total), got = 0;
    if (!ReadFile(h, buf + total, want, &got, NULL)) total = -1;
    if (total < 0 || got == 0) break;
    total += (long)got;
  }
  CloseHandle(h);
  return total;
}

int plat_replace_file(const char *from, const char *to) {
  WidePath wide_from, wide_to;
  DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (!widen_path(from, &wide_from) || !widen_path(to, &wide_to)) return -1;
  return MoveFileExW(wide_from.text, wide_to.text, flags) ? 0 : -1;
}

FILE *plat_open_read(const char *path) {
  WidePath wide;
  if (!widen_path(path, &wide) || admin_refuses(wide.text)) return NULL;
  return _wfopen(wide.text, L"rb");
}

/* FILE_APPEND_DATA alone: the system puts every write at the end. */
FILE *plat_open_append(const char *path, int no_follow) {
  WidePath wide;
  if (!widen_path(path, &wide)) return NULL;
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (no_follow ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = CreateFileW(wide.text, FILE_APPEND_DATA | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, flags, NULL);
  if (h == INVALID_HANDLE_VALUE) return NULL;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (no_follow && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(h);
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  int fd = _open_osfhandle((intptr_t)h, _O_WRONLY | _O_APPEND | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return NULL;
  }
  FILE *f = _fdopen(fd, "ab");
  if (!f) _close(fd);
  return f;
}

int plat_documents_folder(char *buf, size_t size) {
  wchar_t path[MAX_PATH + 1];
  if (!SHGetSpecialFolderPathW(NULL, path, CSIDL_PERSONAL, FALSE)) return -1;
  return narrow_text(path, buf, size);
}

/* Explorer leaves these out of its folder views, and so does the page. */
int plat_hidden_entry(const char *path) {
  DWORD attributes = attributes_of(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) ? 1 : 0;
}

/* A drive without a medium (an empty card reader) then fails the call
** instead of asking the user to insert a disk. */
void plat_quiet_missing_media(void) {
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

static void *program_icon(int width_metric, int height_metric) {
  return LoadImageW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(1), IMAGE_ICON,
                    GetSystemMetrics(width_metric), GetSystemMetrics(height_metric), LR_SHARED);
}

int plat_program_icons(void **big, void **small) {
  *big = program_icon(SM_CXICON, SM_CYICON);
  *small = program_icon(SM_CXSMICON, SM_CYSMICON);
  return *big && *small ? 0 : -1;
}

const char *plat_root_folder(void) { return "C:/"; }

/* ---- writes and deletes that never follow a link ------------------ */

int plat_is_link(const char *path) {
  DWORD attributes = attributes_of(path); /* of the link itself */
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? 0 : -1;
  }
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? 1 : 0;
}

/* FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target;
** one that was opened is refused, so nothing is written through it. */
FILE *plat_open_write_no_follow(const char *path, int how) {
  DWORD disposition = how == PLAT_CREATE_NEW ? CREATE_NEW : OPEN_ALWAYS;
  WidePath wide;
  if (!widen_path(path, &wide)) return NULL;
  HANDLE h = CreateFileW(wide.text, GENERIC_WRITE, FILE_SHARE_READ, NULL, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (h == INVALID_HANDLE_VALUE) return NULL;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !SetEndOfFile(h)) {
    CloseHandle(h);
    return NULL;
  }
  int fd = _open_osfhandle((intptr_t)h, _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return NULL;
  }
  FILE *f = _fdopen(fd, "wb");
  if (!f) _close(fd);
  return f;
}

/* DeleteFileW deletes a link to a file itself; a link to a folder goes
** with RemoveDirectoryW, which removes the link, not the folder. */
int plat_remove_no_follow(const char *path) {
  WidePath wide;
  if (!widen_path(path, &wide)) return -1;
  DWORD attributes = GetFileAttributesW(wide.text);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveDirectoryW(wide.text) ? 0 : -1;
  return DeleteFileW(wide.text) ? 0 : -1;
}

/* ---- end of the no-follow block ------------------------------------ */

static unsigned no_uid(void) { return 0; }
unsigned (*plat_effective_uid)(void) = no_uid;

static HANDLE open_token(void) {
  HANDLE token = NULL;
  const DWORD access = TOKEN_DUPLICATE | TOKEN_QUERY;
  if (OpenThreadToken(GetCurrentThread(), access, TRUE, &token)) return token;
  if (GetLastError() != ERROR_NO_TOKEN) return NULL;
  if (OpenProcessToken(GetCurrentProcess(), access, &token)) return token;
  return NULL;
}

/* Grants read only through the Administrators alias, then asks whether the
** token would be let in: deny-only membership (UAC, not elevated) fails. */
static int check_token(HANDLE token, PSID admins) {
  int result = 0;
  PACL acl = NULL;
  PSECURITY_DESCRIPTOR sd =
      (PSECURITY_DESCRIPTOR)LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
  if (sd && InitializeSecurityDescriptor(sd, SECURITY_DESCRIPTOR_REVISION)) {
    DWORD acl_size = GetLengthSid(admins) + 16;
    acl = (PACL)LocalAlloc(LPTR, acl_size);
    if (acl && InitializeAcl(acl, acl_size, ACL_REVISION) &&
        AddAccessAllowedAce(acl, ACL_REVISION, 3, admins) &&
        SetSecurityDescriptorDacl(sd, TRUE, acl, FALSE)) {
      SetSecurityDescriptorGroup(sd, admins, FALSE);
      SetSecurityDescriptorOwner(sd, admins, FALSE);
      if (IsValidSecurityDescriptor(sd)) {
        GENERIC_MAPPING mapping = {1, 2, 0, 3};
        PRIVILEGE_SET privileges;
        DWORD privileges_size = sizeof privileges;
        DWORD granted = 0;
        BOOL status = FALSE;
        if (AccessCheck(sd, token, 1, &mapping, &privileges, &privileges_size,
                        &granted, &status) && status)
          result = 1;
      }
    }
  }
  if (acl) LocalFree(acl);
  if (sd) LocalFree(sd);
  return result;
}

int plat_is_admin(void) {
  HANDLE token = open_token();
  if (!token) return 0;
  int result = 0;
  HANDLE duplicate = NULL;
  if (DuplicateToken(token, SecurityImpersonation, &duplicate)) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = NULL;
    if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                 DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins)) {
      result = check_token(duplicate, admins);
      FreeSid(admins);
    }
    CloseHandle(duplicate);
  }
  CloseHandle(token);
  return result;
}

/* GetTickCount, not its 64-bit form: that one is missing on XP. */
unsigned long plat_milliseconds(void) { return (unsigned long)GetTickCount(); }

/* ---- driver: temporary folder, INF files and devices --------------- */

/* "C:\" when the system names no temporary folder. */
int plat_temp_folder(char *buf, size_t size) {
  wchar_t path[MAX_PATH + 1]; /* the most GetTempPathW returns */
  DWORD n = GetTempPathW(MAX_PATH + 1, path);
  if (n > 0 && n <= MAX_PATH) return narrow(path, n, buf, size, NULL);
  if (size < 4) return -1;
  memcpy(buf, "C:\\", 4);
  return 0;
}

int plat_driver_system(void) { return PLAT_DRIVER_WINDOWS; }

/* RtlGetVersion answers the true version whatever the manifest says; it
** is in every ntdll since Windows 2000, looked up so that nothing more is
** linked. */
void plat_windows_version(unsigned *major, unsigned *minor, unsigned *build) {
  typedef LONG(WINAPI * RtlGetVersionFn)(OSVERSIONINFOW *);
  *major = *minor = *build = 0;
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  RtlGetVersionFn get = ntdll ? (RtlGetVersionFn)(void *)GetProcAddress(ntdll, "RtlGetVersion")
                              : NULL;
  OSVERSIONINFOW info;
  memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  if (!get || get(&info) != 0) return;
  *major = info.dwMajorVersion;
  *minor = info.dwMinorVersion;
  *build = info.dwBuildNumber;
}

/* Windows has no serial port groups: its page is the setup library's. */
const char *plat_serial_root = "";
int (*plat_serial_can_open)(const char *path) = NULL;
int plat_serial_access(PlatSerialAccess *) { return -1; }

void *plat_inf_open(const char *path) {
  WidePath wide;
  if (!widen_path(path, &wide)) return NULL;
  HINF inf = SetupOpenInfFileW(wide.text, NULL, INF_STYLE_WIN4, NULL);
  return inf == INVALID_HANDLE_VALUE ? NULL : inf;
}

void plat_inf_close(void *inf) { SetupCloseInfFile((HINF)inf); }

static_assert(sizeof(PlatInfLine) == sizeof(INFCONTEXT), "PlatInfLine holds an INFCONTEXT");

int plat_inf_first_line(void *inf, const char *section, PlatInfLine *line) {
  wchar_t name[256]; /* the setup library's longest section name is 255 */
  if (!widen(section, name, sizeof name / sizeof name[0])) return -1;
  return SetupFindFirstLineW((HINF)inf, name, NULL, (PINFCONTEXT)line) ? 0 : -1;
}

int plat_inf_next_line(PlatInfLine *line) {
  return SetupFindNextLine((PINFCONTEXT)line, (PINFCONTEXT)line) ? 0 : -1;
}

/* Texts coming back from the system land here first: a UTF-8 text of
** size bytes never takes more than size units, so a text that does not
** fit here does not fit the caller's buffer either. */
static const size_t WIDE_TEXT_UNITS = 32768;
static wchar_t wide_text[WIDE_TEXT_UNITS];

static DWORD wide_units_for(size_t size) {
  return (DWORD)(size < WIDE_TEXT_UNITS ? size : WIDE_TEXT_UNITS);
}

/* size and *len count bytes of UTF-8. */
int plat_inf_line_text(PlatInfLine *line, char *buf, size_t size, size_t *len) {
  DWORD required = 0;
  if (size == 0) return -1;
  if (!SetupGetLineTextW((PINFCONTEXT)line, NULL, NULL, NULL, wide_text, wide_units_for(size),
                         &required))
    return -1;
  if (narrow_text(wide_text, buf, size) != 0) return -1;
  *len = strlen(buf);
  return 0;
}

/* The list comes as UTF-16 (its size in units); it is converted whole, so
** *needed is its size in bytes of UTF-8, the closing empty name included. */
/* The system's INF folder: the Windows folder (the system's own, not a
** terminal session's) with "\inf". Named rather than left to the setup
** library: Wine lists nothing for no folder, Windows the same folder. */
static bool inf_folder(wchar_t *out, UINT size) {
  static const wchar_t suffix[] = L"\\inf";
  UINT n = GetSystemWindowsDirectoryW(out, size);
  if (n == 0 || n + sizeof suffix / sizeof *suffix + 1 > size) return false;
  if (n > 0 && out[n - 1] == L'\\') n--;
  memcpy(out + n, suffix, sizeof suffix);
  return true;
}

int plat_installed_inf_list(char *buf, size_t size, size_t *needed) {
  DWORD units = 0;
  *needed = 0;
  wchar_t folder[MAX_PATH + 8];
  if (!inf_folder(folder, MAX_PATH + 8)) return -1;
  if (!SetupGetInfFileListW(folder, INF_STYLE_WIN4, NULL, 0, &units) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return -1;
  if (units == 0) return -1;
  wchar_t *list = (wchar_t *)malloc((units + 1) * sizeof *list);
  if (!list) return -1;
  int result = -1;
  if (SetupGetInfFileListW(folder, INF_STYLE_WIN4, list, units + 1, &units) && units > 0) {
    /* units counts the closing NUL; narrow() adds it back. */
    size_t bytes = 0;
    narrow(list, units - 1, NULL, 0, &bytes);
    *needed = bytes + 1;
    if (buf && narrow(list, units - 1, buf, size, NULL) == 0) result = 0;
    if (!buf || size < *needed) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  }
  free(list);
  return result;
}

int plat_copy_inf_to_store(const char *path) {
  WidePath wide;
  if (!widen_path(path, &wide)) return -1;
  return SetupCopyOEMInfW(wide.text, NULL, SPOST_NONE, 0, NULL, 0, NULL, NULL) ? 0 : -1;
}

int plat_update_driver(void *parent, const char *hardware_id, const char *inf_path) {
  wchar_t id[MAX_DEVICE_ID_LEN + 1];
  WidePath wide;
  if (!widen(hardware_id, id, MAX_DEVICE_ID_LEN + 1) || !widen_path(inf_path, &wide)) return -1;
  return UpdateDriverForPlugAndPlayDevicesW((HWND)parent, id, wide.text, 0, NULL) ? 0 : -1;
}

static_assert(sizeof(SP_DEVINFO_DATA) <= sizeof(PlatDevice), "PlatDevice holds a device record");

void *plat_devices_open(void) {
  HDEVINFO devices = SetupDiGetClassDevsW(NULL, NULL, NULL, DIGCF_ALLCLASSES);
  return devices == INVALID_HANDLE_VALUE ? NULL : devices;
}

int plat_device_at(void *devices, unsigned index, PlatDevice *device) {
  SP_DEVINFO_DATA *data = (SP_DEVINFO_DATA *)device->record;
  data->cbSize = sizeof *data;
  return SetupDiEnumDeviceInfo((HDEVINFO)devices, index, data) ? 0 : -1;
}

void plat_devices_close(void *devices) { SetupDiDestroyDeviceInfoList((HDEVINFO)devices); }

/* The value comes as UTF-16 (its size in bytes) and is converted whole,
** its NULs included: *got counts bytes of UTF-8. */
int plat_device_ids(void *devices, PlatDevice *device, int kind, char *buf, size_t size,
                    unsigned *type, size_t *got) {
  DWORD property = kind == PLAT_HARDWARE_IDS ? SPDRP_HARDWAREID : SPDRP_COMPATIBLEIDS;
  DWORD value_type = 0, required = 0;
  DWORD bytes = wide_units_for(size) * (DWORD)sizeof(wchar_t);
  if (!SetupDiGetDeviceRegistryPropertyW((HDEVINFO)devices, (SP_DEVINFO_DATA *)device->record,
                                         property, &value_type, (PBYTE)wide_text, bytes,
                                         &required))
    return -1;
  /* A string value's bytes become text; the added NUL is not counted. */
  size_t converted = 0;
  if (narrow(wide_text, required / sizeof(wchar_t), buf, size, &converted) != 0) return -1;
  *type = value_type;
  *got = converted;
  return 0;
}

int plat_device_status(void *, PlatDevice *device) {
  ULONG status = 0, problem = 0;
  SP_DEVINFO_DATA *data = (SP_DEVINFO_DATA *)device->record;
  CONFIGRET answer = CM_Get_DevNode_Status(&status, &problem, data->DevInst, 0);
  if (answer == CR_NO_SUCH_DEVNODE) return PLAT_DEVICE_ABSENT;
  return answer == CR_SUCCESS ? PLAT_DEVICE_PRESENT : PLAT_DEVICE_UNKNOWN;
}

int plat_device_config_flags(void *devices, PlatDevice *device, unsigned *flags) {
  DWORD value = 0;
  if (!SetupDiGetDeviceRegistryPropertyW((HDEVINFO)devices, (SP_DEVINFO_DATA *)device->record,
                                         SPDRP_CONFIGFLAGS, NULL, (PBYTE)&value, sizeof value,
                                         NULL))
    return -1;
  *flags = value;
  return 0;
}

int plat_set_device_config_flags(void *devices, PlatDevice *device, unsigned flags) {
  DWORD value = flags;
  return SetupDiSetDeviceRegistryPropertyW((HDEVINFO)devices, (SP_DEVINFO_DATA *)device->record,
                                           SPDRP_CONFIGFLAGS, (const BYTE *)&value, sizeof value)
             ? 0
             : -1;
}

/* ---- the command line's console ------------------------------------- */

/* A stream the parent left unset (no console, no redirection) is pointed
** at the console attached; a redirected one is kept. */
static void point_at_console(DWORD which, FILE *stream) {
  HANDLE h = GetStdHandle(which);
  if (h == NULL || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN)
    freopen("CONOUT$", "w", stream);
}

void plat_attach_console(void) {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  SetConsoleOutputCP(CP_UTF8);
  point_at_console(STD_OUTPUT_HANDLE, stdout);
  point_at_console(STD_ERROR_HANDLE, stderr);
}

int plat_stderr_is_terminal(void) {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) ? 1 : 0;
}

void plat_utc_time_text(char *buf, size_t size) {
  SYSTEMTIME t;
  GetSystemTime(&t);
  snprintf(buf, size, "%04u-%02u-%02uT%02u:%02u:%02uZ", (unsigned)t.wYear, (unsigned)t.wMonth,
           (unsigned)t.wDay, (unsigned)t.wHour, (unsigned)t.wMinute, (unsigned)t.wSecond);
}

unsigned long plat_last_error(void) { return GetLastError(); }

/* The system's texts end with CR LF, which a label would draw as "^M"
** and a line break: they are cut off. A text that does not fit is left
** out whole rather than cut in the middle of a character. */
void plat_error_text(unsigned long code, char *buf, size_t size) {
  wchar_t text[1024];
  if (size == 0) return;
  buf[0] = '\0';
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                           (DWORD)code, 0, text, sizeof text / sizeof text[0], NULL);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n')) n--;
  if (narrow(text, n, buf, size, NULL) != 0) buf[0] = '\0';
}

/* ---- folders held open, reads that never block, durable commits ---- */
/* Windows has no folder descriptors: a PlatDir is its path, and each
** component entered is checked for the reparse-point attribute (symbolic
** links, junctions, mount points) when confined. Paths are converted to
** UTF-16 once per call (widen) and only wide functions are used. */

/* dir's path + name (+ a trailing '/' when folder) as UTF-16 into out. */
static bool wide_path(const PlatDir *dir, const char *name, bool folder, wchar_t *out,
                      size_t size) {
  char path[PLAT_DIR_PATH_SIZE];
  int n = snprintf(path, sizeof path, "%s%s%s", dir->path, name, folder ? "/" : "");
  if (n <= 0 || n >= (int)sizeof path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return widen(path, out, size);
}

static int fail_win(void) { return PLAT_ERR_SYSTEM; }

int plat_dir_open(PlatDir *dir, const char *path) {
  size_t n = strlen(path);
  if (n == 0 || n + 2 > PLAT_DIR_PATH_SIZE) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return fail_win();
  }
  dir->fd = -1;
  dir->hold = NULL;
  memcpy(dir->path, path, n + 1);
  if (path[n - 1] != '/' && path[n - 1] != '\\') memcpy(dir->path + n, "/", 2);
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, "", false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail_win();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_DIRECTORY);
    return fail_win();
  }
  return PLAT_OK;
}

/* FILE_FLAG_BACKUP_SEMANTICS opens a folder; sharing read and write but
** not delete keeps anyone from renaming, replacing or removing it while
** the handle is held. */
int plat_dir_hold(PlatDir *dir, const char *path) {
  if (plat_dir_open(dir, path) != PLAT_OK) return fail_win();
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, "", false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  HANDLE h = CreateFileW(wide, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (h == INVALID_HANDLE_VALUE) return fail_win();
  dir->hold = h;
  return PLAT_OK;
}

int plat_dir_copy(PlatDir *to, const PlatDir *from) {
  *to = *from;
  to->hold = NULL;
  return PLAT_OK;
}

int plat_dir_disk(PlatDir *, unsigned long long *disk) {
  *disk = 0;
  return PLAT_OK;
}

int plat_dir_enter(PlatDir *dir, const char *name, int create, int confined) {
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, name, false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (!create || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND))
      return fail_win();
    if (!CreateDirectoryW(wide, NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
      return fail_win();
    attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail_win();
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && confined) return PLAT_ERR_LINK;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return PLAT_ERR_NOT_FOLDER;
  char path[PLAT_DIR_PATH_SIZE];
  snprintf(path, sizeof path, "%s%s/", dir->path, name);
  memcpy(dir->path, path, strlen(path) + 1);
  return PLAT_OK;
}

void plat_dir_close(PlatDir *dir) {
  if (dir->hold) CloseHandle((HANDLE)dir->hold);
  dir->hold = NULL;
  dir->fd = -1;
}

/* MoveFileExW with MOVEFILE_WRITE_THROUGH has written the folder. */
int plat_dir_flush(PlatDir *) { return PLAT_OK; }

/* Every file was flushed before its move, which wrote through. */
int plat_flush_disk(PlatDir *) { return PLAT_OK; }

int plat_entry_kind(PlatDir *dir, const char *name) {
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, name, false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PLAT_ENTRY_ABSENT
                                                                           : fail_win();
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PLAT_ENTRY_LINK;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PLAT_ENTRY_FOLDER;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PLAT_ENTRY_DEVICE;
  return PLAT_ENTRY_FILE;
}

/* Reads exactly n bytes from h. */
static bool read_handle(HANDLE h, char *buf, size_t n) {
  for (size_t got = 0; got < n;) {
    DWORD chunk = n - got > 0x100000 ? 0x100000 : (DWORD)(n - got), read = 0;
    if (!ReadFile(h, buf + got, chunk, &read, NULL)) return false;
    if (read == 0) {
      SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    got += read;
  }
  return true;
}

int plat_read_whole(PlatDir *dir, const char *name, int confined, char **data,
                    size_t *size, PlatFileInfo *info, int *kind) {
  *data = NULL;
  *size = 0;
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, name, false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  DWORD flags = FILE_ATTRIBUTE_NORMAL | (confined ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_EXISTING, flags | FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (h == INVALID_HANDLE_VALUE) return fail_win();
  BY_HANDLE_FILE_INFORMATION st;
  int result = PLAT_OK;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &st)) {
    if (kind) *kind = PLAT_ENTRY_DEVICE;
    result = PLAT_ERR_NOT_FILE;
  } else if (st.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (kind) *kind = PLAT_ENTRY_LINK;
    result = PLAT_ERR_LINK;
  } else if (st.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    if (kind) *kind = PLAT_ENTRY_FOLDER;
    result = PLAT_ERR_NOT_FILE;
  }
  if (result != PLAT_OK) {
    CloseHandle(h);
    return result;
  }
  if (kind) *kind = PLAT_ENTRY_FILE;
  unsigned long long n = ((unsigned long long)st.nFileSizeHigh << 32) | st.nFileSizeLow;
  char *buf = (char *)malloc(n ? (size_t)n : 1);
  if (!buf || !read_handle(h, buf, (size_t)n)) {
    if (!buf) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    DWORD error = GetLastError();
    free(buf);
    CloseHandle(h);
    SetLastError(error);
    return fail_win();
  }
  CloseHandle(h);
  if (info) *info = {0, 0, 0, 0}; /* the new file inherits the folder's access rules */
  *data = buf;
  *size = (size_t)n;
  return PLAT_OK;
}

static bool write_handle(HANDLE h, const char *data, size_t n) {
  for (size_t put = 0; put < n;) {
    DWORD chunk = n - put > 0x100000 ? 0x100000 : (DWORD)(n - put), written = 0;
    if (!WriteFile(h, data + put, chunk, &written, NULL)) return false;
    put += written;
  }
  return true;
}

/* CREATE_NEW never opens what is there, a link included. */
static HANDLE create_temp(const wchar_t *wide) {
  return CreateFileW(wide, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, NULL);
}

int plat_write_temp(PlatDir *dir, const char *temp, const void *data, size_t n,
                    const PlatFileInfo *, int flush) {
  wchar_t wide_temp[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, temp, false, wide_temp, PLAT_DIR_PATH_SIZE)) return PLAT_STEP_CREATE;
  HANDLE h = create_temp(wide_temp);
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS &&
      DeleteFileW(wide_temp))
    h = create_temp(wide_temp);
  if (h == INVALID_HANDLE_VALUE) {
    /* A folder there is refused as access denied; say what is in the way. */
    DWORD attributes = GetFileAttributesW(wide_temp);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      SetLastError(ERROR_FILE_EXISTS);
    return PLAT_STEP_CREATE;
  }
  int step = 0;
  if (!write_handle(h, (const char *)data, n)) step = PLAT_STEP_WRITE;
  else if (flush != PLAT_FLUSH_NONE && !FlushFileBuffers(h)) step = PLAT_STEP_FLUSH;
  DWORD error = GetLastError();
  if (!CloseHandle(h) && step == 0) step = PLAT_STEP_CLOSE;
  else SetLastError(error);
  if (step == 0) return PLAT_OK;
  error = GetLastError();
  DeleteFileW(wide_temp);
  SetLastError(error);
  return step;
}

/* MoveFileExW refuses to replace a file with the read-only attribute. */
int plat_rename_entry(PlatDir *dir, const char *from, const char *to) {
  wchar_t wide_from[PLAT_DIR_PATH_SIZE], wide_to[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, from, false, wide_from, PLAT_DIR_PATH_SIZE) ||
      !wide_path(dir, to, false, wide_to, PLAT_DIR_PATH_SIZE))
    return fail_win();
  const DWORD move = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(wide_from, wide_to, move)) return PLAT_OK;
  DWORD error = GetLastError();
  DWORD attributes = GetFileAttributesW(wide_to);
  SetLastError(error);
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return PLAT_ERR_READ_ONLY;
  return fail_win();
}

int plat_clear_read_only(PlatDir *dir, const char *name) {
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, name, false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail_win();
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
    return PLAT_ERR_NOT_FILE;
  attributes &= ~(DWORD)FILE_ATTRIBUTE_READONLY;
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(wide, attributes) ? PLAT_OK : fail_win();
}

int plat_commit_file(PlatDir *dir, const char *temp, const char *name, const void *data,
                     size_t n, const PlatFileInfo *like, int flush) {
  int step = plat_write_temp(dir, temp, data, n, like, flush);
  if (step != PLAT_OK) return step;
  int renamed = plat_rename_entry(dir, temp, name);
  if (renamed == PLAT_ERR_READ_ONLY && plat_clear_read_only(dir, name) == PLAT_OK)
    renamed = plat_rename_entry(dir, temp, name);
  if (renamed == PLAT_OK) return PLAT_OK;
  if (renamed == PLAT_ERR_READ_ONLY) SetLastError(ERROR_ACCESS_DENIED);
  DWORD error = GetLastError();
  wchar_t wide_temp[PLAT_DIR_PATH_SIZE];
  if (wide_path(dir, temp, false, wide_temp, PLAT_DIR_PATH_SIZE)) DeleteFileW(wide_temp);
  SetLastError(error);
  return PLAT_STEP_RENAME;
}

/* DeleteFileW deletes a link to a file itself; a link to a folder goes
** with RemoveDirectoryW, which removes the link, not the folder. */
int plat_remove_entry(PlatDir *dir, const char *name) {
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, name, false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveDirectoryW(wide) ? PLAT_OK : fail_win();
  return DeleteFileW(wide) ? PLAT_OK : fail_win();
}

/* A junction or folder link is removed itself, never what it leads to. */
int plat_remove_folder(PlatDir *dir, const char *name) {
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, name, false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  return RemoveDirectoryW(wide) ? PLAT_OK : fail_win();
}

/* A running IDE holds its jar open without delete sharing: the open for
** delete fails with a sharing violation then. */
int plat_can_replace(PlatDir *dir, const char *name) {
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, name, false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  HANDLE h = CreateFileW(wide, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         NULL, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (h == INVALID_HANDLE_VALUE) return fail_win();
  CloseHandle(h);
  return PLAT_OK;
}

int plat_free_space(PlatDir *dir, unsigned long long *bytes) {
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, "", false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(wide, &available, NULL, NULL)) return fail_win();
  *bytes = available.QuadPart;
  return PLAT_OK;
}

int plat_entry_admin_owned(PlatDir *, const char *) { return 0; }

int plat_block_size(PlatDir *dir, unsigned long *bytes) {
  wchar_t wide[PLAT_DIR_PATH_SIZE], volume[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, "", false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  if (!GetVolumePathNameW(wide, volume, PLAT_DIR_PATH_SIZE)) return fail_win();
  DWORD sectors = 0, sector_bytes = 0, free_clusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceW(volume, &sectors, &sector_bytes, &free_clusters, &clusters))
    return fail_win();
  *bytes = (unsigned long)sectors * sector_bytes;
  if (*bytes == 0) *bytes = 4096;
  return PLAT_OK;
}

/* No sharing and delete on close: a second installer's open fails with a
** sharing violation, and the file goes when the holder ends, killed too. */
int plat_lock_folder(PlatDir *dir, const char *name, void **lock) {
  wchar_t wide[PLAT_DIR_PATH_SIZE];
  if (!wide_path(dir, name, false, wide, PLAT_DIR_PATH_SIZE)) return fail_win();
  HANDLE h = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE | DELETE, 0, NULL, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE |
                             FILE_FLAG_OPEN_REPARSE_POINT, NULL);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION ? PLAT_ERR_BUSY : fail_win();
  }
  BY_HANDLE_FILE_INFORMATION st;
  if (GetFileInformationByHandle(h, &st) &&
      (st.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    CloseHandle(h);
    return PLAT_ERR_LINK;
  }
  *lock = h;
  return PLAT_OK;
}

void plat_unlock_folder(void *lock) {
  if (lock) CloseHandle((HANDLE)lock);
}
