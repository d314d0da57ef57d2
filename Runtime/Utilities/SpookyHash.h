#pragma once
// SpookyHash V2, the 128-bit form, exactly as published (little-endian words): change detection of
// downloaded documents compares its values, so they must not drift from the reference results.

#include "Runtime/Utilities/Hash128.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Hashes the bytes; seed1 and seed2 are the two 64-bit seeds on entry and the two halves of the hash on
// return.
void SpookyHash128(const void* bytes, size_t length, uint64_t* seed1, uint64_t* seed2);

// Chains the bytes into a running hash: its two halves are the seeds, and the result replaces them. A chain starts
// from (0, 0) unless its owner says otherwise.
void SpookyHash128(const void* bytes, size_t length, Hash128& running);

// The value's bytes into the running hash, as they lie in memory.
template <class T> void SpookyHash128Value(const T& value, Hash128& running)
{
    static_assert(std::is_trivially_copyable<T>::value, "a value is hashed as its bytes");
    SpookyHash128(&value, sizeof(T), running);
}
