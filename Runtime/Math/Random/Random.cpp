/*
 * Seeds the xorshift generators and shapes their raw draws into points and integer ranges. Seeding
 * reads the system's entropy device and falls back to hashing process facts; the shared generator
 * goes through this once, during static initialisation. Draws advance the generator's state
 * without a lock, and their number and order decide what a given seed produces.
 */
#include "Runtime/Math/Random/Random.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>
#include <xxhash.h>

#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
constexpr float kTwoPIFloat = 6.2831855f;

// Constant-initialised, so the fallback can already use it while the global generator is being
// seeded.
std::atomic<int32_t> s_SeedCounter{0};

uint64_t FoldedHash(const void* data, size_t size)
{
    const XXH128_hash_t hash = XXH3_128bits(data, size);
    return hash.low64 ^ hash.high64;
}

// Seeded while statics are initialised, before any script can draw.
RandomGenerator& MakeGlobalRandom()
{
    static RandomGenerator generator;
    GenerateRandomSeed(generator);
    return generator;
}
RandomGenerator& s_GlobalRandom = MakeGlobalRandom();
} // namespace

void GenerateRandomSeedFromSystemFacts(RandomGenerator& state)
{
    timeval now;
    gettimeofday(&now, nullptr);
    const char* const version = SerializedFile::GetEngineVersionString();
    // The engine core knows no device identifier: the empty text stands in for it.
    const char* const device = "";
    // Six 64-bit words leave no padding, so no indeterminate bytes are hashed. The counter
    // separates calls that see the same time: the first adds 1, the second 2.
    const uint64_t record[6] = {
        static_cast<uint64_t>(now.tv_sec) * 10000000ull + static_cast<uint64_t>(now.tv_usec) * 10ull +
            621355968000000000ull,
        ReadTimerTicks(),
        FoldedHash(version, std::strlen(version)),
        static_cast<uint64_t>(static_cast<int64_t>(s_SeedCounter.fetch_add(1) + 1)),
        static_cast<uint64_t>(static_cast<int64_t>(getpid())),
        FoldedHash(device, std::strlen(device)),
    };
    const XXH128_hash_t hash = XXH3_128bits(record, sizeof(record));
    static_assert(sizeof(RandomGenerator) == 2 * sizeof(uint64_t), "two hash words fill the state");
    // Each copy spans two adjacent words, x with y and then z with w, so it relies on their
    // declaration order.
    std::memcpy(&state.x, &hash.low64, sizeof(hash.low64));
    std::memcpy(&state.z, &hash.high64, sizeof(hash.high64));
}

void GenerateRandomSeed(RandomGenerator& state)
{
    int file = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        file = open("/dev/random", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file >= 0)
    {
        // Reading into a local buffer keeps a short read from leaving the state half filled; that
        // case goes to the hash.
        uint32_t words[4];
        const ssize_t read = ::read(file, words, sizeof(words));
        close(file);
        if (read == static_cast<ssize_t>(sizeof(words)))
        {
            state.x = words[0];
            state.y = words[1];
            state.z = words[2];
            state.w = words[3];
            return;
        }
    }
    GenerateRandomSeedFromSystemFacts(state);
}

RandomGenerator& GetGlobalRandom()
{
    return s_GlobalRandom;
}

Vector3f RandomGenerator::InsideUnitSphere()
{
    const float z = 1.0f - 2.0f * GetFloat();
    const float angle = Range(0.0f, kTwoPIFloat);
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: a draw of
    // 0.125 gives radius 0.5.
    const float radius = std::pow(GetFloat(), 0.33333334f);
    const float ring = std::sqrt(1.0f - z * z);
    return Vector3f(ring * std::cos(angle), ring * std::sin(angle), z) * radius;
}

Vector2f RandomGenerator::InsideUnitCircle()
{
    const float angle = Range(0.0f, kTwoPIFloat);
    // Area grows with the square, hence the root: 0.25 gives 0.5. Range(0, 1) returns 1 - f, so
    // GetFloat in its place would change the points of a seed.
    const float radius = std::sqrt(Range(0.0f, 1.0f));
    return Vector2f(std::cos(angle), std::sin(angle)) * radius;
}

int32_t RandomRangeInt(RandomGenerator& random, int32_t min, int32_t max)
{
    // Unsigned arithmetic holds spans wider than int32_t, and unequal bounds keep the divisor
    // nonzero. For -3, 4 and r = 10 the result is -3 + 10 % 7 = 0; for 5, 2 and r = 10 it is 5 -
    // 10 % 3 = 4.
    if (min < max)
    {
        const uint32_t r = random.Next();
        return static_cast<int32_t>(static_cast<uint32_t>(min) + r % (static_cast<uint32_t>(max) - uint32_t(min)));
    }
    if (min > max)
    {
        const uint32_t r = random.Next();
        return static_cast<int32_t>(static_cast<uint32_t>(min) - r % (static_cast<uint32_t>(min) - uint32_t(max)));
    }
    return min;
}

void RandomGenerator4::InitStateAll(int32_t seed)
{
    const RandomGenerator slot(seed);
    for (int k = 0; k < 4; ++k)
    {
        x[k] = slot.x;
        y[k] = slot.y;
        z[k] = slot.z;
        w[k] = slot.w;
    }
}

void RandomGenerator4::InitState(int32_t seed)
{
    for (int k = 0; k < 4; ++k)
    {
        // The unsigned sum wraps instead of overflowing. Seed 100 gives slots 100, 467, 834 and
        // 1201, each matching a RandomGenerator with that seed.
        RandomGenerator slot(static_cast<int32_t>(static_cast<uint32_t>(seed) + 367u * k));
        x[k] = slot.x;
        y[k] = slot.y;
        z[k] = slot.z;
        w[k] = slot.w;
    }
}
