// Sample file of the Tolvexkit payload: libraries/OneWire/examples/DS2408_Switch/DS2408_Switch.pde
// A release is built from the vendor's tree.
