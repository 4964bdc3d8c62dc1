// Sample file of the Tolvexkit payload: libraries/FreqMeasure/FreqMeasure.h
// A release is built from the vendor's tree.
