/*
** Version detection: runs the tests of each release's directory_criteria.txt
** against a folder and records the first release whose tests all pass.
**
** A criteria file holds one test per LF-terminated line, chosen by a
** keyword at the line start ("dir:", "file:", "zipfile:", "zipcksum:");
** other lines are ignored and the first failing test rejects the folder.
** All work happens in one buffer of CRITERIA_BUFFER_SIZE bytes: the
** folder (cut at FOLDER_COPY_SIZE - 1 characters) joined with the test's
** value (the whole stays within JOINED_ROOM - 1 characters) and, for a jar
** test, the pieces of the class entry read from the archive. Every archive and entry opened here is closed again
** on every path. Tests never write a message.
**
** An IDE jar holds hundreds of entries, and opening it with the
** consistency check reads every one of their headers: so the archive a
** jar test opens stays open for the next jar tests of the same path, in
** the same criteria file and, during detect_version, in the criteria of
** the later releases, and is closed when the folder's tests are done.
*/
#include <stdio.h>
#include <string.h>

#include <zip.h>

#include "core.h"
#include "detect.h"
#include "platform.h"

namespace {

/* The folder keeps at most FOLDER_COPY_SIZE - 1 characters, which leaves
** at least JOINED_ROOM - FOLDER_COPY_SIZE for the value and one byte for
** the terminator. */
enum { FOLDER_COPY_SIZE = 732, JOINED_ROOM = CRITERIA_BUFFER_SIZE - 1 };

struct Keyword {
  const char *text;
  size_t length;
  CriteriaKind kind;
};

const Keyword keywords[] = {
    {"dir:", 4, CRITERIA_DIR},
    {"file:", 5, CRITERIA_FILE},
    {"zipfile:", 8, CRITERIA_ZIPFILE},
    {"zipcksum:", 9, CRITERIA_ZIPCKSUM},
};

const Keyword *match_keyword(const char *line, size_t length) {
  for (const Keyword &k : keywords)
    if (length >= k.length && memcmp(line, k.text, k.length) == 0) return &k;
  return nullptr;
}

bool file_readable(const char *path) {
  FILE *f = plat_open_read(path);
  if (!f) return false;
  fclose(f);
  return true;
}

/* The archive opened last for one folder's tests, and its path: an
** archive that did not open is remembered as such. */
struct OpenArchive {
  char path[CRITERIA_BUFFER_SIZE];
  zip_t *archive;
  bool tried;
};

void close_archive(OpenArchive *open) {
  if (open->archive) zip_discard(open->archive);
  open->archive = nullptr;
  open->tried = false;
}

/* Read-only: detection never changes an archive. The archive at path,
** opened once with the consistency check; null when it does not open. */
zip_t *open_archive(OpenArchive *open, const char *path) {
  if (open->tried && strcmp(open->path, path) == 0) return open->archive;
  close_archive(open);
  copy_bounded(open->path, sizeof open->path, path);
  open->tried = true;
  /* Opened through the layer, which refuses what is not a regular file
  ** without waiting on it (libzip's own open would wait on a FIFO). */
  FILE *file = plat_open_read(path);
  if (!file) return nullptr;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *source = zip_source_filep_create(file, 0, -1, &error);
  if (!source) {
    fclose(file);
  } else {
    open->archive = zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error);
    if (!open->archive) zip_source_free(source); /* closes the file */
  }
  zip_error_fini(&error);
  return open->archive;
}

/* Feeds up to size bytes of an open entry into *crc, reading through
** buffer. A read error fails; an early end of data just stops. */
bool read_entry_cksum(zip_file_t *file, char *buffer, zip_uint64_t size, uint32_t *crc) {
  zip_uint64_t remaining = size;
  while (remaining > 0) {
    const zip_uint64_t piece = CRITERIA_BUFFER_SIZE;
    zip_uint64_t want = remaining < piece ? remaining : piece;
    zip_int64_t got = zip_fread(file, buffer, want);
    if (got < 0) return false;
    if (got == 0) break;
    *crc = cksum_update(*crc, buffer, (size_t)got);
    remaining -= (zip_uint64_t)got;
  }
  return true;
}

/* How the test that failed last did, for detect_finding: every failing
** test sets it, and a jar test names its jar first (the reading then
** overwrites the work buffer that holds the name). */
DetectFinding miss;
char miss_jar[LOCATION_VALUE_SIZE];

void name_jar(const char *jar) { copy_bounded(miss_jar, sizeof miss_jar, jar); }

