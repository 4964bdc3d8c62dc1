// Sample file of the Tolvexkit payload: libraries/OneWire/examples/DS18x20_Temperature/DS18x20_Temperature.pde
// A release is built from the vendor's tree.
