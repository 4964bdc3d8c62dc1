// Sample file of the Tolvexkit payload: cores/tolvex/elapsedMillis.h
// A release is built from the vendor's tree.
