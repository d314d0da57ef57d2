/*
 * Implements the scalar math that is too long for the header, forwards four functions to the
 * engine and registers the class with the script runtime. Two class initialisers share state:
 * FloatLimits is filled first, and Mathf picks Epsilon from it, which Approximately later reads
 * through get_Epsilon. The interpolation functions build on the small inline helpers Clamp,
 * Clamp01, Sign and Repeat. Apart from Epsilon nothing is remembered between calls; SmoothDamp
 * leaves its running velocity with the caller.
 */
#include "ScriptAPI/Core/Mathf.h"

#include "Runtime/Export/Math/MathBindings.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

// These statics are zero until the class initialiser has run, so a reader has to trigger that
// initialiser first.
float ZorvaEngineInternal::FloatLimits::FloatMinNormal;
float ZorvaEngineInternal::FloatLimits::FloatMinDenormal;
bool ZorvaEngineInternal::FloatLimits::IsFlushToZeroEnabled;

namespace ZorvaEngine
{
float Mathf::Epsilon;

namespace
{
Tarvik::InternalCall<Mathf_NextPowerOfTwo_Function> s_NextPowerOfTwo("ZorvaEngine.Mathf::NextPowerOfTwo(System.Int32)");
Tarvik::InternalCall<Mathf_GammaToLinearSpace_Function>
    s_GammaToLinearSpace("ZorvaEngine.Mathf::GammaToLinearSpace(System.Single)");
Tarvik::InternalCall<Mathf_LinearToGammaSpace_Function>
    s_LinearToGammaSpace("ZorvaEngine.Mathf::LinearToGammaSpace(System.Single)");
Tarvik::InternalCall<Mathf_PerlinNoise_Function> s_PerlinNoise("ZorvaEngine.Mathf::PerlinNoise(System.Single,System.Single)");

void InitializeFloatLimits()
{
    using ZorvaEngineInternal::FloatLimits;
    FloatLimits::FloatMinNormal = 1.17549435e-38f;
    FloatLimits::FloatMinDenormal = 1.4e-45f;
    FloatLimits::IsFlushToZeroEnabled = true;
}

void InitializeMathf()
{
    using ZorvaEngineInternal::FloatLimits;
    // Has to come before the read below: with FloatLimits still zeroed, the flag would be false
    // and Epsilon would become 0.
    Tarvik::EnsureClassInitialized<FloatLimits>();
    Mathf::Epsilon = FloatLimits::IsFlushToZeroEnabled ? FloatLimits::FloatMinNormal : FloatLimits::FloatMinDenormal;
}
} // namespace

float Mathf::get_Epsilon()
{
    // C++ code can get here before the runtime has initialised the class, in which case Epsilon
    // would still read as 0.
    Tarvik::EnsureClassInitialized<Mathf>();
    return Epsilon;
}

int32_t Mathf::NextPowerOfTwo(int32_t value)
{
    return s_NextPowerOfTwo(value);
}
float Mathf::GammaToLinearSpace(float value)
{
    return s_GammaToLinearSpace(value);
}
float Mathf::LinearToGammaSpace(float value)
{
    return s_LinearToGammaSpace(value);
}
float Mathf::PerlinNoise(float x, float y)
{
    return s_PerlinNoise(x, y);
}

int32_t Mathf::Max(Tarvik::Array<int32_t>* values)
{
    const int32_t count = Tarvik::Ref<Tarvik::ArrayBase>(values)->Length();
    // Leaves before element 0 is read, which an empty array does not have.
    if (count == 0)
        return 0;
    int32_t largest = (*values)[0];
    for (int32_t i = 1; i < count; ++i)
        if ((*values)[i] > largest)
            largest = (*values)[i];
    return largest;
}

// Logarithm of f to base p, computed in double as a quotient of natural logarithms: Log(8, 2) is
// ln 8 / ln 2 = 3. The special cases are tested in order, so a NaN in f is returned ahead of a NaN
// in p.
float Mathf::Log(float f, float p)
{
    const double a = f, newBase = p;
    if (a != a)
        return f;
    if (newBase != newBase)
        return p;
    // ln 1 is 0, so base 1 would divide by zero; NaN is returned instead of an infinity.
    if (newBase == 1.0)
        return std::numeric_limits<float>::quiet_NaN();
    // With base 0 or infinity the quotient would be a misleading zero for ordinary f. An f of 1 is
    // let through and gives 0 divided by an infinity, which is zero.
    if (a != 1.0 && (newBase == 0.0 || newBase == std::numeric_limits<double>::infinity()))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::log(a) / std::log(newBase));
}

