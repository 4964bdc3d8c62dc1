/*
** The run's batch of files: within a run (install_begin to install_end)
** a payload file is written to a temporary name of its own beside its
** final name and left there; at the end of the run every disk written is
** flushed once, every temporary file is renamed to its final name, and
** every disk is flushed once more. A power cut at any moment then leaves
** each file absent, old or whole new, never empty or torn, for the cost
** of two flushes per disk instead of one per file.
**
** The disks are told apart by plat_dir_disk: a sub-folder on a disk of
** its own (a mount, a user's link to another disk) and the driver's
** temporary folder are flushed as well as the Arduino folder's disk.
** Outside a run the writer commits at once, flushed, as before.
*/
#include <stdio.h>
#include <string.h>

#include "core.h"
#include "install_int.h"
#include "platform.h"

/* ---- the disks written ------------------------------------------- */

enum { DISK_MAX = 8 };
static struct {
  unsigned long long id;
  PlatDir dir; /* a folder on that disk, held open for its flush */
} disks[DISK_MAX];
static int disk_count;

/* The folder's disk joins the ones to flush; a ninth disk, which a run
** hardly ever meets, has its folder flushed at once instead. */
int note_disk(PlatDir *dir) {
  unsigned long long id = 0;
  if (plat_dir_disk(dir, &id) != PLAT_OK) return -1;
  for (int i = 0; i < disk_count; i++)
    if (disks[i].id == id) return 0;
  if (disk_count == DISK_MAX) return !install_flush || plat_flush_disk(dir) == PLAT_OK ? 0 : -1;
  if (plat_dir_copy(&disks[disk_count].dir, dir) != PLAT_OK) return -1;
  disks[disk_count++].id = id;
  return 0;
}

/* Flushes every disk noted; 0, or -1 with a message naming the folder. */
static int flush_disks(void) {
  if (!install_flush) return 0;
  for (int i = 0; i < disk_count; i++) {
    if (plat_flush_disk(&disks[i].dir) == PLAT_OK) continue;
    const char *why = system_reason();
    set_error("Error after writing to the folder \"%s\"%s", disks[i].dir.path, why);
    return -1;
  }
  return 0;
}

static void forget_disks(void) {
  for (int i = 0; i < disk_count; i++) plat_dir_close(&disks[i].dir);
  disk_count = 0;
}

/* ---- files waiting for their rename ------------------------------- */

struct Pending {
  char folder[PATH_SIZE]; /* below the base, ending with '/' or "" */
  char file[PATH_SIZE];   /* its final name in that folder */
  char shown[PATH_SIZE];  /* the name messages give, folder + rest */
  int index;
};
enum { PENDING_MAX = 2048 };
static Pending pending[PENDING_MAX];
static int pending_count;
static char pending_base[PATH_SIZE];
static bool batching;

void pending_temp_name(int index, char *name) {
  snprintf(name, PENDING_TEMP_SIZE, PENDING_TEMP_FORMAT, (unsigned)index % 100000u);
}

void begin_batch(const char *base) {
  copy_bounded(pending_base, sizeof pending_base, base);
  pending_count = 0;
  batching = true;
}

bool batch_open(const char *base) { return batching && strcmp(base, pending_base) == 0; }

/* Removes the temporary file of record p (best effort). */
static void drop_temp(const Pending &p) {
  char path[PATH_SIZE], temp[PENDING_TEMP_SIZE];
  if (compose_path(path, pending_base, p.folder, "") != 0) return;
  pending_temp_name(p.index, temp);
  PlatDir dir;
  if (open_dir_within(path, pending_base, false, &dir) != 0) return;
  if (plat_entry_kind(&dir, temp) == PLAT_ENTRY_FILE) plat_remove_entry(&dir, temp);
  plat_dir_close(&dir);
}

void drop_pending_for(const char *folder, const char *file) {
  for (int i = 0; i < pending_count; i++) {
    if (strcmp(pending[i].folder, folder) != 0 || strcmp(pending[i].file, file) != 0) continue;
    drop_temp(pending[i]);
    pending[i] = pending[--pending_count];
    i--;
  }
}

int add_pending(const char *folder, const char *file, const char *shown, int index) {
  if (pending_count == PENDING_MAX) {
    set_error("Unable to write file \"%s\": the run writes more than %d files.", shown,
              PENDING_MAX);
    return -1;
  }
  Pending &p = pending[pending_count++];
  copy_bounded(p.folder, sizeof p.folder, folder);
  copy_bounded(p.file, sizeof p.file, file);
  copy_bounded(p.shown, sizeof p.shown, shown);
  p.index = index;
  return 0;
}

/* Renames record p's temporary file to its final name, through dir (its
** folder, opened by the caller); a read-only file there is cleared
** first. 0, or -1 with the writer's message. */
static int rename_pending(PlatDir *dir, const Pending &p) {
  char temp[PENDING_TEMP_SIZE];
  pending_temp_name(p.index, temp);
  int renamed = plat_rename_entry(dir, temp, p.file);
  if (renamed == PLAT_ERR_READ_ONLY && plat_clear_read_only(dir, p.file) == PLAT_OK)
    renamed = plat_rename_entry(dir, temp, p.file);
  if (renamed == PLAT_OK) return 0;
  set_write_error(PLAT_STEP_RENAME, "", p.shown);
  return -1;
}

/* Renames every waiting file in the order written; the first failure
** stops it, and the files not renamed lose their temporary files. */
static int rename_all(void) {
  PlatDir dir = {-1, "", nullptr};
  char open_folder[PATH_SIZE] = "", path[PATH_SIZE];
  bool have_dir = false;
  int result = 0, i = 0;
  for (; i < pending_count && result == 0; i++) {
    const Pending &p = pending[i];
    if (!have_dir || strcmp(open_folder, p.folder) != 0) {
      if (have_dir) plat_dir_close(&dir);
      have_dir = compose_path(path, pending_base, p.folder, "") == 0 &&
                 open_dir_within(path, pending_base, false, &dir) == 0;
      if (!have_dir) {
        result = -1;
        break;
      }
      copy_bounded(open_folder, sizeof open_folder, p.folder);
    }
    result = rename_pending(&dir, p);
  }
  if (have_dir) plat_dir_close(&dir);
  for (; i < pending_count; i++) drop_temp(pending[i]);
  return result;
}

/* Flushes every disk noted, keeping the message already there. */
static void flush_disks_quietly(void) {
  for (int i = 0; i < disk_count && install_flush; i++) plat_flush_disk(&disks[i].dir);
}

int finish_batch(void) {
  int result = pending_count > 0 ? flush_disks() : 0;
  if (result == 0) {
    result = rename_all();
  } else {
    for (int i = 0; i < pending_count; i++) drop_temp(pending[i]);
  }
  /* The renames, the removals and the files committed at once, lasting. */
  if (result == 0) result = flush_disks();
  else flush_disks_quietly();
  pending_count = 0;
  forget_disks();
  return result;
}

void end_batch(void) {
  for (int i = 0; i < pending_count; i++) drop_temp(pending[i]);
  pending_count = 0;
  batching = false;
  forget_disks();
}
