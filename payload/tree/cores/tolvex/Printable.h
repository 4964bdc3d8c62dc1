// Sample file of the Tolvexkit payload: cores/tolvex/Printable.h
// A release is built from the vendor's tree.