bool miss_by(DetectFinding finding) {
  miss = finding;
  if (finding == FOUND_NOTHING) miss_jar[0] = '\0';
  return false;
}

/* The entry test on an open archive. test->entry points into buffer, which
** the reading overwrites, so it is used only before the entry is opened.
** An entry that is missing or of neither size or checksum is another
** release's class; one that cannot be read is a damaged jar. */
bool entry_matches(zip_t *archive, char *buffer, const ZipCksumTest *test) {
  zip_int64_t index = zip_name_locate(archive, test->entry, 0);
  if (index < 0) return miss_by(FOUND_OTHER_CLASSES);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, (zip_uint64_t)index, 0, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE))
    return miss_by(FOUND_UNREADABLE_JAR);
  zip_uint64_t size = stat.size;
  if (size != test->size1 && size != test->size2) return miss_by(FOUND_OTHER_CLASSES);
  zip_file_t *file = zip_fopen_index(archive, (zip_uint64_t)index, 0);
  if (!file) return miss_by(FOUND_UNREADABLE_JAR);
  uint32_t crc = 0;
  bool read_ok = read_entry_cksum(file, buffer, size, &crc);
  zip_fclose(file);
  if (!read_ok) return miss_by(FOUND_UNREADABLE_JAR);
  /* Always the stat size: a short entry then cannot reach the number. */
  uint32_t sum = cksum_finish(crc, size);
  if (sum == test->cksum1 || sum == test->cksum2) return true;
  return miss_by(FOUND_OTHER_CLASSES);
}

/* buffer holds folder + value; value starts at value. A jar that does not
** open as a consistent archive is damaged. */
bool zipcksum_passes(char *buffer, char *value, OpenArchive *open) {
  ZipCksumTest test;
  if (!zipcksum_parse(value, &test)) return miss_by(FOUND_NOTHING);
  name_jar(test.jar);
  zip_t *archive = open_archive(open, buffer);
  if (!archive) return miss_by(FOUND_UNREADABLE_JAR);
  return entry_matches(archive, buffer, &test);
}

bool test_passes(CriteriaKind kind, char *buffer, char *value, OpenArchive *open) {
  switch (kind) {
    case CRITERIA_NO_TEST: return true;
    case CRITERIA_DIR: return dir_exists(buffer) || miss_by(FOUND_NOTHING);
    case CRITERIA_FILE: return file_readable(buffer) || miss_by(FOUND_NOTHING);
    case CRITERIA_ZIPFILE:
      name_jar(value);
      return open_archive(open, buffer) != nullptr || miss_by(FOUND_UNREADABLE_JAR);
    case CRITERIA_ZIPCKSUM: return zipcksum_passes(buffer, value, open);
  }
  return false;
}

/* One line of a criteria file; lines without a keyword pass. */
bool line_passes(const char *folder, const CriteriaLine &line, char *buffer, OpenArchive *open) {
  if (line.kind == CRITERIA_NO_TEST) return true;
  char *value = copy_bounded(buffer, FOLDER_COPY_SIZE, folder);
  size_t room = JOINED_ROOM - (size_t)(value - buffer);
  size_t copy_size = line.length + 1 < room ? line.length + 1 : room;
  copy_bounded(value, copy_size, line.value);
  return test_passes(line.kind, buffer, value, open);
}

/* An unsigned 32-bit decimal that is the whole field: digits up to the
** space that ends it. The position of that space, or null. */
char *parse_field_u32(char *text, uint32_t *out) {
  if (*text < '0' || *text > '9') return nullptr;
  uint64_t n = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    n = n * 10 + (uint64_t)(*text - '0');
    if (n > 0xFFFFFFFFu) return nullptr;
  }
  if (*text != ' ') return nullptr;
  *out = (uint32_t)n;
  return text;
}

char *skip_spaces(char *text) {
  while (*text == ' ') text++;
  return text;
}

void record_version(const char *name, int length) {
  int n = length < VERSION_PREFIX_SIZE - 1 ? length : VERSION_PREFIX_SIZE - 1;
  memcpy(version_prefix, name, (size_t)n);
  version_prefix[n] = '\0';
  version_prefix_len = n;
}

}  // namespace

int zipcksum_parse(char *value, ZipCksumTest *test) {
  char *space = strchr(value, ' ');
  if (!space) return 0;
  while (*space == ' ') *space++ = '\0';
  uint32_t *fields[4] = {&test->cksum1, &test->size1, &test->cksum2, &test->size2};
  char *pos = space;
  for (uint32_t *field : fields) {
    char *end = parse_field_u32(pos, field);
    if (!end) return 0;
    pos = skip_spaces(end);
  }
  if (!*pos) return 0;
  test->jar = value;
  test->entry = pos;
  return 1;
}

