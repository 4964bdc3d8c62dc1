// Sample file of the Tolvexkit payload: libraries/FreqCount/FreqCount.cpp
// A release is built from the vendor's tree.
