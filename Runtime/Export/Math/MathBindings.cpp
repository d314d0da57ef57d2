/*
 * Does the arithmetic behind the script math calls, reading inputs through pointers and writing
 * structures through the result pointer, while plain numbers are returned. The matrix, quaternion
 * and Mathf calls keep no state of their own. The Random calls share the generator that
 * GetGlobalRandom returns, so how many draws a call makes, and in what order, is part of its
 * behaviour: changing either alters what scripts get from a given seed. The macros at the end
 * define the registration functions that enter these calls by name.
 */
#include "Runtime/Export/Math/MathBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kTwoPIFloat = 6.2831855f;

// -0.5 gives 0 and 1.5 gives 1. A NaN fails both comparisons and comes back unchanged.
float ClampUnit(float t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}
} // namespace

void Matrix4x4_CUSTOM_GetLossyScale_Injected(const Matrix4x4f* matrix, Vector3f* result)
{
    *result = matrix->GetLossyScale();
}

void Matrix4x4_CUSTOM_TRS_Injected(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale,
                                   Matrix4x4f* result)
{
    // Built in a local, so the result is written after the inputs have been read.
    Matrix4x4f trs;
    trs.SetTRS(*position, *rotation, *scale);
    result->CopyFrom(trs);
}

// This is the true inverse for unit quaternions; (0, 0, 0, 2) comes back as itself, not as (0, 0,
// 0, 0.5).
void Quaternion_CUSTOM_Inverse_Injected(const Quaternionf* rotation, Quaternionf* result)
{
    *result = Quaternionf(-rotation->x, -rotation->y, -rotation->z, rotation->w);
}

// With t = 1.5 the result is that of t = 1: there is no extrapolation past either end.
void Quaternion_CUSTOM_Slerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    *result = Slerp(*a, *b, ClampUnit(t));
}

void Quaternion_CUSTOM_Lerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    Quaternionf to = *b;
    // q and -q are the same rotation, and a negative dot product means b is the farther of the
    // two. For a = identity and b = (0, -0.7071, 0, -0.7071), d is -0.7071, so b is negated; t =
    // 0.5 then gives (0, 0.3536, 0, 0.8536), which normalises to (0, 0.3827, 0, 0.9239), a 45
    // degree turn about y.
    const float d = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    if (d < 0.0f)
        to = -to;
    t = ClampUnit(t);
    const Quaternionf r(a->x + (to.x - a->x) * t, a->y + (to.y - a->y) * t, a->z + (to.z - a->z) * t,
                        a->w + (to.w - a->w) * t);
    // The straight line between two unit quaternions cuts inside the unit sphere. With d made
    // non-negative above, its length stays at or above about 0.7071 for unit inputs.
    const float length = std::sqrt(((r.x * r.x + r.y * r.y) + r.z * r.z) + r.w * r.w);
    *result = Quaternionf(r.x / length, r.y / length, r.z / length, r.w / length);
}

// Uses the same order constant as Internal_ToEulerRad; the two must agree for angles read from a
// rotation to rebuild it.
void Quaternion_CUSTOM_Internal_FromEulerRad_Injected(const Vector3f* euler, Quaternionf* result)
{
    *result = EulerToQuaternion(*euler, kOrderZXY);
}

void Quaternion_CUSTOM_Internal_ToEulerRad_Injected(const Quaternionf* rotation, Vector3f* result)
{
    const Quaternionf& q = *rotation;
    const float length = std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
    // The limit keeps the divisions away from zero. (0, 0, 0, 2) has length 2 and becomes (0, 0,
    // 0, 1).
    const Quaternionf unit = length < 0.00001f ? Quaternionf::identity()
                                                : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    *result = QuaternionToEuler(unit, kOrderZXY);
}

void Quaternion_CUSTOM_AngleAxis_Injected(float angle, const Vector3f* axis, Quaternionf* result)
{
    const float length = std::sqrt((axis->x * axis->x + axis->y * axis->y) + axis->z * axis->z);
    // Written as a negated comparison so that a NaN length also takes the identity branch.
    if (!(length > 0.000001f))
    {
        *result = Quaternionf::identity();
        return;
    }
    // Degrees to turns, then to half the angle in radians: 90 gives 0.25 turns and half = 0.7854.
    // Dividing the sine by the length normalises the axis in the same step: for axis (0, 0, 2), k
    // is 0.3536, so z and w are both 0.7071.
    const float turns = angle / 360.0f;
    const float half = (turns + turns) * 3.1415927f * 0.5f;
    const float k = std::sin(half) / length;
    *result = Quaternionf(axis->x * k, axis->y * k, axis->z * k, std::cos(half));
}

