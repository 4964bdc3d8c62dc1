// Sample file of the Tolvexkit payload: 1.0-rc2/examples/4.Communication/ASCIITable/ASCIITable.pde
// A release is built from the vendor's tree.
