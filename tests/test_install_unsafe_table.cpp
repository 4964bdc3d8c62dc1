/*
** A payload table written by hand, holding what the generator refuses to
** emit: names with ".." components, a release ("6.6") whose locations
** lead outside the Arduino folder, and library names of 255 and 256
** characters (a folder name of 256 characters cannot exist on disk, so no
** tree could carry it). The installer must refuse such a table on its own.
**
** Releases: "1.0-rc2" with the usual locations and "6.6" with escaping
** ones; each is recognised by the file release-<version>.txt.
*/
#include <stdint.h>

#include <string>

#include "payload_names.h"

extern const int PAYLOAD_COUNT;
extern const char *const payload_name[];
extern const uint32_t payload_size[];
extern const unsigned char *const payload_data[];

namespace {

const std::string kLong255 = std::string(255, 'L');
const std::string kLong256 = std::string(256, 'M');
const std::string kName255 = "libraries/" + kLong255 + "/a.h";
const std::string kName256 = "libraries/" + kLong256 + "/a.h";

const char kLocations[] =
    "TOOL_SUBDIR\t\t\"hardware/tools/avr/bin/\"\n"
    "LIBRARY_SUBDIR\t\t\"libraries/\"\n"
    "CORES_SUBDIR\t\t\"hardware/tolvex/cores/\"\n"
    "KEYWORDS_SUBDIR\t\t\"lib/\"\n"
    "EXAMPLES_SUBDIR\t\t\"examples/\"\n"
    "BOARDS_SUBDIR\t\t\"hardware/tolvex/\"\n"
    "ARDUINO_JAR_FILE\t\"lib/pde.jar\"\n";

/* Every value leaves the folder in its own way. */
const char kEscapingLocations[] =
    "TOOL_SUBDIR\t\t\"../tools/\"\n"
    "LIBRARY_SUBDIR\t\t\"/tmp/\"\n"
    "CORES_SUBDIR\t\t\"../\"\n"
    "KEYWORDS_SUBDIR\t\t\"C:/lib/\"\n"
    "EXAMPLES_SUBDIR\t\t\"ex\\amples/\"\n"
    "BOARDS_SUBDIR\t\t\"hardware/../../\"\n"
    "ARDUINO_JAR_FILE\t\"../pde.jar\"\n";

const char kMarker[] = OBSOLETE_MARKER "\n";
const char kText[] = "unsafe fixture entry\n";
const char kCriteriaRc2[] = "file:release-1.0-rc2.txt\n";
const char kCriteria66[] = "file:release-6.6.txt\n";

const unsigned char *bytes(const char *s) { return reinterpret_cast<const unsigned char *>(s); }

}  // namespace

/* The two long names are built before main, like every other global; the
** tests read the table only after that. */
const char *const payload_name[] = {
    "tolvex.exe",
    "1.0-rc2/WINDOWS/directory_criteria.txt",
    "1.0-rc2/WINDOWS/locations.txt",
    "1.0-rc2/libraries/../../escape.txt",
    "6.6/keywords.txt",
    "6.6/WINDOWS/processing/app/Base.class",
    "6.6/WINDOWS/directory_criteria.txt",
    "6.6/WINDOWS/locations.txt",
    "6.6/libraries/L/l.h",
    "6.6/examples/E/E.pde",
    "examples/../../escape.txt",
    "cores/tolvex/new.c",
    "cores/tolvex/old.c",
    "cores/../victim.txt",
    "cores/../../victim.txt",
    "libraries/Evil/../../../escape.txt",
    kName255.c_str(),
    kName256.c_str(),
    "6.6/boards.txt",
    "1.0-rc2/boards.txt",
};

const unsigned char *const payload_data[] = {
    bytes(kText),   bytes(kCriteriaRc2), bytes(kLocations), bytes(kText),
    bytes(kText),   bytes(kText),        bytes(kCriteria66), bytes(kEscapingLocations),
    bytes(kText),   bytes(kText),        bytes(kText),       bytes(kText),
    bytes(kMarker), bytes(kMarker),      bytes(kMarker),     bytes(kText),
    bytes(kText),   bytes(kText),        bytes(kText),       bytes(kText),
};

#define SIZE(s) (uint32_t)(sizeof s - 1)
const uint32_t payload_size[] = {
    SIZE(kText),   SIZE(kCriteriaRc2), SIZE(kLocations), SIZE(kText),
    SIZE(kText),   SIZE(kText),        SIZE(kCriteria66), SIZE(kEscapingLocations),
    SIZE(kText),   SIZE(kText),        SIZE(kText),       SIZE(kText),
    SIZE(kMarker), SIZE(kMarker),      SIZE(kMarker),     SIZE(kText),
    SIZE(kText),   SIZE(kText),        SIZE(kText),       SIZE(kText),
};

const int PAYLOAD_COUNT = (int)(sizeof payload_size / sizeof *payload_size);
static_assert(sizeof payload_name / sizeof *payload_name == sizeof payload_size / sizeof *payload_size,
              "one name per entry");
static_assert(sizeof payload_data / sizeof *payload_data == sizeof payload_size / sizeof *payload_size,
              "one data pointer per entry");
