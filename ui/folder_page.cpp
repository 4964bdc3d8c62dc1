/*
** The Arduino folder page: a folder browser under a menu of the current
** folder's ancestors, and below it a status of one or two lines. Every
** selection, double click or menu jump sets arduino_dir and runs version
** detection on it; folder_next is active exactly when a release is
** recognised in a non-empty folder (so nothing is ever installed relative
** to the program's working folder) whose path leaves room for every file
** the install writes. The status says what was found, or why Next stays
** inactive.
*/
#include <stdio.h>
#include <string.h>

#include <FL/Fl.H>
#include <FL/filename.H>
#include <FL/fl_draw.H>

#include "detect.h"
#include "install.h"
#include "platform.h"
#include "run.h"
#include "ui_int.h"

char browse_dir[PATH_SIZE];
char arduino_dir[PATH_SIZE];
Fl_Choice *path_menu;
Fl_File_Browser *folder_browser;
Fl_Box *folder_status;

enum { BODY_X = 32, BODY_W = 436, BROWSER_Y = 112, BROWSER_H = 150,
       STATUS_Y = 266, STATUS_H = 42, STATUS_FONT_SIZE = 12, STATUS_LINES = 2 };

/* The user's Documents folder in the page's form; the system's root folder
** when there is none or it leaves no room for the trailing '/'. */
const char *start_folder(void) {
  static char folder[PATH_SIZE];
  if (plat_documents_folder(folder, sizeof folder) != 0) return plat_root_folder();
  if (folder_path_from_system(folder, sizeof folder) != 0) return plat_root_folder();
  return folder;
}

/* True when the system hides the entry text of browse_dir by an attribute
** (the drive list has none). */
static bool hidden_by_system(const char *text) {
  char path[PATH_SIZE];
  if (!browse_dir[0] || strcmp(text, "../") == 0) return false;
  if (strlen(browse_dir) + strlen(text) >= sizeof path) return false;
  copy_bounded(path, sizeof path, browse_dir);
  append_bounded(path, sizeof path, text);
  return plat_hidden_entry(path) == 1;
}

/* Hides system and dot folders and what the system itself hides (on
** Windows: the hidden or system attribute), keeping "../" and
** ".arduino-*" ones whatever their attributes (Wine marks every dot
** folder hidden). */
void filter_hidden_entries(void) {
  int line = 1;
  while (line <= folder_browser->size()) {
    const char *text = folder_browser->text(line);
    bool kept = text && (strcmp(text, "../") == 0 || skip_prefix(text, ".arduino-"));
    bool hidden = text && !kept &&
                  (text[0] == '.' || text[0] == '$' || hidden_by_system(text));
    if (hidden)
      folder_browser->remove(line);
    else
      line++;
  }
}

/* The menu's label for path: '/', '\\' and '_' escaped with a backslash
** (the menu would read a submenu or a divider), '&' and '@' doubled (the
** label would read a shortcut or a symbol), so that it shows every
** character of the path. label holds 2 * PATH_SIZE bytes. */
static void menu_label(const char *path, char *label) {
  char *out = label;
  for (const char *p = path; *p; p++) {
    if (*p == '/' || *p == '\\' || *p == '_') *out++ = '\\';
    if (*p == '&' || *p == '@') *out++ = *p;
    *out++ = *p;
  }
  *out = '\0';
}

/* The folder the menu lists the ancestors of: item n is it cut back n
** times (the labels are escaped, so the path is never read back from
** them). */
static char menu_folder[PATH_SIZE];

void rebuild_path_menu(void) {
  char path[PATH_SIZE];
  char label[2 * PATH_SIZE];
  path_menu->clear();
  copy_bounded(menu_folder, sizeof menu_folder, browse_dir);
  copy_bounded(path, sizeof path, browse_dir);
  for (;;) {
    menu_label(path, label);
    if (!label[0]) strcpy(label, "[All Drives]");
    path_menu->add(label, 0, on_path_menu, nullptr, 0);
    if (!path[0]) break;
    trim_to_parent(path);
  }
  path_menu->value(0);
}

static void load_browser(void) {
  folder_browser->load(browse_dir, fl_casenumericsort);
  filter_hidden_entries();
}

/* ---- the status ---------------------------------------------------- */

static char status_text[FOLDER_STATUS_SIZE];

/* Copies text into out (size bytes) with every '@' doubled, so that the
** label shows it as it is instead of reading a symbol. */
static void label_escaped(char *out, size_t size, const char *text) {
  size_t n = 0;
  for (const char *p = text; *p && n + 2 < size; p++) {
    if (*p == '@') out[n++] = '@';
    out[n++] = *p;
  }
  out[n] = '\0';
}

