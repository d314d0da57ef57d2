#pragma once
// The number and text conversions the JSON passes share.

#include "Modules/JSONSerialize/Public/JSONAllocator.h"

#include <cstdint>

namespace JSONText
{
// The fraction dropped; negative (and NaN) gives 0, above 4294967295 gives 4294967295.
uint64_t SaturateToUInt32(double value);
// Leading spaces and tabs skipped, an optional sign, digits up to the first other character (0 without
// any); wraps like the 64-bit integer it accumulates in. Callers cut the result to their width.
uint64_t DecimalToInteger(const char* text);
// An optional sign, digits, optionally a point and digits; no leading blanks, no exponent: "1e5" gives 1.
float TextToFloat(const char* text);
bool EqualsIgnoringCase(const char* text, const char* lowercase);
// Sixteen hexadecimal digits, two per byte in memory order (least significant byte first). Reading leaves
// the value alone when the node is not a string of at least sixteen characters; digits are not checked.
void ReadHex64(const JSONValue* node, void* value);
void WriteHex64(const void* value, char (&text)[17]);
} // namespace JSONText
