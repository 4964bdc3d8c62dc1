/*
** Arduino folder recognition: decides which supported IDE release, if
** any, a folder holds, and answers for that release where each kind of
** file goes.
**
**   - detect_version tries the payload's directory_criteria.txt files in
**     payload order and records the first release that matches in
**     version_prefix / version_prefix_len (its only writer);
**   - criteria_match evaluates one criteria file against one folder;
**   - zipcksum_parse splits the value of a "zipcksum:" test;
**   - cksum_update / cksum_finish compute the checksum of POSIX cksum;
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

/* The text whose presence in a payload name marks a criteria file; the
** name before it is the release name. */
#define CRITERIA_MARKER "/WINDOWS/directory_criteria.txt"

/* Size of the one work buffer of criteria_match: the joined path (at most
** CRITERIA_BUFFER_SIZE - 2 characters and a terminator) and the pieces of
** a jar entry. */
enum { CRITERIA_BUFFER_SIZE = 772, LOCATION_VALUE_SIZE = 256 };

/* folder ends in '/' or is "" (relative paths then resolve against the
** working folder). 1 and version_prefix set when a release matches; 0 and
** version_prefix emptied otherwise. */
int detect_version(const char *folder);

/* 1 when every test of the criteria file at payload index passes for
** folder, else 0 (also for an index outside the table). */
int criteria_match(const char *folder, int index);

/* Length of the release name of a criteria entry (the name before the
** first CRITERIA_MARKER), or -1 when the entry is not a criteria file. */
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

/* Value of key in the detected release's locations.txt, in a static
** buffer of LOCATION_VALUE_SIZE bytes; null when no release is detected, the key is null or
** empty, the release has no locations.txt, or the key's first occurrence
** is not followed by optional whitespace and a double quote. */
const char *location_lookup(const char *key);

#endif
