// Sample file of the Tolvexkit payload: cores/tolvex/WCharacter.h
// A release is built from the vendor's tree.
