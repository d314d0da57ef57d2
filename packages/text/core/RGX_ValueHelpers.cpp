/*
 * Compares and multiplies colours, compares vectors and rotations at a chosen accuracy, and copies
 * code arrays into strings. The public methods are stateless and hand the arithmetic to the local
 * helpers, so rounding and clamping are decided in one place for the channels. A registration
 * block at the end exposes part of them by name.
 */
#include "packages/text/core/RGX_ValueHelpers.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace Zorva::Text
{
using ZorvaEngine::Color;
using ZorvaEngine::Color32;

namespace
{
template <class T> Tarvik::Array<T>* Required(Tarvik::Array<T>* array)
{
    if (array == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return array;
}

uint8_t Product(uint8_t a, uint8_t b)
{
    // The cast truncates: 128 by 128 is about 64.25 and gives 64.
    return uint8_t(float(a) / 255.0f * (float(b) / 255.0f) * 255.0f);
}

uint8_t Scaled(uint8_t c, float factor)
{
    // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined. 200
    // with factor 2 gives 255, and a negative factor gives 0.
    return uint8_t(std::clamp(float(c) / 255.0f * factor * 255.0f, 0.0f, 255.0f));
}

// Both lists must have the same length, as only the end of the first is checked. With accuracy
// 100, 1.231 and 1.239 both become 123 and match, while 1.241 becomes 124 and does not.
bool SameTruncated(std::initializer_list<float> a, std::initializer_list<float> b, int32_t accuracy)
{
    const float scale = float(accuracy);
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
        if (std::trunc(*x * scale) != std::trunc(*y * scale))
            return false;
    return true;
}
} // namespace

Tarvik::String* RGX_ValueHelpers::CodesToString(Tarvik::Array<char16_t>* codes)
{
    Required(codes);
    int32_t length = 0;
    while (length < codes->Length() && (*codes)[length] != 0)
        ++length;
    return Tarvik::String::NewUtf16(codes->Items(), length);
}

Tarvik::String* RGX_ValueHelpers::CodesToString(Tarvik::Array<int32_t>* codes)
{
    return CodesToString(Required(codes), 0, codes->Length());
}

Tarvik::String* RGX_ValueHelpers::CodesToString(Tarvik::Array<int32_t>* codes, int32_t start, int32_t length)
{
    Required(codes);
    if (start < 0)
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>();
    std::u16string units;
    // Added in 64 bits so that a large start plus length cannot overflow; a negative length counts
    // as 0. For five codes, start 3 and length 10 give end 5, hence two units.
    const int64_t end = std::min<int64_t>(int64_t(start) + std::max(length, 0), codes->Length());
    for (int64_t i = start; i < end; ++i)
        units.push_back(char16_t((*codes)[i]));
    return Tarvik::String::NewUtf16(units.data(), int32_t(units.size()));
}

bool RGX_ValueHelpers::SameColor32(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool RGX_ValueHelpers::SameRgb32(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

bool RGX_ValueHelpers::SameColor(Color a, Color b)
{
    // Exact float comparison: the slightest difference counts as a change.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool RGX_ValueHelpers::SameRgb(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

Color32 RGX_ValueHelpers::Multiply32(Color32 a, Color32 b)
{
    return Color32(Product(a.r, b.r), Product(a.g, b.g), Product(a.b, b.b), Product(a.a, b.a));
}

Color32 RGX_ValueHelpers::Tint32(Color32 a, Color32 b)
{
    return Multiply32(a, b);
}

Color32 RGX_ValueHelpers::Tint32(Color32 color, float factor)
{
    return Color32(Scaled(color.r, factor), Scaled(color.g, factor), Scaled(color.b, factor),
                   Scaled(color.a, factor));
}

bool RGX_ValueHelpers::SameVector(ZorvaEngine::Vector3 a, ZorvaEngine::Vector3 b, int32_t accuracy)
{
    return SameTruncated({a.x, a.y, a.z}, {b.x, b.y, b.z}, accuracy);
}

bool RGX_ValueHelpers::SameRotation(ZorvaEngine::Quaternion a, ZorvaEngine::Quaternion b, int32_t accuracy)
{
    // Compares components, not orientations, so q and -q generally differ here although they
    // rotate alike.
    return SameTruncated({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, accuracy);
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_ValueHelpers, kTextImage, "Zorva.Text", "RGX_ValueHelpers")
{
    using H = RGX_ValueHelpers;
    // These names have no overloads, so each address is unambiguous without a cast.
    r.Method("SameColor32", &H::SameColor32);
    r.Method("SameRgb32", &H::SameRgb32);
    r.Method("Multiply32", &H::Multiply32);
}
