// Sample file of the Tolvexkit payload: 0022/libraries/EEPROM/examples/eeprom_write/eeprom_write.pde
// A release is built from the vendor's tree.
