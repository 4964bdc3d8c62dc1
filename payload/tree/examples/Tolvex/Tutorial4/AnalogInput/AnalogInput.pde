// Sample file of the Tolvexkit payload: examples/Tolvex/Tutorial4/AnalogInput/AnalogInput.pde
// A release is built from the vendor's tree.
