// Sample file of the Tolvexkit payload: libraries/OneWire/examples/DS250x_PROM/DS250x_PROM.pde
// A release is built from the vendor's tree.