int criteria_next_line(const char *text, size_t size, size_t *at, CriteriaLine *line) {
  if (*at >= size) return 0;
  const char *start = text + *at;
  const char *lf = static_cast<const char *>(memchr(start, '\n', size - *at));
  size_t length = lf ? (size_t)(lf - start) : size - *at;
  *at += length + 1;
  const Keyword *keyword = match_keyword(start, length);
  line->kind = keyword ? keyword->kind : CRITERIA_NO_TEST;
  line->value = keyword ? start + keyword->length : start;
  line->length = keyword ? length - keyword->length : length;
  return 1;
}

namespace {

/* criteria_match with the archive kept open in open between calls. */
int criteria_match_in(const char *folder, int index, OpenArchive *open) {
  miss_by(FOUND_NOTHING);
  if (!folder || index < 0 || index > PAYLOAD_COUNT - 1) return 0;
  const char *data = reinterpret_cast<const char *>(payload_data[index]);
  char buffer[CRITERIA_BUFFER_SIZE];
  size_t at = 0;
  CriteriaLine line;
  while (criteria_next_line(data, payload_size[index], &at, &line))
    if (!line_passes(folder, line, buffer, open)) return 0;
  return 1;
}

}  // namespace

int criteria_jar_match(int index, const char *jar, const void *data, size_t size) {
  if (index < 0 || index > PAYLOAD_COUNT - 1 || !data || size == 0) return 0;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *source = zip_source_buffer_create(data, size, 0, &error);
  zip_t *archive = source ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error)
                          : nullptr;
  if (source && !archive) zip_source_free(source);
  zip_error_fini(&error);
  const char *text = reinterpret_cast<const char *>(payload_data[index]);
  char buffer[CRITERIA_BUFFER_SIZE];
  size_t at = 0;
  CriteriaLine line;
  int match = 1;
  while (match && criteria_next_line(text, payload_size[index], &at, &line)) {
    if (line.kind != CRITERIA_ZIPFILE && line.kind != CRITERIA_ZIPCKSUM) continue;
    size_t n = line.length < sizeof buffer - 1 ? line.length : sizeof buffer - 1;
    memcpy(buffer, line.value, n);
    buffer[n] = '\0';
    ZipCksumTest test = {};
    if (line.kind == CRITERIA_ZIPCKSUM && !zipcksum_parse(buffer, &test)) continue;
    if (strcmp(buffer, jar) != 0) continue; /* another jar's test */
    if (!archive) match = 0;
    else if (line.kind == CRITERIA_ZIPCKSUM && !entry_matches(archive, buffer, &test)) match = 0;
  }
  if (archive) zip_discard(archive);
  return match;
}

int criteria_match(const char *folder, int index) {
  OpenArchive open = {};
  int match = criteria_match_in(folder, index, &open);
  close_archive(&open);
  return match;
}

namespace {

DetectFinding finding;
int finding_criteria = -1;
char finding_jar[LOCATION_VALUE_SIZE];

/* Keeps the furthest a release came: its files there, then its jar. */
void note_miss(int index) {
  if (finding_criteria >= 0 && miss <= finding) return;
  finding = miss;
  finding_criteria = index;
  copy_bounded(finding_jar, sizeof finding_jar, miss_jar);
}

}  // namespace

int detect_version(const char *folder) {
  finding = FOUND_NOTHING;
  finding_criteria = -1;
  finding_jar[0] = '\0';
  OpenArchive open = {};
  for (int i = 0; i < PAYLOAD_COUNT; i++) {
    int length = criteria_version_length(i);
    if (length < 0) continue;
    if (!criteria_match_in(folder, i, &open)) {
      note_miss(i);
      continue;
    }
    close_archive(&open);
    finding = FOUND_RELEASE;
    finding_criteria = i;
    finding_jar[0] = '\0';
    record_version(payload_name[i], length);
    return 1;
  }
  close_archive(&open);
  if (finding == FOUND_NOTHING) finding_criteria = -1;
  version_prefix[0] = '\0';
  version_prefix_len = 0;
  return 0;
}

DetectFinding detect_finding(int *criteria, const char **jar) {
  if (criteria) *criteria = finding_criteria;
  if (jar) *jar = finding_jar;
  return finding;
}
