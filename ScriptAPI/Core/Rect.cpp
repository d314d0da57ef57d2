/*
 * Holds the longer methods of Rect and RectInt (reordering, inverse-aware overlap, hashing, boxed
 * equality and text) and registers both types with the script runtime. OrderMinMax turns negative
 * sizes into positive ones by way of the edge setters, and the two-argument Overlaps uses it
 * before handing over to the plain overlap test in the header.
 */
#include "ScriptAPI/Core/Rect.h"

#include "Runtime/Math/Rect.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Registration.h"

// Script rectangles are passed to the engine by casting their address to Rectf*, which needs equal
// sizes.
static_assert(sizeof(ZorvaEngine::Rect) == sizeof(Rectf));
static_assert(sizeof(ZorvaEngine::RectInt) == 16);

namespace ZorvaEngine
{
// Works on its by-value copy, one axis at a time. With x 5 and width -3 the edges are 5 and 2:
// set_xMin(2) leaves width 0, then set_xMax(5) makes it 3, so the result is x 2, width 3.
Rect Rect::OrderMinMax(Rect rect)
{
    if (rect.get_xMin() > rect.get_xMax())
    {
        // Saved first, because set_xMin overwrites the old minimum that set_xMax needs.
        const float xMin = rect.get_xMin();
        rect.set_xMin(rect.get_xMax());
        rect.set_xMax(xMin);
    }
    if (rect.get_yMin() > rect.get_yMax())
    {
        const float yMin = rect.get_yMin();
        rect.set_yMin(rect.get_yMax());
        rect.set_yMax(yMin);
    }
    return rect;
}

bool Rect::Overlaps(Rect other, bool allowInverse) const
{
    // Both rectangles are copies, so reordering them changes neither this object nor the caller's
    // argument. Without allowInverse a negative width stays as it is: edges 5 and 2 then overlap
    // only a rectangle that begins below 2 and ends above 5 on that axis.
    Rect self = *this;
    if (allowInverse)
    {
        self = OrderMinMax(self);
        other = OrderMinMax(other);
    }
    return self.Overlaps(other);
}

// Mixes x, width, y and height in that order. The differing shifts keep equal values in two fields
// from simply cancelling out in the XOR.
int32_t Rect::GetHashCode() const
{
    return FloatHash(m_XMin) ^ HashShl(FloatHash(m_Width), 2) ^ HashShr(FloatHash(m_YMin), 2) ^
           HashShr(FloatHash(m_Height), 1);
}

bool Rect::Equals(Tarvik::Object* other) const
{
    // The class must match exactly before unboxing; null or a box of another type is unequal, not
    // an error.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Rect>(other));
}

// Compares through SingleEquals, while operator== in the header uses the built-in float
// comparison, so a change to one does not reach the other.
bool Rect::Equals(const Rect& other) const
{
    return SingleEquals(m_XMin, other.m_XMin) && SingleEquals(m_YMin, other.m_YMin) &&
           SingleEquals(m_Width, other.m_Width) && SingleEquals(m_Height, other.m_Height);
}

Tarvik::String* Rect::ToString() const
{
    return FormatValues("(x {0:F3}, y {1:F3}, width {2:F3}, height {3:F3})", m_XMin, m_YMin, m_Width, m_Height);
}

Tarvik::String* RectInt::ToString() const
{
    return FormatValues("(x {0}, y {1}, width {2}, height {3})", m_XMin, m_YMin, m_Width, m_Height);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Rect, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Rect")
{
    using ZorvaEngine::Rect;
    using ZorvaEngine::Vector2;
    using ZorvaEngine::Vector3;
    r.Field("m_XMin", &Rect::m_XMin);
    r.Field("m_YMin", &Rect::m_YMin);
    r.Field("m_Width", &Rect::m_Width);
    r.Field("m_Height", &Rect::m_Height);
    r.Method("get_zero", &Rect::get_zero);
    r.Method("MinMaxRect", &Rect::MinMaxRect);
    r.Method("get_x", &Rect::get_x);
    r.Method("set_x", &Rect::set_x);
    r.Method("get_y", &Rect::get_y);
    r.Method("set_y", &Rect::set_y);
    r.Method("get_width", &Rect::get_width);
    r.Method("set_width", &Rect::set_width);
    r.Method("get_height", &Rect::get_height);
    r.Method("set_height", &Rect::set_height);
    r.Method("get_position", &Rect::get_position);
    r.Method("get_min", &Rect::get_min);
    r.Method("get_size", &Rect::get_size);
    r.Method("get_center", &Rect::get_center);
    r.Method("get_xMin", &Rect::get_xMin);
    r.Method("get_yMin", &Rect::get_yMin);
    r.Method("get_xMax", &Rect::get_xMax);
    r.Method("get_yMax", &Rect::get_yMax);
    r.Method("get_max", &Rect::get_max);
    r.Method("set_xMin", &Rect::set_xMin);
    r.Method("set_yMin", &Rect::set_yMin);
    r.Method("set_xMax", &Rect::set_xMax);
    r.Method("set_yMax", &Rect::set_yMax);
    r.Method("Contains", static_cast<bool (Rect::*)(Vector2) const>(&Rect::Contains));
    r.Method("Contains", static_cast<bool (Rect::*)(Vector3) const>(&Rect::Contains));
    r.Method("OrderMinMax", &Rect::OrderMinMax);
    r.Method("Overlaps", static_cast<bool (Rect::*)(Rect) const>(&Rect::Overlaps));
    r.Method("Overlaps", static_cast<bool (Rect::*)(Rect, bool) const>(&Rect::Overlaps));
    // The operators are free functions, so they are wrapped in lambdas without captures; the unary
    // plus turns each into a plain function pointer.
    r.Method("op_Equality", +[](Rect a, Rect b) { return a == b; });
    r.Method("op_Inequality", +[](Rect a, Rect b) { return a != b; });
    r.Method("GetHashCode", &Rect::GetHashCode);
    // The boxed and the typed overload share one script name, so each needs its cast.
    r.Method("Equals", static_cast<bool (Rect::*)(Tarvik::Object*) const>(&Rect::Equals));
    r.Method("Equals", static_cast<bool (Rect::*)(const Rect&) const>(&Rect::Equals));
    r.Method("ToString", &Rect::ToString);
}

TARVIK_REGISTER(ZorvaEngine::RectInt, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "RectInt")
{
    using ZorvaEngine::RectInt;
    r.Field("m_XMin", &RectInt::m_XMin);
    r.Field("m_YMin", &RectInt::m_YMin);
    r.Field("m_Width", &RectInt::m_Width);
    r.Field("m_Height", &RectInt::m_Height);
    r.Method("get_x", &RectInt::get_x);
    r.Method("get_y", &RectInt::get_y);
    r.Method("get_width", &RectInt::get_width);
    r.Method("get_height", &RectInt::get_height);
    r.Method("Equals", &RectInt::Equals);
    r.Method("ToString", &RectInt::ToString);
}
