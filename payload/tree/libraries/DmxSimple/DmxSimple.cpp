// Sample file of the Tolvexkit payload: libraries/DmxSimple/DmxSimple.cpp
// A release is built from the vendor's tree.
