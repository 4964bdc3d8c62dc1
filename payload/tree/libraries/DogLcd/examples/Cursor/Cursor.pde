// Sample file of the Tolvexkit payload: libraries/DogLcd/examples/Cursor/Cursor.pde
// A release is built from the vendor's tree.
