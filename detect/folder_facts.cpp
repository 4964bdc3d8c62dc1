/*
** What kind of folder the folder page has highlighted, for the status it
** shows: a supported release, a supported release's files around a jar
** that cannot be read, an Arduino folder of another release (with the
** release's own name from its revisions.txt), or none of these.
**
** The answer starts from what detect_version found, so the criteria are
** never run a second time. A folder that no release's files match still
** counts as an Arduino folder when it holds every file of
** arduino_folder_marks, which every Arduino IDE release carries whatever
** its layout otherwise. Only those marks and the first bytes of
** revisions.txt are looked at; nothing is listed, and a mark that is not
** a regular file counts as absent.
*/
#include <stdio.h>
#include <string.h>

#include "core.h"
#include "detect.h"
#include "platform.h"

namespace {

/* The files every Arduino IDE release holds, below its folder. */
const char *const arduino_folder_marks[] = {"revisions.txt", "lib/pde.jar"};

/* How much of revisions.txt is read for its first line. */
enum { REVISIONS_HEAD_SIZE = 512 };

/* Reads up to size bytes of folder + name into buf; -1 when it is not a
** regular file, cannot be read, or the path does not fit. */
long read_below(const char *folder, const char *name, char *buf, size_t size) {
  char path[CRITERIA_BUFFER_SIZE];
  int n = snprintf(path, sizeof path, "%s%s", folder, name);
  if (n < 0 || (size_t)n >= sizeof path) return -1;
  return plat_read_start(path, buf, size);
}

bool holds_every_mark(const char *folder) {
  char byte;
  for (const char *mark : arduino_folder_marks)
    if (read_below(folder, mark, &byte, 1) < 0) return false;
  return true;
}

bool is_utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

/* The first line of the text, without a byte order mark, the line end and
** the blanks around it; it ends at the first control character and is cut
** at size - 1 bytes, never inside a UTF-8 sequence. */
void first_text_line(const char *text, size_t length, char *line, size_t size) {
  size_t start = 0;
  if (length >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) start = 3;
  while (start < length && (text[start] == ' ' || text[start] == '\t')) start++;
  size_t end = start;
  while (end < length && (unsigned char)text[end] >= 0x20 && text[end] != 0x7F) end++;
  if (end - start > size - 1) {
    end = start + size - 1;
    while (end > start && is_utf8_continuation((unsigned char)text[end])) end--;
  }
  while (end > start && text[end - 1] == ' ') end--;
  memcpy(line, text + start, end - start);
  line[end - start] = '\0';
}

void classify_folder(const char *folder, FolderFacts *facts) {
  const char *jar = "";
  DetectFinding found = detect_finding(nullptr, &jar);
  facts->kind = FOLDER_PLAIN;
  facts->jar[0] = '\0';
  facts->release_line[0] = '\0';
  if (!folder || !folder[0]) return; /* the drive list: detection saw the working folder */
  if (found == FOUND_RELEASE) {
    facts->kind = FOLDER_RELEASE;
  } else if (found == FOUND_UNREADABLE_JAR) {
    facts->kind = FOLDER_DAMAGED_JAR;
    copy_bounded(facts->jar, sizeof facts->jar, jar);
  } else if (found == FOUND_OTHER_CLASSES || holds_every_mark(folder)) {
    facts->kind = FOLDER_OTHER_RELEASE;
    char head[REVISIONS_HEAD_SIZE];
    long n = read_below(folder, "revisions.txt", head, sizeof head);
    if (n > 0) first_text_line(head, (size_t)n, facts->release_line, sizeof facts->release_line);
  }
}
