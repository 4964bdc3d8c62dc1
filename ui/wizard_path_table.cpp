/*
** Prints the wizard's click path as shell assignments, for ui/wizard_path.sh
** and the scripts that source it: the centres of the footer buttons and of
** "Skip Driver Install" and of the install page's "Remove" (window
** coordinates), and the pages Next leads through from the welcome page
** and from the Remove page, all from the pages' table and the
** frame's layout, so the scripts follow the program as built.
*/
#include <stdio.h>

#include "ui_int.h"

static void centre(const char *name, int x, int y, int w, int h) {
  printf("%s=\"%d %d\"\n", name, x + w / 2, y + h / 2);
}

/* The pages Next leads through from first. */
static void path(const char *name, int first) {
  printf("%s=\"", name);
  int steps = 0;
  for (int p = first; p != PAGE_NONE && steps < PAGE_COUNT; p = wizard_pages[p].next_page)
    printf(steps++ ? " %s" : "%s", wizard_pages[p].name);
  printf("\"\n");
}

int main(void) {
  centre("WIZARD_BACK", BACK_X, BUTTON_Y, BUTTON_W, BUTTON_H);
  centre("WIZARD_NEXT", NEXT_X, BUTTON_Y, BUTTON_W, BUTTON_H);
  centre("WIZARD_CANCEL", CANCEL_X, BUTTON_Y, BUTTON_W, BUTTON_H);
  centre("WIZARD_SKIP_DRIVER", SKIP_DRIVER_X, DRIVER_BUTTON_Y, SKIP_DRIVER_W, DRIVER_BUTTON_H);
  centre("WIZARD_REMOVE_OFFER", REMOVE_OFFER_X, BUTTON_Y, BUTTON_W, BUTTON_H);
  path("WIZARD_PAGES", PAGE_WELCOME);
  path("WIZARD_REMOVE_PAGES", PAGE_REMOVE);
  return 0;
}
