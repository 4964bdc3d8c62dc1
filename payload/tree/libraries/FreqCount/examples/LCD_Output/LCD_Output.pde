// Sample file of the Tolvexkit payload: libraries/FreqCount/examples/LCD_Output/LCD_Output.pde
// A release is built from the vendor's tree.
