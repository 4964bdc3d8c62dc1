// Sample file of the Tolvexkit payload: libraries/OneWire/examples/DS18B20_Simple/DS18B20_Simple.pde
// A release is built from the vendor's tree.
