/*
** What the Remove page, the page after it and the command line's Remove
** say (run.h).
*/
#include <stdio.h>

#include "install.h"
#include "run.h"

// Holds the Remove page's introduction and writes the closing message, which takes one of two
// forms depending on whether remove_kept names a file.
const char remove_intro_text[] =
    "Remove takes every file Tolvexkit installed out of this Arduino folder and gives back "
    "the files it replaced, lib/pde.jar and boards.txt among them, as they were before the "
    "first installation. A file you changed since is kept.\n\n"
    "The USB serial driver stays installed.";

void removed_text(char *text, size_t size) {
  // An empty remove_kept means no changed file was left behind, so only then may the message say
  // the folder is as it was.
  if (!remove_kept[0])
    snprintf(text, size,
             "Tolvexkit was removed: the Arduino folder is as it was before the first "
             "installation.\n\nThe USB serial driver stays installed.");
  else
    snprintf(text, size,
             "Tolvexkit was removed. Kept, because they changed since the installation: %s"
             "\n\nThe USB serial driver stays installed.", remove_kept);
}
