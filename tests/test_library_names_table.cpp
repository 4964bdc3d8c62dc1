/*
** A payload table written by hand for the library page's name limits. A
** folder name cannot exceed 255 bytes on the build machine, so the
** generator cannot be given a 256-character library; this table holds
** one beside one of 255 characters, an empty library name and a file
** directly in libraries/ that looks like a library without a folder.
*/
#include <stdint.h>

extern const int PAYLOAD_COUNT;
extern const char *const payload_name[];
extern const uint32_t payload_size[];
extern const unsigned char *const payload_data[];

#define N1 "n"
#define N2 N1 N1
#define N4 N2 N2
#define N8 N4 N4
#define N16 N8 N8
#define N32 N16 N16
#define N64 N32 N32
#define N128 N64 N64
#define N255 N128 N64 N32 N16 N8 N4 N2 N1
#define N256 N128 N128

const int PAYLOAD_COUNT = 6;

const char *const payload_name[] = {
    "libraries/" N256 "/keywords.txt",
    "libraries/" N255 "/keywords.txt",
    "libraries//keywords.txt",
    "libraries/Folderless",
    "libraries/" N256 "/examples/Demo/Demo.pde",
    "libraries/Short/Short.h",
};

static const char kKeywords[] = "Name KEYWORD1\n";

const uint32_t payload_size[] = {sizeof kKeywords - 1, sizeof kKeywords - 1,
                                 sizeof kKeywords - 1, 3, 3, 3};

const unsigned char *const payload_data[] = {
    (const unsigned char *)kKeywords, (const unsigned char *)kKeywords,
    (const unsigned char *)kKeywords, (const unsigned char *)"abc",
    (const unsigned char *)"abc",     (const unsigned char *)"abc",
};
