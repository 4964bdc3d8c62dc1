// Sample file of the Tolvexkit payload: cores/tolvex/WProgram.h
// A release is built from the vendor's tree.
