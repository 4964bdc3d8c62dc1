// Sample file of the Tolvexkit payload: cores/tolvex/WInterrupts.c
// A release is built from the vendor's tree.
