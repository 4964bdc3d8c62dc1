/*
** Arduino folder recognition: decides which supported IDE release, if
** any, a folder holds, and answers for that release where each kind of
** file goes.
**
**   - detect_version tries the payload's directory_criteria.txt files in
**     payload order and records the first release that matches in
**     version_prefix / version_prefix_len (its only writer);
**   - criteria_match evaluates one criteria file against one folder, read
**     line by line with criteria_next_line;
**   - zipcksum_parse splits the value of a "zipcksum:" test;
**   - cksum_update / cksum_finish compute the checksum of POSIX cksum;
**   - detect_finding says how far the last detection came;
**   - classify_folder (folder_facts.cpp) tells from that what kind of
**     folder it was, for the folder page;
**   - location_lookup reads a key of the detected release's locations.txt.
**
** Tests never write last_error_text: a failing test only means "not this
** release". Nothing here allocates; location_lookup hands out its static
** buffer, valid until the next call.
*/
#ifndef TOLVEX_DETECT_H
#define TOLVEX_DETECT_H

#include <stddef.h>
#include <stdint.h>

/* RELEASE_CRITERIA, the text whose presence in a payload name marks a
** criteria file (the name before it is the release name), and the other
** names of the payload's naming scheme. */
#include "payload_names.h"

/* Size of the one work buffer of criteria_match: the joined path (at most
** CRITERIA_BUFFER_SIZE - 2 characters and a terminator) and the pieces of
** a jar entry. */
enum { CRITERIA_BUFFER_SIZE = 772, LOCATION_VALUE_SIZE = 256 };

/* folder ends in '/' or is "" (relative paths then resolve against the
** working folder). 1 and version_prefix set when a release matches; 0 and
** version_prefix emptied otherwise. */
int detect_version(const char *folder);

/* How far the folder detect_version tested last came, furthest first:
** a release matched (version_prefix names it); the files and folders of a
** release are there but a jar it tests does not open as a consistent
** archive, or a tested class in it cannot be read; they are there and the
** jar reads, but a tested class is missing or neither stock nor patched
** (another release's); no release's files are all there. */
enum DetectFinding { FOUND_NOTHING, FOUND_OTHER_CLASSES, FOUND_UNREADABLE_JAR, FOUND_RELEASE };

/* The finding of the last detect_version call, with the payload index of
** the criteria file it concerns (-1 for FOUND_NOTHING) and, for the two jar
** findings, the jar the failing test named (relative to the folder; "" else,
** valid until the next call). Either pointer may be null. */
DetectFinding detect_finding(int *criteria, const char **jar);

/* 1 when every test of the criteria file at payload index passes for
** folder, else 0 (also for an index outside the table). */
int criteria_match(const char *folder, int index);

/* 1 when every jar test ("zipfile:", "zipcksum:") of the criteria file at
** payload index that names jar (relative to the folder) passes for the
** archive of size bytes at data, else 0: the installer checks the jar it
** read through its own opening of the folder. The detection findings are
** left as they were. */
int criteria_jar_match(int index, const char *jar, const void *data, size_t size);

/* The test of a criteria line, chosen by the keyword at its start
** ("dir:", "file:", "zipfile:", "zipcksum:"); a line without one is no
** test, and passes. */
enum CriteriaKind { CRITERIA_NO_TEST, CRITERIA_DIR, CRITERIA_FILE, CRITERIA_ZIPFILE,
                    CRITERIA_ZIPCKSUM };

/* One line of a criteria text: its test and the value after the keyword,
** length bytes, not terminated (the line's LF not included). */
struct CriteriaLine {
  CriteriaKind kind;
  const char *value;
  size_t length;
};

/* The criteria format, read in one place: reads the line of text (size
** bytes, no terminator needed) that starts at *at into *line and moves
** *at past its LF. 0, with nothing read, when *at is at the end. */
int criteria_next_line(const char *text, size_t size, size_t *at, CriteriaLine *line);

/* The release names of the payload joined by ", " (static, at most
** VERSIONS_SIZE - 1 characters), in payload order (versions.cpp). */
enum { VERSIONS_SIZE = 256 };
const char *supported_versions_text(void);

/* Length of the release name of a criteria entry (the name before the
** first RELEASE_CRITERIA), or -1 when the entry is not a criteria file. */
int criteria_version_length(int index);

/* The fields of a "zipcksum:" value: jar, two (checksum, size) pairs and
** the entry name, which runs to the end of the value. */
struct ZipCksumTest {
  const char *jar;
  uint32_t cksum1, size1, cksum2, size2;
  const char *entry;
};

/* Splits a terminated "zipcksum:" value in place: the spaces after the jar
** become terminators, so value then holds the jar alone. 1 when all six
** fields are present and each number field is an unsigned 32-bit decimal
** and nothing else ("12x" is no number). */
int zipcksum_parse(char *value, ZipCksumTest *test);

/* The POSIX cksum CRC: start at 0, feed bytes, then finish with the total
** length. Bytes are read as unsigned. */
uint32_t cksum_update(uint32_t crc, const void *bytes, size_t count);
uint32_t cksum_finish(uint32_t crc, uint64_t length);

/* ---- the kind of a highlighted folder ------------------------------ */

/* What the folder page tells of a folder (folder_facts.cpp). */
enum FolderKind {
  FOLDER_PLAIN,         /* not an Arduino folder, or the drive list */
  FOLDER_OTHER_RELEASE, /* an Arduino folder of a release not supported */
  FOLDER_DAMAGED_JAR,   /* a supported release's files; its jar cannot be read */
  FOLDER_RELEASE        /* a supported release, named by version_prefix */
};

enum { RELEASE_LINE_SIZE = 81 };

struct FolderFacts {
  FolderKind kind;
  /* FOLDER_DAMAGED_JAR: the jar, relative to the folder. */
  char jar[LOCATION_VALUE_SIZE];
  /* FOLDER_OTHER_RELEASE: the first line of its revisions.txt, the
  ** release's own name; "" when there is none. */
  char release_line[RELEASE_LINE_SIZE];
};

/* Classifies folder, which detect_version has just tested, from what it
** found. A folder no release's files match is an Arduino folder of another
** release when it holds revisions.txt and lib/pde.jar, which every Arduino
** IDE release carries. Reads nothing but those two files (revisions.txt's
** first bytes), and only when detection found no release. */
void classify_folder(const char *folder, FolderFacts *facts);

/* The first line of length bytes of text into line (size bytes): no byte
** order mark, no blanks around it; it ends at a line end or any other
** control character and is cut at size - 1 bytes, never inside a UTF-8
** sequence. */
void first_text_line(const char *text, size_t length, char *line, size_t size);

/* Value of key in the detected release's locations.txt, in a static
** buffer of LOCATION_VALUE_SIZE bytes; null when no release is detected, the key is null or
** empty, the release has no locations.txt, or the key's first occurrence
** is not followed by optional whitespace and a double quote. */
const char *location_lookup(const char *key);

#endif
