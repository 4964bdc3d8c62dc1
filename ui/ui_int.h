/*
** The wizard's parts behind ui.h, for ui/ and the window tests: the
** table of the pages and their widgets, the navigation and page
** handlers and the timeouts that run the long work, page by page, and at
** the end the seams the tests put their stand-ins into. All widgets live until the process ends.
*/
#ifndef TOLVEX_UI_INT_H
#define TOLVEX_UI_INT_H

#include "frame.h"
#include "run.h"
#include "ui.h"

/* ---- main window and wizard ---------------------------------------- */

/* main_window, wizard, welcome_page and header_icon: frame.h. */
extern Fl_Group *driver_page, *folder_page, *library_page, *install_page, *finish_page;

/* Footer buttons the later pages drive. */
extern Fl_Button *driver_back, *driver_cancel, *driver_next;
extern Fl_Button *folder_next;
extern Fl_Button *install_back, *install_button, *install_cancel;

/* ---- the pages' table --------------------------------------------- */

/* The pages in wizard order; each row of wizard_pages says what the page
** shows and where its footer leads. The table alone decides the page
** count, the buttons Enter and Escape press, where Next and Back go, and
** the click path the scripts that drive the window follow
** (wizard_path_table prints it). */
enum PageId { PAGE_WELCOME, PAGE_DRIVER, PAGE_FOLDER, PAGE_LIBRARIES, PAGE_INSTALL,
              PAGE_FINISH, PAGE_REMOVE, PAGE_REMOVED, PAGE_COUNT, PAGE_NONE = -1 };

struct WizardPage {
  const char *name;              /* in the click path: "welcome", "driver", ... */
  const char *title, *subtitle;  /* null title: the welcome page, drawn whole by frame.cpp */
  void (*build_body)(void);      /* between the header and the footer, or null */
  Fl_Group **page;
  /* The footer: Back, Next's place (its label and handler; a null
  ** handler leaves it inactive) and Cancel's place (its label). */
  Fl_Button **back, **next, **cancel;
  const char *next_label;
  Fl_Callback *next_action;
  const char *cancel_label;
  bool back_active;
  int next_page, back_page;      /* where Next (on_next) and Back lead */
  void (*after_footer)(void);    /* made after the footer, or null */
};
extern const WizardPage wizard_pages[PAGE_COUNT];

/* The page shown, by its place in the table (PAGE_NONE when none is). */
int shown_page(void);
/* Shows page, arming what that page does on arrival. */
void go_to_page(int page);

/* Each page's default button (Next, or what stands in its place), which
** Enter presses, and its Cancel (Done on the finish page), which Escape
** presses; by page position in the wizard. */
extern Fl_Button *page_default_button[PAGE_COUNT], *page_cancel_button[PAGE_COUNT];

/* Puts Enter, Escape and Tab to the pages' use (keys.cpp); build_interface
** calls it. */
void install_wizard_keys(void);

void on_back(Fl_Widget *, void *);
void on_next(Fl_Widget *, void *);
void on_cancel(Fl_Widget *, void *);

/* The window's close (and Escape where the page's Cancel is inactive): the
** program ends with status 0, as on Cancel. While work_running is set it only sets close_requested, and the
** work ends the program at a point where nothing is half-written. */
extern int work_running, close_requested;
void on_close(Fl_Widget *, void *);

/* ---- driver page ----------------------------------------------------- */

#include <FL/Fl_Progress.H>

/* The row of the driver page's two extra buttons, above the footer. */
enum { DRIVER_BUTTON_Y = 260, DRIVER_BUTTON_H = 26, SKIP_DRIVER_X = 320, SKIP_DRIVER_W = 150,
       UPDATE_DRIVER_X = 30, UPDATE_DRIVER_W = 120 };

extern Fl_Box *driver_message;
extern Fl_Button *skip_driver_button, *update_driver_button;
/* Shown in the row of the two extra buttons while the long work runs. */
extern Fl_Progress *driver_progress;
/* A failure's text, in the message box's place: wraps anywhere, scrolls. */
class Fl_Text_Display;
extern Fl_Text_Display *driver_error_view;
/* driver_checked: the presence check has run; driver_ok: nothing is
** missing, or the installation succeeded; driver_built_in: this Windows's
** own driver serves the boards (driver_ok is then set too);
** driver_refused: something is missing and this Windows refuses the
** unsigned INF. None is ever cleared. */
extern int driver_checked, driver_ok, driver_built_in, driver_refused;

/* The serial ports' page: the message box there, its text size, and the
** text for what plat_serial_access found (static-sized buffer of
** SERIAL_TEXT_SIZE bytes). */
enum { SERIAL_BOX_X = 32, SERIAL_BOX_Y = 72, SERIAL_BOX_W = 436, SERIAL_BOX_H = 232,
       SERIAL_TEXT_SIZE_PT = 13, SERIAL_TEXT_SIZE = 1024 };
