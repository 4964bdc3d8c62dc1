/*
** The Arduino folder page: a folder browser under a menu of the current
** folder's ancestors. Every selection, double click or menu jump sets
** arduino_dir and runs version detection on it; folder_next is active
** exactly when a release is recognised in a non-empty folder, so nothing
** is ever installed relative to the program's working folder.
*/
#include <string.h>

#include <FL/Fl.H>
#include <FL/filename.H>

#include "detect.h"
#include "platform.h"
#include "ui.h"

char browse_dir[PATH_SIZE];
char arduino_dir[PATH_SIZE];
Fl_Choice *path_menu;
Fl_File_Browser *folder_browser;

/* Turns a folder path as the system reports it into the page's form:
** '/' separators and a trailing '/'. -1, leaving path as it was, when it
** is empty or leaves no room in size bytes for the '/'. */
int folder_path_from_system(char *path, size_t size) {
  size_t n = strlen(path);
  if (n == 0) return -1;
  bool has_separator = path[n - 1] == '/' || path[n - 1] == '\\';
  if (!has_separator && n + 1 >= size) return -1;
  for (char *p = path; *p; p++)
    if (*p == '\\') *p = '/';
  if (!has_separator) {
    path[n] = '/';
    path[n + 1] = '\0';
  }
  return 0;
}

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

/* Escapes what the menu would read as a submenu, shortcut or divider. */
static void menu_label(const char *path, char *label) {
  char *out = label;
  for (const char *p = path; *p; p++) {
    if (*p == '&' || *p == '/' || *p == '\\' || *p == '_') *out++ = '\\';
    *out++ = *p;
  }
  *out = '\0';
}

void rebuild_path_menu(void) {
  char path[PATH_SIZE];
  char label[2 * PATH_SIZE];
  path_menu->clear();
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

/* The empty path is the drive list: detection resolves it against the
** working folder, which is never a place to install into. */
void update_folder_next(void) {
  int found = detect_version(arduino_dir);
  if (found && arduino_dir[0])
    folder_next->activate();
  else
    folder_next->deactivate();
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
  const char *text = path_menu->text();
  copy_bounded(browse_dir, sizeof browse_dir, text ? text : "");
  if (strcmp(browse_dir, "[All Drives]") == 0) browse_dir[0] = '\0';
  copy_bounded(arduino_dir, sizeof arduino_dir, browse_dir);
  load_browser();
  update_folder_next();
}

void build_folder_body(void) {
  copy_bounded(browse_dir, sizeof browse_dir, start_folder());
  copy_bounded(arduino_dir, sizeof arduino_dir, browse_dir);
  path_menu = new Fl_Choice(32, 75, 436, 30);
  rebuild_path_menu();
  folder_browser = new Fl_File_Browser(32, 112, 436, 186);
  folder_browser->type(FL_HOLD_BROWSER);
  folder_browser->filetype(Fl_File_Browser::DIRECTORIES);
  load_browser();
  folder_browser->callback(on_browser_select);
}
