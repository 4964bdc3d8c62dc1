/*
** Helpers shared by the fuzz targets: a scratch folder of the process's
** own, removed at exit, whole-file reads and writes, and the failed check,
** which prints what it saw and aborts so that libFuzzer keeps the input
** as a finding.
*/
#ifndef TOLVEX_FUZZ_SUPPORT_H
#define TOLVEX_FUZZ_SUPPORT_H

#include <stddef.h>

#include <string>

/* A fresh folder below $TMPDIR (else /dev/shm, else /tmp), ending with
** '/', removed with everything in it when the process exits normally. */
std::string fuzz_scratch_folder(const char *target);

void fuzz_write_file(const std::string &path, const void *data, size_t n);
/* The file's bytes; false when it cannot be read. */
bool fuzz_read_file(const std::string &path, std::string *out);
bool fuzz_exists(const std::string &path);
void fuzz_make_dir(const std::string &path);

/* Prints "fuzz check failed: " and the message, then aborts. */
[[noreturn]] void fuzz_fail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
