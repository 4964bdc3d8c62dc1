/*
** The kinds of work the command line does, each chosen by its key
** option, and the entry points cli.h gives the program.
*/
#include <stdio.h>

#include "cli_int.h"

const Flow flow_table[] = {
    {OPT_HELP, 0, 0, run_help},
    {OPT_REMOVE, OPTION_BIT(OPT_UNATTENDED) | OPTION_BIT(OPT_DIR), OPTION_BIT(OPT_LOG),
     run_unattended_remove},
    {OPT_UNATTENDED, OPTION_BIT(OPT_DIR),
     OPTION_BIT(OPT_LIBRARIES) | OPTION_BIT(OPT_DRIVER) | OPTION_BIT(OPT_LOG),
     run_unattended_install},
};
const int FLOW_COUNT = (int)(sizeof flow_table / sizeof flow_table[0]);

int run_help(const ParsedOptions *) {
  fputs(usage_text(), stdout);
  return 0;
}

int command_line_run(int argc, char **argv) {
  ParsedOptions options;
  char error[USAGE_ERROR_SIZE];
  if (parse_options(argc, argv, &options, error, sizeof error) != 0) {
    fprintf(stderr, "%s\n%s", error, usage_text());
    return 2;
  }
  return chosen_flow(&options)->run(&options);
}
