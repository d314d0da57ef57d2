#pragma once
// The engine's xorshift generator: four 32-bit words of state, cheap reproducible seeding, and a
// 16-byte state that scripts save and restore. RandomGenerator4 steps four generators side by side.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class RandomGenerator
{
public:
    // Every generator starts in the seed-0 state.
    RandomGenerator() { InitState(0); }
    explicit RandomGenerator(int32_t seed) { InitState(seed); }

    void InitState(int32_t seed)
    {
        x = static_cast<uint32_t>(seed);
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Next()
    {
        uint32_t t = x ^ (x << 11);
        t ^= t >> 8;
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t;
        return w;
    }

    // [0, 1], both ends included: the low 23 bits scaled so that all ones gives exactly 1.
    float GetFloat() { return static_cast<float>(Next() & 0x7FFFFFu) * 1.1920930e-07f; }

    // The closed interval between min and max, whichever is larger: f * min + (1 - f) * max.
    float Range(float min, float max)
    {
        const float f = GetFloat();
        return f * min + (1.0f - f) * max;
    }

    Vector3f InsideUnitSphere();
    Vector2f InsideUnitCircle();

    uint32_t x, y, z, w;
};

static_assert(sizeof(RandomGenerator) == 16, "the script state is exactly the four words");

// Fills the 16-byte state with entropy: "/dev/urandom" (or "/dev/random" without blocking), else a hash of
// the time, the engine version, a call counter, the process and the device. Safe on any thread.
void GenerateRandomSeed(RandomGenerator& state);
// The hash path alone, for when the entropy files cannot be read.
void GenerateRandomSeedFromSystemFacts(RandomGenerator& state);

// The process-wide generator behind the script class: seed 0, then seeded by GenerateRandomSeed before
// any script runs.
RandomGenerator& GetGlobalRandom();

// [min, max) when min < max, (max, min] when min > max, min without drawing when equal.
int32_t RandomRangeInt(RandomGenerator& random, int32_t min, int32_t max);

// Four generators laid out for vector code: slot k's state is (x[k], y[k], z[k], w[k]).
struct RandomGenerator4
{
    // Slot k is seeded with seed + 367 k.
    void InitState(int32_t seed);

    uint32_t x[4], y[4], z[4], w[4];
};