void Quaternion_CUSTOM_LookRotation_Injected(const Vector3f* forward, const Vector3f* upwards, Quaternionf* result)
{
    Quaternionf q = Quaternionf::identity();
    // When no rotation can be built from the two vectors, a forward vector of usable length still
    // decides the result: +z is turned onto it and upwards has no further say.
    if (!LookRotationToQuaternion(*forward, *upwards, q))
    {
        const float length = Magnitude(*forward);
        if (length > 0.00001f)
            q = FromToRotationQuaternion(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
        else
        {
            // The file and line are fixed values, so moving this code does not change what the log
            // entry shows.
            LogEntry entry;
            entry.message = "Look rotation viewing vector is zero";
            entry.file = "./Runtime/Math/MathScripting";
            entry.line = 84;
            entry.mode = 4;
            PostLogEntry(entry);
        }
    }
    *result = q;
}

// Copies the highest set bit of value - 1 into the bits below it, then adds 1. The subtraction
// keeps exact powers: 8 becomes 7 and returns to 8, while 5 becomes 4, fills to 7 and gives 8.
// Unsigned arithmetic makes the wrap defined: 0 becomes all ones and returns to 0. Values above
// 1073741824 give the bit pattern of -2147483648.
int32_t Mathf_CUSTOM_NextPowerOfTwo(int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return static_cast<int32_t>(v + 1u);
}

float Mathf_CUSTOM_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float Mathf_CUSTOM_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    return PerlinNoise::NoiseNormalized(x, y);
}

void Random_CUSTOM_InitState(int32_t seed)
{
    GetGlobalRandom().InitState(seed);
}

void Random_CUSTOM_get_state_Injected(RandomGenerator* result)
{
    // A raw byte copy, so the script structure must match the generator in size and layout.
    // Reading the state does not advance it.
    std::memcpy(static_cast<void*>(result), &GetGlobalRandom(), sizeof(RandomGenerator));
}

void Random_CUSTOM_set_state_Injected(const RandomGenerator* state)
{
    std::memcpy(static_cast<void*>(&GetGlobalRandom()), state, sizeof(RandomGenerator));
}

float Random_CUSTOM_Range(float min, float max)
{
    return GetGlobalRandom().Range(min, max);
}

// Includes min and excludes max. Equal bounds return that bound without a draw, and a max below
// min counts downwards: (3, 0) gives 3, 2 or 1.
int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max)
{
    return RandomRangeInt(GetGlobalRandom(), min, max);
}

float Random_CUSTOM_get_value()
{
    return GetGlobalRandom().GetFloat();
}

void Random_CUSTOM_get_insideUnitSphere_Injected(Vector3f* result)
{
    RandomGenerator& random = GetGlobalRandom();
    // Separate statements fix the draw order as height, angle, radius; as arguments of one call
    // their order would be unspecified. A uniform height with a uniform angle spreads directions
    // evenly over the sphere: u1 = 0.25 gives z = 0.5.
    const float u1 = random.GetFloat();
    const float z = 1.0f - u1 - u1;
    const float angle = (1.0f - random.GetFloat()) * kTwoPIFloat;
    // Volume grows with the cube of the radius, so the cube root keeps points from crowding at the
    // centre: a draw of 0.125 gives radius 0.5.
    const float radius = std::pow(random.GetFloat(), 0.33333334f);
    // The ring is the sphere's cross-section at height z; z = 0.5 gives about 0.866.
    const float ring = std::sqrt(1.0f - z * z);
    *result = Vector3f(ring * std::cos(angle) * radius, ring * std::sin(angle) * radius, z * radius);
}

void Random_CUSTOM_GetRandomUnitCircle(Vector2f* result)
{
    RandomGenerator& random = GetGlobalRandom();
    const float angle = (1.0f - random.GetFloat()) * kTwoPIFloat;
    // Area grows with the square of the radius, hence the square root: a draw of 0.75 gives radius
    // 0.5, and a draw of 0 lands on the rim.
    const float radius = std::sqrt(1.0f - random.GetFloat());
    *result = Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
}

// Each entry pairs with a Register_ function declared in the header, so a new call needs both.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mathf, GammaToLinearSpace)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mathf, LinearToGammaSpace)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mathf, NextPowerOfTwo)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mathf, PerlinNoise)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Matrix4x4, GetLossyScale_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Matrix4x4, TRS_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Quaternion, AngleAxis_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Quaternion, Internal_FromEulerRad_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Quaternion, Internal_ToEulerRad_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Quaternion, Inverse_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Quaternion, Lerp_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Quaternion, LookRotation_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Quaternion, Slerp_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Random, get_insideUnitSphere_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Random, get_state_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Random, get_value)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Random, GetRandomUnitCircle)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Random, InitState)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Random, Range)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Random, RandomRangeInt)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Random, set_state_Injected)
