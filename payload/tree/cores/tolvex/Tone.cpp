// Sample file of the Tolvexkit payload: cores/tolvex/Tone.cpp
// A release is built from the vendor's tree.
