/*
** The benchmarks' IDE-sized jars and fixture folders: a real IDE's
** lib/pde.jar holds about 560 entries in about 1.6 MB, where a fixture
** folder's jar holds the tested classes and a few others (20 KB). The
** stock fixture folders of every release are made at build time by
** make_fixture_ide (STOCK_FOLDERS/<release>/); a benchmark copies one and
** grows its jar.
*/
#ifndef TOLVEX_BENCH_IDE_JAR_H
#define TOLVEX_BENCH_IDE_JAR_H

#include <stddef.h>

#include <string>
#include <vector>

namespace bench {

enum { IDE_JAR_BYTES = 1600000, IDE_JAR_ENTRIES = 560 };

/* Adds class-like entries (deflated about as well as real classes) to the
** jar until it holds IDE_JAR_ENTRIES entries in about IDE_JAR_BYTES bytes;
** ends the program when the jar cannot be written. */
void grow_to_ide_size(const std::string &jar);

/* The releases of the payload, in payload order. */
std::vector<std::string> payload_releases(void);

/* A copy of the stock fixture folder of release at dest (a new folder),
** its jar grown to the size of an IDE's; dest + "/". */
std::string ide_sized_folder(const std::string &release, const std::string &dest);

/* Replaces the folder to (removed first) by a copy of from; ends the
** program when it cannot. Either may end with '/'. */
void copy_folder(const std::string &from, const std::string &to);

/* Entries and bytes of a jar, for the programs' report of their inputs. */
void describe_jar(const std::string &jar, long *entries, long *bytes);

}  // namespace bench

#endif
