// Sample file of the Tolvexkit payload: libraries/FreqMeasure/examples/Serial_Output/Serial_Output.pde
// A release is built from the vendor's tree.
