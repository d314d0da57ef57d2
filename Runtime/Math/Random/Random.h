#pragma once
// The engine's xorshift generator: four 32-bit words of state, cheap reproducible seeding, and a
// 16-byte state that scripts save and restore. RandomGenerator4 steps four generators side by side.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// [0, 1], both ends included: the low 23 bits times the float just above 2^-23 (bits 0x34000001), so that
// all ones gives exactly 1.
inline float RandomBitsToFloat01(uint32_t bits)
{
    return static_cast<float>(bits & 0x7FFFFFu) * 1.1920930e-07f;
}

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

    float GetFloat() { return RandomBitsToFloat01(Next()); }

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

// Four generators laid out for vector code: slot k's state is (x[k], y[k], z[k], w[k]), each vector 16-byte
// aligned.
struct alignas(16) RandomGenerator4
{
    // Slot k is seeded with seed + 367 k.
    void InitState(int32_t seed);
    // Every slot seeded with the same seed.
    void InitStateAll(int32_t seed);

    // One step of every slot; out[k] is slot k's new w.
    void Next(uint32_t out[4])
    {
        for (int k = 0; k < 4; ++k)
        {
            uint32_t t = x[k] ^ (x[k] << 11);
            t ^= t >> 8;
            x[k] = y[k];
            y[k] = z[k];
            z[k] = w[k];
            w[k] = w[k] ^ (w[k] >> 19) ^ t;
            out[k] = w[k];
        }
    }
    void GetFloat(float out[4])
    {
        uint32_t bits[4];
        Next(bits);
        for (int k = 0; k < 4; ++k)
            out[k] = RandomBitsToFloat01(bits[k]);
    }

    uint32_t x[4], y[4], z[4], w[4];
};
