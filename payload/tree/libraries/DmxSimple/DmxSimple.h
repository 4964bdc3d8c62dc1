// Sample file of the Tolvexkit payload: libraries/DmxSimple/DmxSimple.h
// A release is built from the vendor's tree.
