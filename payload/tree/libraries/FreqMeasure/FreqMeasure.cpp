// Sample file of the Tolvexkit payload: libraries/FreqMeasure/FreqMeasure.cpp
// A release is built from the vendor's tree.