struct PlatSerialAccess;
void serial_ports_text(const PlatSerialAccess *access, char *out, size_t size);
/* The message box, made between the page header and the footer. */
void build_driver_body(void);
/* "Skip Driver Install" and "Update Driver", made after the footer. */
void build_driver_buttons(void);
/* The page's progress hook while its long work runs: the report on the
** bar, the window drawn, a close taken. */
void show_driver_progress(int stage, long done, long total);
void on_driver_check(void *);
void on_driver_install(Fl_Widget *, void *);
void on_skip_driver(Fl_Widget *, void *);
void on_update_driver(Fl_Widget *, void *);

/* ---- folder page ----------------------------------------------------- */

#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>

/* browse_dir is the folder listed; arduino_dir the folder chosen, the base
** of the whole installation. Both '/'-separated, ending in '/', or "" for
** the drive list. */
extern char browse_dir[PATH_SIZE];
extern char arduino_dir[PATH_SIZE];
extern Fl_Choice *path_menu;
extern Fl_File_Browser *folder_browser;
/* Under the browser: what detection found in arduino_dir, or why Next
** stays inactive, in one or two wrapped lines (a static buffer of
** FOLDER_STATUS_SIZE bytes). */
extern Fl_Box *folder_status;
enum { FOLDER_STATUS_SIZE = 512 };
/* How many lines text takes in folder_status. */
int folder_status_lines(const char *text);

/* The Documents folder, '/'-separated with a trailing '/' (static). */
const char *start_folder(void);
/* folder_path_from_system: run.h. */
void filter_hidden_entries(void);
void rebuild_path_menu(void);
/* Runs detection on arduino_dir, sets folder_next to match and says in
** folder_status what was found. */
void update_folder_next(void);
void on_browser_select(Fl_Widget *, void *);
void on_path_menu(Fl_Widget *, void *);
/* The menu and the browser, made between the header and the footer. */
void build_folder_body(void);

/* ---- library page ---------------------------------------------------- */

#include <FL/Fl_Check_Browser.H>
#include <FL/Fl_Round_Button.H>

extern Fl_Check_Browser *library_browser;
extern Fl_Round_Button *all_button, *none_button;
extern Fl_Box *library_name_box, *library_image_box, *library_gap_box, *library_text_box;

void fill_library_list(void);
/* 1-based position of the library called name, 0 when not listed. */
int library_index(const char *name);
bool library_selected(const char *name);
/* Shows item i (0-based) in the panel: name, picture, description. */
void show_library_info(int i);
void on_library_change(Fl_Widget *, void *);
void on_all(Fl_Widget *, void *);
void on_none(Fl_Widget *, void *);
void build_library_body(void);

/* ---- install page ---------------------------------------------------- */

#include <FL/Fl_Progress.H>

class Fl_Text_Display; /* its header brings in Xlib's macros */

extern Fl_Box *install_caption, *install_status;
extern Fl_Progress *install_progress;
/* A failure's text: read-only, wrapped and scrollable, shown in place of
** install_status. */
extern Fl_Text_Display *install_error_view;
/* The payload index install_step handles next. */
extern int install_index;
/* When entry 0 is due, on install_clock; entry k is due k / PAYLOAD_COUNT
** seconds later. */
extern double install_start;
void on_install(Fl_Widget *, void *);
void install_step(void *);
void install_done(void *);
void install_failed(void *);
/* The failure texts it shows (install_error_text, install_problems_text):
** run.h. */
void build_install_body(void);
/* A failure's text in the place of a page's message (hidden at first):
** read-only, wrapped anywhere, scrollable. */
Fl_Text_Display *make_failure_view(int x, int y, int w, int h);

/* ---- the Remove pages (remove_page.cpp) ------------------------------ */

/* "Remove" on the install page, left of Back, shown while the chosen
** folder holds the record of an install; it leads to the Remove page. */
enum { REMOVE_OFFER_X = 50 };
extern Fl_Group *remove_page, *removed_page;
extern Fl_Button *remove_offer, *remove_back, *remove_button, *remove_cancel;
/* What Remove does (then the run's message in remove_error_view), the
** bar, and the text of the page after it. */
extern Fl_Box *remove_text, *removed_view;
extern Fl_Progress *remove_progress;
extern Fl_Text_Display *remove_error_view;
/* The run: its recorded changes, and how many are done. */
extern int remove_steps, remove_done;
void build_remove_offer(void);
/* Shows or hides remove_offer for arduino_dir. */
void update_remove_offer(void);
/* The Remove page as on arrival: what Remove does, every button active. */
void reset_remove_page(void);
void on_remove(Fl_Widget *, void *);
void remove_tick(void *);
void build_remove_body(void);
void build_removed_body(void);

/* ---- test seams ------------------------------------------------------ */

/* The install page's pacing: a steady clock in seconds, and the one-shot
** timer (Fl::add_timeout). */
extern double (*install_clock)(void);
extern void (*install_add_timeout)(double seconds, Fl_Timeout_Handler handler);
/* Where each entry goes: install_entry, unless a test of the page puts a
** stand-in here. */
extern int (*install_dispatch)(const char *arduino_dir, int index);
/* What starts and ends a run (install_begin, install_end), a seam too. */
extern int (*install_run_begin)(const char *arduino_dir);
extern void (*install_run_end)(void);

#endif