/* The status with the facts' jar and release name shown as they are. */
static void compose_status(char *text, size_t size, const FolderFacts &facts, int overflow,
                           const char *release_line) {
  char jar[2 * LOCATION_VALUE_SIZE], line[2 * RELEASE_LINE_SIZE + 8];
  label_escaped(jar, sizeof jar, facts.jar);
  label_escaped(line, sizeof line, release_line);
  folder_status_text(text, size, arduino_dir, &facts, overflow, jar, line);
}

/* Lines the text takes in the status box, wrapped as the box draws it. */
int folder_status_lines(const char *text) {
  fl_font(folder_status->labelfont(), folder_status->labelsize());
  int w = folder_status->w() - 6, h = 0; /* an inside label keeps 3 pixels each side */
  fl_measure(text, w, h);
  return h / fl_height();
}

/* Shortens the release's own name, a character at a time with an
** ellipsis, until the status fits its lines. */
static void show_status(const FolderFacts &facts, int overflow) {
  char release_line[RELEASE_LINE_SIZE + 4];
  copy_bounded(release_line, sizeof release_line, facts.release_line);
  size_t keep = strlen(release_line);
  compose_status(status_text, sizeof status_text, facts, overflow, release_line);
  while (keep > 0 && folder_status_lines(status_text) > STATUS_LINES) {
    do keep--; while (keep > 0 && (release_line[keep] & 0xC0) == 0x80);
    strcpy(release_line + keep, "\xE2\x80\xA6"); /* U+2026, the ellipsis */
    compose_status(status_text, sizeof status_text, facts, overflow, release_line);
  }
  folder_status->label(status_text);
  folder_status->redraw();
}

/* The empty path is the drive list: detection resolves it against the
** working folder, which is never a place to install into. */
void update_folder_next(void) {
  FolderFacts facts;
  int overflow;
  if (examine_folder(arduino_dir, &facts, &overflow))
    folder_next->activate();
  else
    folder_next->deactivate();
  show_status(facts, overflow);
}

void on_browser_select(Fl_Widget *, void *) {
  const char *text = folder_browser->text(folder_browser->value());
  int clicks = Fl::event_clicks();
  if (!text) return;
  copy_bounded(arduino_dir, sizeof arduino_dir, browse_dir);
  bool parent = strcmp(text, "../") == 0;
  bool fits = parent || strlen(arduino_dir) + strlen(text) < sizeof arduino_dir;
  if (!fits)
    arduino_dir[0] = '\0'; /* never choose a shortened folder name */
  else if (parent)
    trim_to_parent(arduino_dir);
  else
    append_bounded(arduino_dir, sizeof arduino_dir, text);
  if (clicks > 0) Fl::event_clicks(-1);
  /* A folder too long to enter leaves the browser where it is. */
  if (clicks > 0 && fits) {
    copy_bounded(browse_dir, sizeof browse_dir, arduino_dir);
    load_browser();
    folder_browser->redraw();
    rebuild_path_menu();
  }
  update_folder_next();
}

void on_path_menu(Fl_Widget *, void *) {
  copy_bounded(browse_dir, sizeof browse_dir, menu_folder);
  for (int n = path_menu->value(); n > 0 && browse_dir[0]; n--) trim_to_parent(browse_dir);
  copy_bounded(arduino_dir, sizeof arduino_dir, browse_dir);
  load_browser();
  update_folder_next();
}

void build_folder_body(void) {
  copy_bounded(browse_dir, sizeof browse_dir, start_folder());
  copy_bounded(arduino_dir, sizeof arduino_dir, browse_dir);
  path_menu = new Fl_Choice(32, 75, 436, 30);
  rebuild_path_menu();
  folder_browser = new Fl_File_Browser(BODY_X, BROWSER_Y, BODY_W, BROWSER_H);
  folder_browser->type(FL_HOLD_BROWSER);
  folder_browser->filetype(Fl_File_Browser::DIRECTORIES);
  load_browser();
  folder_browser->callback(on_browser_select);
  folder_status = new Fl_Box(FL_NO_BOX, BODY_X, STATUS_Y, BODY_W, STATUS_H, status_text);
  folder_status->labelfont(FL_HELVETICA);
  folder_status->labelsize(STATUS_FONT_SIZE);
  folder_status->align(FL_ALIGN_TOP | FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
}
