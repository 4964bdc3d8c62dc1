/*
** code_pages: prints the ANSI and OEM code pages the process was given,
** "<ansi> <oem>", for the Wine stage, which checks that each locale case
** runs with its locale's code pages (Wine takes them from the Unix
** locale the program starts in).
*/
#include <windows.h>
#include <stdio.h>

int main(void) {
  printf("%u %u\n", GetACP(), GetOEMCP());
  return 0;
}
