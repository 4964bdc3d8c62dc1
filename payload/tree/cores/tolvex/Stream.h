// Sample file of the Tolvexkit payload: cores/tolvex/Stream.h
// A release is built from the vendor's tree.
