#include "Runtime/Math/Random/Random.h"

namespace
{
constexpr float kTwoPIFloat = 6.2831855f;
}

Vector3f RandomGenerator::InsideUnitSphere()
{
    const float z = 1.0f - 2.0f * GetFloat();
    const float angle = Range(0.0f, kTwoPIFloat);
    const float radius = std::pow(GetFloat(), 0.33333334f);
    const float ring = std::sqrt(1.0f - z * z);
    return Vector3f(ring * std::cos(angle), ring * std::sin(angle), z) * radius;
}

Vector2f RandomGenerator::InsideUnitCircle()
{
    const float angle = Range(0.0f, kTwoPIFloat);
    const float radius = std::sqrt(Range(0.0f, 1.0f));
    return Vector2f(std::cos(angle), std::sin(angle)) * radius;
}

int32_t RandomRangeInt(RandomGenerator& random, int32_t min, int32_t max)
{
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

void RandomGenerator4::InitState(int32_t seed)
{
    for (int k = 0; k < 4; ++k)
    {
        RandomGenerator slot(static_cast<int32_t>(static_cast<uint32_t>(seed) + 367u * k));
        x[k] = slot.x;
        y[k] = slot.y;
        z[k] = slot.z;
        w[k] = slot.w;
    }
}
