// Sample file of the Tolvexkit payload: libraries/DogLcd/DogLcd.cpp
// A release is built from the vendor's tree.
