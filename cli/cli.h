/*
** The program's command line: with options of the installer's own
** ("--name", and "/name" on Windows) it does the work they ask for and
** ends, without a window; without any it leaves the program to start the
** wizard (the toolkit's own switches, such as -display, go there).
**
**   tolvexkit --unattended --dir=PATH [--libraries=all|none|NAME[,NAME...]]
**             [--driver=install|skip] [--log=FILE]
**   tolvexkit --remove --unattended --dir=PATH [--log=FILE]
**   tolvexkit --help
**
** Exit status: 0 when the work is done, 1 when it failed (the cause on
** stderr and in the log), 2 for a usage error (the usage on stderr,
** nothing written). The options and their usage lines are one table
** (cli_int.h), so a new option joins there.
*/
#ifndef TOLVEX_CLI_H
#define TOLVEX_CLI_H

/* True when argv holds an option of the installer's own; the wizard
** starts otherwise. */
bool command_line_given(int argc, char **argv);

/* Does what the options ask for; the exit status. */
int command_line_run(int argc, char **argv);

#endif
