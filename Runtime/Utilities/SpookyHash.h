#pragma once
// SpookyHash V2, the 128-bit form, exactly as published (little-endian words): change detection of
// downloaded documents compares its values, so they must not drift from the reference results.

#include <cstddef>
#include <cstdint>

// Hashes the bytes; seed1 and seed2 are the two 64-bit seeds on entry and the two halves of the hash on
// return.
void SpookyHash128(const void* bytes, size_t length, uint64_t* seed1, uint64_t* seed2);
