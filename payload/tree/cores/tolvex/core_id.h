// Sample file of the Tolvexkit payload: cores/tolvex/core_id.h
// A release is built from the vendor's tree.
