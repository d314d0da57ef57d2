// The expression interpreter: one pass over the records in list order, one switch over the operations.

#include "Modules/VFX/Public/VFXEvaluationContext.h"
#include "Modules/VFX/Public/VFXExpressionContainer.h"
#include "Modules/VFX/Public/VFXExpressionNoiseFunctions.h"
#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXTextureGenerator.h"
#include "Modules/VFX/Public/VFXValueContainer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace
{
namespace vfxeval
{
const char* const kEvaluationSource = "./Modules/VFX/Public/VFXExpressionEvaluation.cpp";
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr int32_t kLinearColorSpace = 1;
// Octave counts are read from data; more octaves than this add nothing a float can hold.
constexpr int32_t kMaxNoiseOctaves = 64;

// NaN fails both comparisons and gives 0, whereas Saturate hands a NaN through unchanged.
float Sign(float a)
{
    return a > 0.0f ? 1.0f : a < 0.0f ? -1.0f : 0.0f;
}
float Saturate(float a)
{
    const float low = a < 0.0f ? 0.0f : a;
    return 1.0f < low ? 1.0f : low;
}
// Flooring keeps the result from going negative: -0.25 gives -0.25 - (-1) = 0.75.
float Fraction(float a)
{
    return a - std::floor(a);
}
// Negating as unsigned avoids signed overflow, which is undefined in C++. INT32_MIN has no
// positive counterpart and comes back as itself.
int32_t IntAbs(int32_t a)
{
    return a < 0 ? int32_t(0u - uint32_t(a)) : a;
}
int32_t IntSign(int32_t a)
{
    return a > 0 ? 1 : a < 0 ? -1 : 0;
}
// The detour through uint32_t makes overflow wrap around modulo 2^32: 65536 * 65536 gives 0.
// IntAdd and IntSubtract do the same, so INT32_MAX + 1 becomes INT32_MIN.
int32_t IntMultiply(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}
// Covers the two integer divisions C++ leaves undefined: by 0, and INT32_MIN by -1, whose quotient
// 2147483648 does not fit. Others truncate toward 0, so -7 / 2 gives -3.
int32_t IntDivide(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    if (a == INT32_MIN && b == -1)
        return INT32_MIN;
    return a / b;
}
int32_t IntAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
int32_t IntSubtract(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}
uint32_t UintDivide(uint32_t a, uint32_t b)
{
    return b == 0 ? 0u : a / b;
}

// With a NaN on either side the comparison is false and a is returned, so the argument order
// decides whether a NaN survives; Maximum behaves alike.
template <class T> T Minimum(T a, T b)
{
    return b < a ? b : a;
}
template <class T> T Maximum(T a, T b)
{
    return a < b ? b : a;
}

// Truncation toward 0 into the range; NaN gives 0.
uint32_t FloatToUint(float a)
{
    // Written as a negation so that NaN, for which a > 0 is false, leaves here too and never
    // reaches the cast.
    if (!(a > 0.0f))
        return 0u;
    if (a >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return uint32_t(a);
}
// The limits are tested before the cast because converting a float outside the int range is
// undefined. -2.9 gives -2 and 3e9 gives INT32_MAX.
int32_t FloatToInt(float a)
{
    if (a != a)
        return 0;
    if (a >= 2147483648.0f)
        return INT32_MAX;
    if (a <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(a);
}

// Words of the value run: the container's words, addressed as floats, ints or raw words.
struct Words
{
    // Not owned: it points into the value container and holds only as long as the container's
    // words are not reallocated.
    uint32_t* w;

    float F(int32_t i) const { return BitsAsFloat(w[i]); }
    void SetF(int32_t i, float f) const { w[i] = FloatAsBits(f); }
    int32_t I(int32_t i) const { return int32_t(w[i]); }
    // Bools live in the lowest byte; the other three keep what they held.
    void SetLowByte(int32_t i, uint32_t byte) const { w[i] = (w[i] & 0xFFFFFF00u) | (byte & 0xFFu); }
    void SetBool(int32_t i, bool b) const { SetLowByte(i, b ? 1u : 0u); }
    bool Bool(int32_t i) const { return (w[i] & 0xFFu) != 0; }
    Vector2f V2(int32_t i) const { return Vector2f(F(i), F(i + 1)); }
    Vector3f V3(int32_t i) const { return Vector3f(F(i), F(i + 1), F(i + 2)); }
    void SetV2(int32_t i, const Vector2f& v) const
    {
        SetF(i, v.x);
        SetF(i + 1, v.y);
    }
    void SetV3(int32_t i, const Vector3f& v) const
    {
        SetF(i, v.x);
        SetF(i + 1, v.y);
        SetF(i + 2, v.z);
    }
    void SetV4(int32_t i, const Vector4f& v) const
    {
        SetF(i, v.x);
        SetF(i + 1, v.y);
        SetF(i + 2, v.z);
        SetF(i + 3, v.w);
    }
    // Returns a copy, so an operation can read its matrix and then write the result over the same
    // words.
    Matrix4x4f M(int32_t i) const
    {
        Matrix4x4f m;
        std::memcpy(m.GetPtr(), w + i, sizeof(float) * 16);
        return m;
    }
    void SetM(int32_t i, const Matrix4x4f& m) const { std::memcpy(w + i, m.GetPtr(), sizeof(float) * 16); }
};

// The largest component is the value, its distance d to the smallest divided by the value is the
// saturation, and the hue is a position within a part of the colour circle plus that part's
// offset. (0.2, 0.4, 0.6) has v = 0.6 and d = 0.4, so s = 0.667 and h = (-0.2 / 0.4 + 4) / 6 =
// 0.583.
Vector3f RGBToHSV(const Vector3f& c)
{
    const float r = c.x, g = c.y, b = c.z;
    float v, rest, numerator, offset;
    if (b > g && b > r)
    {
        v = b;
        rest = Minimum(r, g);
        numerator = r - g;
        offset = 4.0f;
    }
    else if (g > r)
    {
        v = g;
        rest = Minimum(r, b);
        numerator = b - r;
        offset = 2.0f;
    }
    else
    {
        v = r;
        rest = Minimum(g, b);
        numerator = g - b;
        offset = 0.0f;
    }
    if (v == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const float d = v - rest;
    float s, h;
    // Grey: all components are equal, so the numerator is 0 as well and the hue comes out as 0.
    if (d == 0.0f)
    {
        s = 0.0f;
        h = numerator + offset;
    }
    else
    {
        s = d / v;
        h = numerator / d + offset;
    }
    h /= 6.0f;
    // Reds leaning toward blue come out negative and wrap to the top of the circle: (1, 0, 0.5)
    // gives -0.083, then 0.917.
    if (h < 0.0f)
        h += 1.0f;
    return Vector3f(h, s, v);
}

// The hue covers the circle from 0 to 1 and is not wrapped here. (0.5, 0.5, 0.8) gives h = 180 and
// c = x = m = 0.4, thus (0.4, 0.8, 0.8). A hue of 1 lands in the last branch with x = 0 and gives
// the same red as 0.
Vector3f HSVToRGB(const Vector3f& hsv)
{
    const float h = hsv.x * 360.0f;
    const float c = hsv.y * hsv.z;
    const float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    const float m = hsv.z - c;
    Vector3f rgb;
    if (h < 60.0f)
        rgb = Vector3f(c, x, 0.0f);
    else if (h < 120.0f)
        rgb = Vector3f(x, c, 0.0f);
    else if (h < 180.0f)
        rgb = Vector3f(0.0f, c, x);
    else if (h < 240.0f)
        rgb = Vector3f(0.0f, x, c);
    else if (h < 300.0f)
        rgb = Vector3f(x, 0.0f, c);
    else
        rgb = Vector3f(c, 0.0f, x);
    return Vector3f(rgb.x + m, rgb.y + m, rgb.z + m);
}

// A hash without state: the same x gives the same number on every call, and 0 gives 0 because each
// step maps it to itself.
float FixedRandom(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x45D9F3Bu;
    x ^= x >> 16;
    x *= 0x45D9F3Bu;
    x ^= x >> 16;
    // The top 23 bits become the mantissa of a float in [1, 2), and subtracting 1 moves it to [0,
    // 1).
    return BitsAsFloat(0x3F800000u | (x >> 9)) - 1.0f;
}

Vector4f GradientColor(const Gradient& gradient, float t)
{
    ColorRGBAf color = VFXTextureGenerator::EvaluateGradient(gradient, t);
    // The gradient's colours are taken as gamma-encoded and converted when the project works in
    // linear space; alpha stays as it is.
    if (GetActiveColorSpace() == kLinearColorSpace)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    return Vector4f(color.r, color.g, color.b, color.a);
}

// Pixels between the rounded edges of a viewport side; the far edge truncated as unsigned.
float PixelSpan(float origin, float size)
{
    // The subtraction is unsigned and wraps, which still gives the right span for a side that
    // starts below 0: origin -10 and size 100 give 90 - (2^32 - 10), that is 100.
    return float(FloatToUint(origin + size + 0.5f) - uint32_t(FloatToInt(std::floor(origin + 0.5f))));
}

struct NoiseOperands
{
    float frequency;
    int32_t octaves;
    float roughness;
    float lacunarity;
};

// The octave count is stored as a float and truncated: 3.7 gives 3, and 1000 is held to 64. The
// lacunarity is the third word of b but goes last into the struct.
NoiseOperands ReadNoise(const Words& words, int32_t b, int32_t c)
{
    const int32_t octaves = FloatToInt(words.F(b + 1));
    return {words.F(b), octaves < kMaxNoiseOctaves ? octaves : kMaxNoiseOctaves, words.F(c), words.F(b + 2)};
}

// Three families of five, value, Perlin and cellular noise, each in the order 1D, 2D, 3D, 2D curl,
// 3D curl. The caller passes only 80 to 94, so the default is 94. The width of each setter has to
// match the type FindResultType gives, since the record was checked for that many words.
void EvaluateNoise(int32_t op, const Words& words, int32_t out, int32_t a, int32_t b, int32_t c)
{
    using namespace VFXExpressionNoiseFunctions;
    const NoiseOperands n = ReadNoise(words, b, c);
#define VFX_NOISE_ARGS n.frequency, n.octaves, n.roughness, n.lacunarity
    switch (op)
    {
    case 80:
        return words.SetV2(out, ValueNoise1D(words.F(a), VFX_NOISE_ARGS));
    case 81:
        return words.SetV3(out, ValueNoise2D(words.V2(a), VFX_NOISE_ARGS));
    case 82:
        return words.SetV4(out, ValueNoise3D(words.V3(a), VFX_NOISE_ARGS));
    case 83:
        return words.SetV2(out, ValueCurlNoise2D(words.V2(a), VFX_NOISE_ARGS));
    case 84:
        return words.SetV3(out, ValueCurlNoise3D(words.V3(a), VFX_NOISE_ARGS));
    case 85:
        return words.SetV2(out, PerlinNoise1D(words.F(a), VFX_NOISE_ARGS));
    case 86:
        return words.SetV3(out, PerlinNoise2D(words.V2(a), VFX_NOISE_ARGS));
    case 87:
        return words.SetV4(out, PerlinNoise3D(words.V3(a), VFX_NOISE_ARGS));
    case 88:
        return words.SetV2(out, PerlinCurlNoise2D(words.V2(a), VFX_NOISE_ARGS));
    case 89:
        return words.SetV3(out, PerlinCurlNoise3D(words.V3(a), VFX_NOISE_ARGS));
    case 90:
        return words.SetV2(out, CellularNoise1D(words.F(a), VFX_NOISE_ARGS));
    case 91:
        return words.SetV3(out, CellularNoise2D(words.V2(a), VFX_NOISE_ARGS));
    case 92:
        return words.SetV4(out, CellularNoise3D(words.V3(a), VFX_NOISE_ARGS));
    case 93:
        return words.SetV2(out, CellularCurlNoise2D(words.V2(a), VFX_NOISE_ARGS));
    default:
        return words.SetV3(out, CellularCurlNoise3D(words.V3(a), VFX_NOISE_ARGS));
    }
#undef VFX_NOISE_ARGS
}
} // namespace vfxeval
} // namespace

using namespace vfxeval;

// Indexed by operation minus 11, so an entry's position is part of the data format: operation 17
// is slot 6, the absolute value. The lambdas also pick the float overloads of the library
// functions.
const VFXFloatUnaryFunction kVFXFloatUnaryOperations[kVFXUnaryOperationCount] = {
    [](float a) { return std::sin(a); },
    [](float a) { return std::cos(a); },
    [](float a) { return std::tan(a); },
    [](float a) { return std::asin(a); },
    [](float a) { return std::acos(a); },
    [](float a) { return std::atan(a); },
    [](float a) { return a < 0.0f ? -a : a; },
    &Sign,
    &Saturate,
    [](float a) { return std::ceil(a); },
    // The current rounding mode: halves to even.
    [](float a) { return std::nearbyint(a); },
    &Fraction,
    [](float a) { return std::floor(a); },
    [](float a) { return std::log2(a); },
};
// Operation 28 is slot 3, the subtraction. Division follows the floating-point rules, with
// infinity or NaN for a divisor of 0, where the integer tables give 0. In the arc tangent a is the
// y and b the x argument.
const VFXFloatBinaryFunction kVFXFloatBinaryOperations[kVFXBinaryOperationCount] = {
    [](float a, float b) { return a * b; },
    [](float a, float b) { return a / b; },
    [](float a, float b) { return a + b; },
    [](float a, float b) { return a - b; },
    &Minimum<float>,
    &Maximum<float>,
    [](float a, float b) { return std::pow(a, b); },
    [](float a, float b) { return std::atan2(a, b); },
};
// The filled slots 6 and 7 are operations 17 and 18; Evaluate tests for null before it calls.
const VFXIntUnaryFunction kVFXIntUnaryOperations[kVFXUnaryOperationCount] = {
    nullptr,  nullptr, nullptr, nullptr, nullptr, nullptr, &IntAbs,
    &IntSign, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
const VFXIntBinaryFunction kVFXIntBinaryOperations[kVFXBinaryOperationCount] = {
    &IntMultiply, &IntDivide, &IntAdd, &IntSubtract, &Minimum<int32_t>, &Maximum<int32_t>, nullptr, nullptr,
};
// Unsigned arithmetic wraps by definition, so plain operators are enough: 0 - 1 gives 4294967295.
const VFXUintBinaryFunction kVFXUintBinaryOperations[kVFXBinaryOperationCount] = {
    [](uint32_t a, uint32_t b) { return a * b; },
    &UintDivide,
    [](uint32_t a, uint32_t b) { return a + b; },
    [](uint32_t a, uint32_t b) { return a - b; },
    &Minimum<uint32_t>,
    &Maximum<uint32_t>,
    nullptr,
    nullptr,
};

// Each record reads words that are already in the container and writes its own run at out, which
// makes the list order the evaluation order. Operations in numbered ranges are handled ahead of
// the switch and end in continue; the rest go through it. Offsets are not tested on the way,
// because Refresh has marked the records that do not fit.
void VFXExpressionContainer::Evaluate(VFXValueContainer& values, const VFXEvaluationContext& context,
                                      const VFXCameraInfo& cameraInfo, Texture2D* bakedTexture)
{
    if (m_Skipped.size() != m_Expressions.size())
        Refresh();
    // Every record was checked against m_RequiredValueCount, so this one comparison covers the
    // runs of the whole pass. When it fails, nothing is evaluated and the words keep their values.
    if (values.GetWords().size() < m_RequiredValueCount)
    {
        DebugStringToFilePrintf(kEvaluationSource, __LINE__, kLogModeError,
                                "The values hold %d words where the expressions need %d",
                                int32_t(values.GetWords().size()), int32_t(m_RequiredValueCount));
        return;
    }
    VFXTextureGenerator generator(m_CurveCount, m_GradientCount);
    // The pointer is taken once for the pass, so nothing in the loop may resize the container's
    // words.
    const Words words = {values.GetWords().data()};
    Camera* camera = cameraInfo.mainCamera;

    for (size_t index = 0; index < m_Expressions.size(); ++index)
    {
        // The words of a skipped record keep what they held, and its readers take that.
        if (m_Skipped[index] != 0)
            continue;
        const Expression& e = m_Expressions[index];
        const int32_t op = e.op;
        const int32_t out = e.valueIndex;
        // Operand runs; only the fields the operation reads are valid indices.
        const auto run = [&](int field) { return m_Expressions[e.data[field]].valueIndex; };

        if (op >= kVFXFirstUnaryOperation && op < kVFXFirstBinaryOperation)
        {
            const int32_t a = run(0), count = int32_t(VFXValueContainer::FindValueTypeSize(e.data[3]));
            const int32_t slot = op - kVFXFirstUnaryOperation;
            if (e.data[3] == kVFXValueInt32)
            {
                if (VFXIntUnaryFunction f = kVFXIntUnaryOperations[slot])
                    words.w[out] = uint32_t(f(words.I(a)));
            }
            else if (e.data[3] != kVFXValueUint32)
            {
                // Types other than int and uint are worked on as floats, one call per word: a
                // float3 takes three. Unary operations on uint write nothing.
                const VFXFloatUnaryFunction f = kVFXFloatUnaryOperations[slot];
                for (int32_t k = 0; k < count; ++k)
                    words.SetF(out + k, f(words.F(a + k)));
            }
            continue;
        }
        if (op >= kVFXFirstBinaryOperation && op < kVFXFirstBinaryOperation + kVFXBinaryOperationCount)
        {
            const int32_t a = run(0), b = run(1), count = int32_t(VFXValueContainer::FindValueTypeSize(e.data[3]));
            const int32_t slot = op - kVFXFirstBinaryOperation;
            if (e.data[3] == kVFXValueInt32)
            {
                if (VFXIntBinaryFunction f = kVFXIntBinaryOperations[slot])
                    words.w[out] = uint32_t(f(words.I(a), words.I(b)));
            }
            else if (e.data[3] == kVFXValueUint32)
            {
                if (VFXUintBinaryFunction f = kVFXUintBinaryOperations[slot])
                    words.w[out] = f(words.w[a], words.w[b]);
            }
            else
            {
                const VFXFloatBinaryFunction f = kVFXFloatBinaryOperations[slot];
                for (int32_t k = 0; k < count; ++k)
                    words.SetF(out + k, f(words.F(a + k), words.F(b + k)));
            }
            continue;
        }
        if (op >= 52 && op <= 57)
        {
            // Operation 57 has one operand; its data[1] was not checked as an index and must not
            // go through run.
            const int32_t a = run(0), b = op == 57 ? 0 : run(1);
            const int32_t count = int32_t(VFXValueContainer::FindValueTypeSize(e.data[3]));
            for (int32_t k = 0; k < count; ++k)
            {
                const uint32_t x = words.w[a + k], y = op == 57 ? 0u : words.w[b + k];
                uint32_t r;
                switch (op)
                {
                case 52:
                    // Shifting a 32-bit word by 32 or more is undefined, so only the low five bits
                    // of the count are used: 33 shifts by 1.
                    r = x << (y & 31u);
                    break;
                case 53:
                    r = x >> (y & 31u);
                    break;
                case 54:
                    r = x | y;
                    break;
                case 55:
                    r = x & y;
                    break;
                case 56:
                    r = x ^ y;
                    break;
                default:
                    r = ~x;
                    break;
                }
                words.w[out + k] = r;
            }
            continue;
        }
        if (op >= 80 && op <= 94)
        {
            EvaluateNoise(op, words, out, run(0), run(1), run(2));
            continue;
        }

        switch (op)
        {
        // A parameter's words are filled before the pass and are left alone here.
        case 0:
        case kVFXValueOp:
            break;
        case 2:
        case 3:
        case 4:
            // The operation code is also the component count: 3 gathers three single words into a
            // vector.
            for (int field = 0; field < op; ++field)
                words.w[out + field] = words.w[run(field)];
            break;
        case 5:
        {
            const Expression& source = m_Expressions[e.data[0]];
            const uint32_t size = VFXValueContainer::FindValueTypeSize(FindResultType(source.op, source.data));
            // data[2] is a constant component index, not an operand: for a float3, 2 picks the
            // last word and 3 gives 0.
            words.w[out] = e.data[2] >= 0 && uint32_t(e.data[2]) < size ? words.w[source.valueIndex + e.data[2]] : 0u;
            break;
        }
        case 6:
            words.SetF(out, context.deltaTime);
            break;
        case 7:
            words.SetF(out, context.totalTime);
            break;
        case 8:
            words.w[out] = context.seed;
            break;
        case 9:
            words.SetM(out, context.localToWorld);
            break;
        case 10:
            words.SetM(out, context.worldToLocal);
            break;
        case 33:
        {
            // The operands are position, Euler angles in degrees and scale. Operation 38 uses the
            // same rotation order, which lets angles pass into a matrix and back.
            const Quaternionf q = EulerToQuaternion(words.V3(run(1)) * kDegToRad, kOrderZXY);
            Matrix4x4f m;
            m.SetTRS(words.V3(run(0)), q, words.V3(run(2)));
            words.SetM(out, m);
            break;
        }
        case 34:
        {
            Matrix4x4f inverse;
            words.M(run(0)).InvertFull(inverse);
            words.SetM(out, inverse);
            break;
        }
        case 35:
        {
            // The affine inverse presumes a last row of 0, 0, 0, 1; a projection needs operation
            // 34.
            const Matrix4x4f m = words.M(run(0));
            Matrix4x4f inverse;
            m.InvertAffine(inverse);
            words.SetM(out, inverse);
            break;
        }
        case 36:
        {
            Matrix4x4f m = words.M(run(0));
            words.SetM(out, m.Transpose());
            break;
        }
        case 37:
            words.SetV3(out, words.M(run(0)).GetPosition());
            break;
        case 38:
        {
            Matrix4x4f m = words.M(run(0));
            // Resets the last row, elements 3, 7, 11 and 15 in column order, so that the rotation
            // is taken from an affine matrix.
            m[3] = 0.0f;
            m[7] = 0.0f;
            m[11] = 0.0f;
            m[15] = 1.0f;
            words.SetV3(out, QuaternionToEuler(ExtractRotation(m), kOrderZXY) * kRadToDeg);
            break;
        }
        case 39:
        {
            const Matrix4x4f m = words.M(run(0));
            const Vector3f x = m.GetAxisX(), y = m.GetAxisY(), z = m.GetAxisZ();
            const float sx = Magnitude(x);
            // Lengths lose the sign, so a mirroring matrix, whose axes have a negative triple
            // product, gets it on x whichever axis was flipped: scale (2, -3, 4) gives a product
            // of -24 and the result (-2, 3, 4).
            words.SetV3(out, Vector3f(Dot(Cross(x, y), z) < 0.0f ? -sx : sx, Magnitude(y), Magnitude(z)));
            break;
        }
        case 40:
        {
            Matrix4x4f m = words.M(run(0));
            MultiplyMatrices4x4InPlace(m, words.M(run(1)));
            words.SetM(out, m);
            break;
        }
        case 41:
            words.SetV3(out, words.M(run(0)).MultiplyPoint3(words.V3(run(1))));
            break;
        case 42:
            words.SetV3(out, words.M(run(0)).MultiplyVector3(words.V3(run(1))));
            break;
        case 43:
        {
            const Vector3f v = words.M(run(0)).MultiplyVector3(words.V3(run(1)));
            // The matrix may scale, so the direction is brought back to length 1.
            words.SetV3(out, v / Magnitude(v));
            break;
        }
        case 44:
        case 45:
        {
            const int32_t size = op == 44 ? 3 : 4;
            float m[16];
            for (int column = 0; column < 4; ++column)
            {
                const int32_t a = run(column);
                // Operation 44 reads three words per column and fills the last row with 0, 0, 0,
                // 1. The matrix is put together in m first, so the result holds even if out
                // overlaps an operand.
                for (int row = 0; row < 4; ++row)
                    m[column * 4 + row] = row < size ? words.F(a + row) : (row == 3 && column == 3 ? 1.0f : 0.0f);
            }
            std::memcpy(words.w + out, m, sizeof(m));
            break;
        }
        case 46:
        case 47:
        {
            // Column 3, row 1 is word 3 * 4 + 1 = 13 of the matrix. The index is read as unsigned,
            // so a negative one is also above 3 and gives zeros.
            const uint32_t column = words.w[run(1)];
            const int32_t size = op == 46 ? 3 : 4;
            for (int32_t row = 0; row < size; ++row)
                words.w[out + row] = column < 4 ? words.w[run(0) + int32_t(column) * 4 + row] : 0u;
            break;
        }
        case 48:
        {
            const AnimationCurve* curve = values.GetCurve(run(0));
            words.SetF(out, curve != nullptr ? curve->Evaluate(words.F(run(1))) : 0.0f);
            break;
        }
        case 49:
        {
            const float b = words.F(run(1));
            const float t = b < 0.0f ? 0.0f : Minimum(b, 1.0f);
            const Gradient* gradient = values.GetGradient(run(0));
            words.SetV4(out, gradient != nullptr ? GradientColor(*gradient, t) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
            break;
        }
        case kVFXBakeCurveOp:
        case kVFXBakeGradientOp:
        {
            const int32_t a = run(0);
            // A curve or gradient is baked only after its handle changed; otherwise out keeps its
            // words from before. Clearing the bit keeps the next pass from baking it again.
            if ((words.w[a] & kVFXHandleChangedBit) == 0)
                break;
            words.w[a] &= ~kVFXHandleChangedBit;
            if (op == kVFXBakeCurveOp)
            {
                if (const AnimationCurve* curve = values.GetCurve(a))
                    words.SetV4(out, generator.AddCurve(e.data[3], *curve));
            }
            else if (const Gradient* gradient = values.GetGradient(a))
                words.SetF(out, generator.AddGradient(e.data[3], *gradient));
            break;
        }
        // The same bits are read in two ways: 0xFFFFFFFF gives 4294967296 here, the nearest float,
        // and -1 in operation 59.
        case 58:
            words.SetF(out, float(words.w[run(0)]));
            break;
        case 59:
            words.SetF(out, float(words.I(run(0))));
            break;
        case 60:
            words.w[out] = FloatToUint(words.F(run(0)));
            break;
        // Between int and uint the bits stay as they are: -1 becomes 4294967295.
        case 61:
        case 63:
            words.w[out] = words.w[run(0)];
            break;
        case 62:
            words.w[out] = uint32_t(FloatToInt(words.F(run(0))));
            break;
        case 64:
            words.SetV3(out, RGBToHSV(words.V3(run(0))));
            break;
        case 65:
            words.SetV3(out, HSVToRGB(words.V3(run(0))));
            break;
        case 66:
        {
            const float a = words.F(run(0)), b = words.F(run(1));
            bool result = false;
            // data[3] is a constant that chooses the comparison. With a NaN operand only 1, not
            // equal, holds.
            switch (e.data[3])
            {
            case 0:
                result = a == b;
                break;
            case 1:
                result = a != b;
                break;
            case 2:
                result = a < b;
                break;
            case 3:
                result = a <= b;
                break;
            case 4:
                result = a > b;
                break;
            case 5:
                result = a >= b;
                break;
            default:
                DebugStringToFilePrintf(kEvaluationSource, __LINE__, kLogModeError, "Invalid operation type: %d",
                                        e.data[3]);
                break;
            }
            words.SetBool(out, result);
            break;
        }
        case 67:
        {
            // Both choices are records of their own and are evaluated whatever the condition says;
            // only the copy depends on it. memmove allows out to overlap the chosen run.
            const int32_t source = words.Bool(run(0)) ? run(1) : run(2);
            const uint32_t count = VFXValueContainer::FindValueTypeSize(e.data[3]);
            std::memmove(words.w + out, words.w + source, count * sizeof(uint32_t));
            break;
        }
        case 68:
            // Each call advances the context's generator, so adding or moving such a record
            // changes the numbers later ones get.
            words.SetF(out, context.random != nullptr ? context.random->GetFloat() : 0.0f);
            break;
        case 69:
            words.SetF(out, FixedRandom(words.w[run(0)]));
            break;
        case 70:
        {
            // Without a main camera, operations 70 to 75 fall back to fixed values: identity, 60
            // degrees (1.047 radians), planes at 0.3 and 1000, aspect 1 and 1920 by 1080 pixels.
            Transform* transform = camera != nullptr ? camera->GetGameObject().GetTransformPtr() : nullptr;
            words.SetM(out, transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity);
            break;
        }
        case 71:
            words.SetF(out, (camera != nullptr ? camera->GetFieldOfView() : 60.0f) * kDegToRad);
            break;
        case 72:
            words.SetF(out, camera != nullptr ? camera->GetNear() : 0.3f);
            break;
        case 73:
            words.SetF(out, camera != nullptr ? camera->GetFar() : 1000.0f);
            break;
        case 74:
            words.SetF(out, camera != nullptr ? camera->GetAspect() : 1.0f);
            break;
        case 75:
        {
            Vector2f size(1920.0f, 1080.0f);
            if (camera != nullptr)
            {
                const Rectf r = camera->GetScreenViewportRect();
                size = Vector2f(PixelSpan(r.x, r.width), PixelSpan(r.y, r.height));
            }
            words.SetV2(out, size);
            break;
        }
        case 76:
        {
            // data[3] selects the buffer and is no operand; the value is set by instance ID, not
            // by pointer.
            Texture* texture = VFXManager::GetCameraBuffer(cameraInfo, uint32_t(e.data[3]));
            values.SetObject(out, texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone);
            break;
        }
        case 77:
            words.SetBool(out, words.Bool(run(0)) && words.Bool(run(1)));
            break;
        case 78:
            words.SetLowByte(out, words.w[run(0)] | words.w[run(1)]);
            break;
        case 79:
            // Turns 1 into 0 and 0 into 1, the two values SetBool writes.
            words.SetLowByte(out, words.w[run(0)] ^ 1u);
            break;
        case 95:
        {
            const int32_t b = run(1);
            words.SetF(out, VFXExpressionNoiseFunctions::VoroNoise2D(words.V2(run(0)), words.F(b), words.F(b + 1),
                                                                     words.F(b + 2)));
            break;
        }
        default:
            // Reached by codes below 0 or above 95, which CheckExpression lets through, so the
            // error comes up in each pass.
            DebugStringToFilePrintf(kEvaluationSource, __LINE__, kLogModeError, "Invalid operation type: %d", op);
            break;
        }
    }

    // Comes after the loop, when every bake of the pass has been handed to the generator.
    if (bakedTexture != nullptr)
        generator.Apply(*bakedTexture);
}
