#pragma once
// The 64-bit CityHash (version 1.1) of a byte range, and its seeded forms. Its values are part of the
// engine's cache keys, so the algorithm is kept exactly as published.

#include <cstddef>
#include <cstdint>

uint64_t CityHash64(const void* bytes, size_t length);
uint64_t CityHash64WithSeed(const void* bytes, size_t length, uint64_t seed);
uint64_t CityHash64WithSeeds(const void* bytes, size_t length, uint64_t seed0, uint64_t seed1);