// Splits f into a whole part and a fraction that both carry the sign of f, then treats exact
// halves apart from the rest. Working in double keeps the added 0.5 from rounding a float just
// under a half upwards.
double Mathf::RoundHalfEven(float f)
{
    const double d = f;
    double whole = 0.0;
    const double fraction = std::modf(d, &whole);
    if (f >= 0.0f)
    {
        if (fraction != 0.5)
            return std::floor(d + 0.5);
        // An exact half goes to the even neighbour: 2.5 has whole part 2 and stays 2, while 3.5
        // has whole part 3 and becomes 4.
        return std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
    }
    if (fraction != -0.5)
        return std::ceil(d - 0.5);
    // Mirror of the positive case: -2.5 gives -2 and -3.5 gives -4.
    return std::fmod(whole, 2.0) == 0.0 ? whole : whole - 1.0;
}

// Interpolates along the shorter way round the circle. From 350 to 10 the difference -340 repeats
// to 20, so t = 0.5 gives 360; the result is not wrapped back into 0 to 360.
float Mathf::LerpAngle(float a, float b, float t)
{
    float delta = Repeat(b - a, 360.0f);
    // More than half a turn forwards is shorter backwards: 270 becomes -90.
    if (delta > 180.0f)
        delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta)
{
    // Returning target itself ends the motion exactly and prevents overshoot. From 0 towards 10
    // with a step of 3 the values are 3, 6, 9 and then 10. A negative maxDelta fails this test and
    // moves away from the target.
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::SmoothStep(float from, float to, float t)
{
    t = Clamp01(t);
    // The polynomial 3t² - 2t³, flat at both ends: t = 0.25 gives 0.1875 - 0.03125 = 0.15625, so
    // going from 0 to 10 yields 1.5625.
    const float s = t * (t * 3.0f) + t * (t * (t * -2.0f));
    return to * s + (1.0f - s) * from;
}

bool Mathf::Approximately(float a, float b)
{
    const float epsilon = get_Epsilon();
    // The tolerance is a millionth of the larger magnitude, with a floor of eight epsilons so that
    // values at or near zero can still match. Because the comparison is strict, that floor is also
    // what makes 0 equal to 0.
    return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), epsilon * 8.0f);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // The lower bound keeps the division for omega finite when smoothTime is zero or negative.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x); at x = 1 it gives 0.3683 against 0.3679.
    const float e = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    const float change = current - target;
    const float maxChange = smoothTime * maxSpeed;
    // Limits the distance chased, and through it the speed: with maxSpeed 5 and smoothTime 1 a
    // change of -10 becomes -5, so the step heads for a point 5 away.
    const float clamped = change < -maxChange ? -maxChange : (change > maxChange ? maxChange : change);
    const float temporaryTarget = current - clamped;
    const float temp = (currentVelocity + omega * clamped) * deltaTime;
    float output = temporaryTarget + (clamped + temp) * e;
    // True when the output has passed the real target, seen from the side where current started;
    // the result then stops at the target.
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        currentVelocity = (output - target) / deltaTime;
    }
    else
        currentVelocity = (currentVelocity - omega * temp) * e;
    return output;
}

