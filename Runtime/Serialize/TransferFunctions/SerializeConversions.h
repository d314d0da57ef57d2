#pragma once
// The converters of the tolerant reader, keyed by (stored type name, requested type name): the integer
// family among itself, float and double, int to float, and stored class IDs to runtime class records.

#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

// Enters or replaces one converter; the names must live as long as the table (literals).
void RegisterConversion(const char* storedType, const char* requestedType, ConversionFunction converter);
// Enters the basic table once per process run.
void RegisterBasicConversions();
// Empties the table at shutdown; the basic table is not entered again afterwards.
void ClearConversions();
// The converter for the exact pair, or null.
ConversionFunction FindConverter(const char* storedType, const char* requestedType);
