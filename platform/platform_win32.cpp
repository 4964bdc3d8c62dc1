/*
** Windows implementation of the installer's system calls: folder listing
** and creation through the C runtime, the shell's Documents folder, the
** administrator test through an access check against a descriptor that
** only the Administrators alias may read, and the setup library's INF,
** INF store, driver update and device calls (SetupAPI, newdev, cfgmgr32).
*/
#include <windows.h>
#include <cfgmgr32.h>
#include <newdev.h>
#include <setupapi.h>
#include <shlobj.h>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform.h"

/* _findfirst on "path/ *" is the listing the folder browser makes too. */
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

int plat_make_dir(const char *path) { return _mkdir(path) == 0 ? 0 : -1; }

int plat_path_kind(const char *path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PLAT_ABSENT : -1;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PLAT_FOLDER : PLAT_FILE;
}

int plat_file_size(const char *path, long long *size) {
  struct _stati64 st;
  if (_stati64(path, &st) != 0) return -1;
  *size = (long long)st.st_size;
  return 0;
}

int plat_remove_file(const char *path) { return _unlink(path) == 0 ? 0 : -1; }

int plat_replace_file(const char *from, const char *to) {
  DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  return MoveFileExA(from, to, flags) ? 0 : -1;
}

int plat_documents_folder(char *buf, size_t size) {
  char path[MAX_PATH + 1];
  if (!SHGetSpecialFolderPathA(NULL, path, CSIDL_PERSONAL, FALSE)) return -1;
  size_t n = strlen(path);
  if (n + 1 > size) return -1;
  memcpy(buf, path, n + 1);
  return 0;
}

const char *plat_root_folder(void) { return "C:/"; }

/* ---- writes and deletes that never follow a link ------------------ */

int plat_is_link(const char *path) {
  DWORD attributes = GetFileAttributesA(path); /* of the link itself */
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
  HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, NULL, disposition,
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

/* DeleteFileA deletes a link to a file itself; a link to a folder goes
** with RemoveDirectoryA, which removes the link, not the folder. */
int plat_remove_no_follow(const char *path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveDirectoryA(path) ? 0 : -1;
  return DeleteFileA(path) ? 0 : -1;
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

int plat_temp_folder(char *buf, size_t size) {
  DWORD n = GetTempPathA((DWORD)size, buf);
  return (n == 0 || n >= size) ? -1 : 0;
}

void *plat_inf_open(const char *path) {
  HINF inf = SetupOpenInfFileA(path, NULL, INF_STYLE_WIN4, NULL);
  return inf == INVALID_HANDLE_VALUE ? NULL : inf;
}

void plat_inf_close(void *inf) { SetupCloseInfFile((HINF)inf); }

static_assert(sizeof(PlatInfLine) == sizeof(INFCONTEXT), "PlatInfLine holds an INFCONTEXT");

int plat_inf_first_line(void *inf, const char *section, PlatInfLine *line) {
  return SetupFindFirstLineA((HINF)inf, section, NULL, (PINFCONTEXT)line) ? 0 : -1;
}

int plat_inf_next_line(PlatInfLine *line) {
  return SetupFindNextLine((PINFCONTEXT)line, (PINFCONTEXT)line) ? 0 : -1;
}

int plat_inf_line_text(PlatInfLine *line, char *buf, size_t size, size_t *len) {
  DWORD required = 0;
  if (!SetupGetLineTextA((PINFCONTEXT)line, NULL, NULL, NULL, buf, (DWORD)size, &required))
    return -1;
  *len = strlen(buf);
  return 0;
}

int plat_installed_inf_list(char *buf, size_t size, size_t *needed) {
  DWORD required = 0;
  BOOL ok = SetupGetInfFileListA(NULL, INF_STYLE_WIN4, buf, (DWORD)size, &required);
  *needed = required;
  return ok ? 0 : -1;
}

int plat_copy_inf_to_store(const char *path) {
  return SetupCopyOEMInfA(path, NULL, SPOST_NONE, 0, NULL, 0, NULL, NULL) ? 0 : -1;
}

int plat_update_driver(void *parent, const char *hardware_id, const char *inf_path) {
  return UpdateDriverForPlugAndPlayDevicesA((HWND)parent, hardware_id, inf_path, 0, NULL) ? 0
                                                                                          : -1;
}

static_assert(sizeof(SP_DEVINFO_DATA) <= sizeof(PlatDevice), "PlatDevice holds a device record");

void *plat_devices_open(void) {
  HDEVINFO devices = SetupDiGetClassDevsA(NULL, NULL, NULL, DIGCF_ALLCLASSES);
  return devices == INVALID_HANDLE_VALUE ? NULL : devices;
}

int plat_device_at(void *devices, unsigned index, PlatDevice *device) {
  SP_DEVINFO_DATA *data = (SP_DEVINFO_DATA *)device->record;
  data->cbSize = sizeof *data;
  return SetupDiEnumDeviceInfo((HDEVINFO)devices, index, data) ? 0 : -1;
}

void plat_devices_close(void *devices) { SetupDiDestroyDeviceInfoList((HDEVINFO)devices); }

int plat_device_ids(void *devices, PlatDevice *device, int kind, char *buf, size_t size,
                    unsigned *type, size_t *got) {
  DWORD property = kind == PLAT_HARDWARE_IDS ? SPDRP_HARDWAREID : SPDRP_COMPATIBLEIDS;
  DWORD value_type = 0, required = 0;
  if (!SetupDiGetDeviceRegistryPropertyA((HDEVINFO)devices, (SP_DEVINFO_DATA *)device->record,
                                         property, &value_type, (PBYTE)buf, (DWORD)size,
                                         &required))
    return -1;
  *type = value_type;
  *got = required;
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
  if (!SetupDiGetDeviceRegistryPropertyA((HDEVINFO)devices, (SP_DEVINFO_DATA *)device->record,
                                         SPDRP_CONFIGFLAGS, NULL, (PBYTE)&value, sizeof value,
                                         NULL))
    return -1;
  *flags = value;
  return 0;
}

int plat_set_device_config_flags(void *devices, PlatDevice *device, unsigned flags) {
  DWORD value = flags;
  return SetupDiSetDeviceRegistryPropertyA((HDEVINFO)devices, (SP_DEVINFO_DATA *)device->record,
                                           SPDRP_CONFIGFLAGS, (const BYTE *)&value, sizeof value)
             ? 0
             : -1;
}

unsigned long plat_last_error(void) { return GetLastError(); }

void plat_error_text(unsigned long code, char *buf, size_t size) {
  if (size == 0) return;
  buf[0] = '\0';
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                      (DWORD)code, 0, buf, (DWORD)size, NULL))
    buf[0] = '\0';
}