float Mathf::Repeat(float t, float length)
{
    // Subtracting whole lengths rounded down also brings negatives into range: -30 with length 360
    // gives -30 + 360 = 330. The clamp catches rounding errors at the two ends.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::InverseLerp(float a, float b, float value)
{
    // Equal ends would divide by zero, so they give 0. Reversed ends work: from 20 to 10, the
    // value 15 gives -5 / -10 = 0.5.
    if (a != b)
        return Clamp01((value - a) / (b - a));
    return 0.0f;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngineInternal::FloatLimits, ZorvaEngine::kCoreModuleImage, "ZorvaEngineInternal", "FloatLimits")
{
    using ZorvaEngineInternal::FloatLimits;
    r.StaticField("FloatMinNormal", &FloatLimits::FloatMinNormal);
    r.StaticField("FloatMinDenormal", &FloatLimits::FloatMinDenormal);
    r.StaticField("IsFlushToZeroEnabled", &FloatLimits::IsFlushToZeroEnabled);
    r.StaticConstructor(&ZorvaEngine::InitializeFloatLimits);
}

TARVIK_REGISTER(ZorvaEngine::Mathf, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Mathf")
{
    using ZorvaEngine::Mathf;
    r.StaticField("Epsilon", &Mathf::Epsilon);
    r.StaticConstructor(&ZorvaEngine::InitializeMathf);
    r.Method("NextPowerOfTwo", &Mathf::NextPowerOfTwo);
    r.Method("GammaToLinearSpace", &Mathf::GammaToLinearSpace);
    r.Method("LinearToGammaSpace", &Mathf::LinearToGammaSpace);
    r.Method("PerlinNoise", &Mathf::PerlinNoise);
    r.Method("Sin", &Mathf::Sin);
    r.Method("Cos", &Mathf::Cos);
    r.Method("Acos", &Mathf::Acos);
    r.Method("Atan2", &Mathf::Atan2);
    r.Method("Sqrt", &Mathf::Sqrt);
    r.Method("Abs", static_cast<float (*)(float)>(&Mathf::Abs));
    r.Method("Abs", static_cast<int32_t (*)(int32_t)>(&Mathf::Abs));
    r.Method("Min", static_cast<float (*)(float, float)>(&Mathf::Min));
    r.Method("Min", static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Min));
    r.Method("Max", static_cast<float (*)(float, float)>(&Mathf::Max));
    r.Method("Max", static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Max));
    r.Method("Max", static_cast<int32_t (*)(Tarvik::Array<int32_t>*)>(&Mathf::Max));
    r.Method("Pow", &Mathf::Pow);
    r.Method("Log", &Mathf::Log);
    r.Method("Ceil", &Mathf::Ceil);
    r.Method("Floor", &Mathf::Floor);
    r.Method("Round", &Mathf::Round);
    r.Method("CeilToInt", &Mathf::CeilToInt);
    r.Method("FloorToInt", &Mathf::FloorToInt);
    r.Method("RoundToInt", &Mathf::RoundToInt);
    r.Method("Sign", &Mathf::Sign);
    r.Method("Clamp", static_cast<float (*)(float, float, float)>(&Mathf::Clamp));
    r.Method("Clamp", static_cast<int32_t (*)(int32_t, int32_t, int32_t)>(&Mathf::Clamp));
    r.Method("Clamp01", &Mathf::Clamp01);
    r.Method("Lerp", &Mathf::Lerp);
    r.Method("LerpAngle", &Mathf::LerpAngle);
    r.Method("MoveTowards", &Mathf::MoveTowards);
    r.Method("SmoothStep", &Mathf::SmoothStep);
    r.Method("Approximately", &Mathf::Approximately);
    r.Method("SmoothDamp", &Mathf::SmoothDamp);
    r.Method("Repeat", &Mathf::Repeat);
    r.Method("InverseLerp", &Mathf::InverseLerp);
}
