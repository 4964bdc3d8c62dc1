// Sample file of the Tolvexkit payload: libraries/DogLcd/DogLcd.h
// A release is built from the vendor's tree.
