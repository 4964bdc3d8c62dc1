// Sample file of the Tolvexkit payload: libraries/FreqMeasure/util/FreqMeasureCapture.h
// A release is built from the vendor's tree.
