// Sample file of the Tolvexkit payload: libraries/FreqCount/FreqCount.h
// A release is built from the vendor's tree.
