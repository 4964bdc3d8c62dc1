// Sample file of the Tolvexkit payload: libraries/FreqCount/util/FreqCountTimers.h
// A release is built from the vendor's tree.
