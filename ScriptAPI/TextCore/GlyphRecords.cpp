/*
 * Gives the glyph records their comparison and hashing, converts between the Glyph object and the
 * flat record the font engine works on, and registers these types with the script runtime. A Glyph
 * is flattened by the GlyphMarshallingStruct constructor, passed to the engine, and new glyphs are
 * built from the records that come back. The registrations decide which fields, accessors and
 * constructors are known by name on the script side. A new field therefore needs care in several
 * places: the conversions both ways, the comparison and the registration.
 */
#include "ScriptAPI/TextCore/GlyphRecords.h"

#include "Tarvik/Equality.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::TextCore
{
// Zero from its definition on, so reading it before the script static constructor has run gives
// the same rectangle as afterwards.
GlyphRect GlyphRect::s_ZeroGlyphRect{};

// Returned by value, so a caller that changes its rectangle does not alter the shared zero.
GlyphRect GlyphRect::get_zero()
{
    return s_ZeroGlyphRect;
}

bool GlyphRect::Equals(GlyphRect other) const
{
    // Position and size must all match: two rectangles of the same size at different places in the
    // atlas are not equal.
    return m_X == other.m_X && m_Y == other.m_Y && m_Width == other.m_Width && m_Height == other.m_Height;
}

int32_t GlyphRect::GetHashCode() const
{
    // Hashes the whole record as bytes. A field added to the record joins the hash by itself but
    // has to be added to Equals by hand.
    return Tarvik::detail::HashBytes(this, sizeof(*this));
}

bool GlyphMetrics::Equals(GlyphMetrics other) const
{
    // Each field is compared exactly, without a tolerance, so metrics that differ only by rounding
    // count as different.
    return m_Width == other.m_Width && m_Height == other.m_Height && m_HorizontalBearingX == other.m_HorizontalBearingX &&
           m_HorizontalBearingY == other.m_HorizontalBearingY && m_HorizontalAdvance == other.m_HorizontalAdvance;
}

int32_t GlyphMetrics::GetHashCode() const
{
    return Tarvik::detail::HashBytes(this, sizeof(*this));
}

// Takes a snapshot: later changes to the glyph do not reach the record, and what the engine writes
// into the record reaches the glyph only if the caller copies it back, as TryPackGlyphInAtlas does
// with the rectangle.
LowLevel::GlyphMarshallingStruct::GlyphMarshallingStruct(Glyph* glyph)
{
    // Checked before the first read, so a null glyph surfaces as a script exception.
    // RenderGlyphsToTexture depends on this for null entries in its list.
    if (glyph == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    index = glyph->m_Index;
    metrics = glyph->m_Metrics;
    glyphRect = glyph->m_GlyphRect;
    scale = glyph->m_Scale;
    atlasIndex = glyph->m_AtlasIndex;
}

Glyph::Glyph() = default;

// The way back from the engine's record. It has to carry the same five values as the opposite
// conversion, or one of them is lost on a round trip.
Glyph::Glyph(LowLevel::GlyphMarshallingStruct glyphStruct)
    : m_Index(glyphStruct.index), m_Metrics(glyphStruct.metrics), m_GlyphRect(glyphStruct.glyphRect),
      m_Scale(glyphStruct.scale), m_AtlasIndex(glyphStruct.atlasIndex)
{
}

// Stores the values as given, without checking them: a scale of 0 or an empty rectangle is
// accepted.
Glyph::Glyph(uint32_t index, GlyphMetrics metrics, GlyphRect glyphRect, float scale, int32_t atlasIndex)
    : m_Index(index), m_Metrics(metrics), m_GlyphRect(glyphRect), m_Scale(scale), m_AtlasIndex(atlasIndex)
{
}
} // namespace ZorvaEngine::TextCore

namespace
{
// Registered below as the static constructor of GlyphRect, which sets the value get_zero hands
// out.
void InitializeGlyphRect()
{
    ZorvaEngine::TextCore::GlyphRect::s_ZeroGlyphRect = ZorvaEngine::TextCore::GlyphRect(0, 0, 0, 0);
}
} // namespace

TARVIK_REGISTER(ZorvaEngine::TextCore::FaceInfo, ZorvaEngine::kTextCoreModuleImage, "ZorvaEngine.TextCore", "FaceInfo")
{
    // Font and sprite assets store this record and the glyph records below.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    using ZorvaEngine::TextCore::FaceInfo;
// One line of the list registers three things, with the names made from the macro's arguments:
// (scale, m_Scale) gives the field "m_Scale" and the methods "get_scale" and "set_scale". The
// accessors must follow that pattern exactly to compile, and renaming a member renames the
// registered field with it.
#define ZORVA_FACE_FIELD(name, member)                                                                                 \
    r.Field(#member, &FaceInfo::member);                                                                               \
    r.Method("get_" #name, &FaceInfo::get_##name);                                                                     \
    r.Method("set_" #name, &FaceInfo::set_##name);
    ZORVA_FACE_FIELD(familyName, m_FamilyName)
    ZORVA_FACE_FIELD(styleName, m_StyleName)
    ZORVA_FACE_FIELD(pointSize, m_PointSize)
    ZORVA_FACE_FIELD(scale, m_Scale)
    ZORVA_FACE_FIELD(lineHeight, m_LineHeight)
    ZORVA_FACE_FIELD(ascentLine, m_AscentLine)
    ZORVA_FACE_FIELD(capLine, m_CapLine)
    ZORVA_FACE_FIELD(meanLine, m_MeanLine)
    ZORVA_FACE_FIELD(baseline, m_Baseline)
    ZORVA_FACE_FIELD(descentLine, m_DescentLine)
    ZORVA_FACE_FIELD(superscriptOffset, m_SuperscriptOffset)
    ZORVA_FACE_FIELD(superscriptSize, m_SuperscriptSize)
    ZORVA_FACE_FIELD(subscriptOffset, m_SubscriptOffset)
    ZORVA_FACE_FIELD(subscriptSize, m_SubscriptSize)
    ZORVA_FACE_FIELD(underlineOffset, m_UnderlineOffset)
    ZORVA_FACE_FIELD(underlineThickness, m_UnderlineThickness)
    ZORVA_FACE_FIELD(strikethroughOffset, m_StrikethroughOffset)
    ZORVA_FACE_FIELD(strikethroughThickness, m_StrikethroughThickness)
    ZORVA_FACE_FIELD(tabWidth, m_TabWidth)
#undef ZORVA_FACE_FIELD
}

TARVIK_REGISTER(ZorvaEngine::TextCore::GlyphRect, ZorvaEngine::kTextCoreModuleImage, "ZorvaEngine.TextCore",
                "GlyphRect")
{
    // Marks the rectangle as storable, which a Glyph needs too, since it holds one as a field.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    using ZorvaEngine::TextCore::GlyphRect;
    r.Field("m_X", &GlyphRect::m_X);
    r.Field("m_Y", &GlyphRect::m_Y);
    r.Field("m_Width", &GlyphRect::m_Width);
    r.Field("m_Height", &GlyphRect::m_Height);
    r.StaticField("s_ZeroGlyphRect", &GlyphRect::s_ZeroGlyphRect);
    // Tied to the type rather than called from here: registering only names the function, and the
    // runtime decides when to run it.
    r.StaticConstructor(&InitializeGlyphRect);
    // Only getters are registered, so a script that goes through methods cannot change a rectangle
    // in place; it builds another one.
    r.Method("get_x", &GlyphRect::get_x);
    r.Method("get_y", &GlyphRect::get_y);
    r.Method("get_width", &GlyphRect::get_width);
    r.Method("get_height", &GlyphRect::get_height);
    r.Method("get_zero", &GlyphRect::get_zero);
    r.Method("Equals", &GlyphRect::Equals);
    r.Method("GetHashCode", &GlyphRect::GetHashCode);
}

TARVIK_REGISTER(ZorvaEngine::TextCore::GlyphMetrics, ZorvaEngine::kTextCoreModuleImage, "ZorvaEngine.TextCore",
                "GlyphMetrics")
{
    // Stored inside each Glyph as well, so it carries the same flag as the type that holds it.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    using ZorvaEngine::TextCore::GlyphMetrics;
    r.Field("m_Width", &GlyphMetrics::m_Width);
    r.Field("m_Height", &GlyphMetrics::m_Height);
    r.Field("m_HorizontalBearingX", &GlyphMetrics::m_HorizontalBearingX);
    r.Field("m_HorizontalBearingY", &GlyphMetrics::m_HorizontalBearingY);
    r.Field("m_HorizontalAdvance", &GlyphMetrics::m_HorizontalAdvance);
    // Read through getters alone, like the rectangle; a glyph's metrics are replaced as a whole
    // through Glyph's set_metrics.
    r.Method("get_width", &GlyphMetrics::get_width);
    r.Method("get_height", &GlyphMetrics::get_height);
    r.Method("get_horizontalBearingX", &GlyphMetrics::get_horizontalBearingX);
    r.Method("get_horizontalBearingy", &GlyphMetrics::get_horizontalBearingy);
    r.Method("get_horizontalAdvance", &GlyphMetrics::get_horizontalAdvance);
    r.Method("Equals", &GlyphMetrics::Equals);
    r.Method("GetHashCode", &GlyphMetrics::GetHashCode);
}

// The innermost of three nested records: this one sits in a GlyphAdjustmentRecord, and two of
// those make a GlyphPairAdjustmentRecord. All three are flagged as serializable, so a stored pair
// keeps its inner values.
TARVIK_REGISTER(ZorvaEngine::TextCore::GlyphValueRecord, ZorvaEngine::kTextCoreModuleImage, "ZorvaEngine.TextCore",
                "GlyphValueRecord")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    using ZorvaEngine::TextCore::GlyphValueRecord;
    r.Field("m_XPlacement", &GlyphValueRecord::m_XPlacement);
    r.Field("m_YPlacement", &GlyphValueRecord::m_YPlacement);
    r.Field("m_XAdvance", &GlyphValueRecord::m_XAdvance);
    r.Field("m_YAdvance", &GlyphValueRecord::m_YAdvance);
    r.Method("get_xPlacement", &GlyphValueRecord::get_xPlacement);
    r.Method("get_yPlacement", &GlyphValueRecord::get_yPlacement);
    r.Method("get_xAdvance", &GlyphValueRecord::get_xAdvance);
    r.Method("get_yAdvance", &GlyphValueRecord::get_yAdvance);
}

TARVIK_REGISTER(ZorvaEngine::TextCore::GlyphAdjustmentRecord, ZorvaEngine::kTextCoreModuleImage,
                "ZorvaEngine.TextCore", "GlyphAdjustmentRecord")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    using ZorvaEngine::TextCore::GlyphAdjustmentRecord;
    r.Field("m_GlyphIndex", &GlyphAdjustmentRecord::m_GlyphIndex);
    // Held by value, so reading an adjustment record needs no second object for its placement and
    // advance.
    r.Field("m_GlyphValueRecord", &GlyphAdjustmentRecord::m_GlyphValueRecord);
    r.Method("get_glyphIndex", &GlyphAdjustmentRecord::get_glyphIndex);
    r.Method("get_glyphValueRecord", &GlyphAdjustmentRecord::get_glyphValueRecord);
}

// The element type of the table GetGlyphPairAdjustmentTable returns. The engine fills arrays of it
// in place, so its size has to stay equal to the native record's.
TARVIK_REGISTER(ZorvaEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord, ZorvaEngine::kTextCoreModuleImage,
                "ZorvaEngine.TextCore.LowLevel", "GlyphPairAdjustmentRecord")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    using ZorvaEngine::TextCore::LowLevel::GlyphPairAdjustmentRecord;
    r.Field("m_FirstAdjustmentRecord", &GlyphPairAdjustmentRecord::m_FirstAdjustmentRecord);
    r.Field("m_SecondAdjustmentRecord", &GlyphPairAdjustmentRecord::m_SecondAdjustmentRecord);
    r.Method("get_firstAdjustmentRecord", &GlyphPairAdjustmentRecord::get_firstAdjustmentRecord);
    r.Method("get_secondAdjustmentRecord", &GlyphPairAdjustmentRecord::get_secondAdjustmentRecord);
}

// Only a carrier between Glyph and the engine: fields without accessors, and no serializable flag,
// unlike the records around it. Its layout is shared with the engine, so it cannot gain a field on
// this side alone.
TARVIK_REGISTER(ZorvaEngine::TextCore::LowLevel::GlyphMarshallingStruct, ZorvaEngine::kTextCoreModuleImage,
                "ZorvaEngine.TextCore.LowLevel", "GlyphMarshallingStruct")
{
    using ZorvaEngine::TextCore::LowLevel::GlyphMarshallingStruct;
    r.Field("index", &GlyphMarshallingStruct::index);
    r.Field("metrics", &GlyphMarshallingStruct::metrics);
    r.Field("glyphRect", &GlyphMarshallingStruct::glyphRect);
    r.Field("scale", &GlyphMarshallingStruct::scale);
    r.Field("atlasIndex", &GlyphMarshallingStruct::atlasIndex);
}

// The three enums are registered by name for the script side; FontEngine casts their values to
// 32-bit integers before passing them to the engine.
TARVIK_REGISTER_ENUM(ZorvaEngine::TextCore::LowLevel::GlyphLoadFlags, ZorvaEngine::kTextCoreModuleImage,
                     "ZorvaEngine.TextCore.LowLevel", "GlyphLoadFlags");
TARVIK_REGISTER_ENUM(ZorvaEngine::TextCore::LowLevel::GlyphPackingMode, ZorvaEngine::kTextCoreModuleImage,
                     "ZorvaEngine.TextCore.LowLevel", "GlyphPackingMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::TextCore::LowLevel::GlyphRenderMode, ZorvaEngine::kTextCoreModuleImage,
                     "ZorvaEngine.TextCore.LowLevel", "GlyphRenderMode");

// The one type here with setters for all its fields, apart from FaceInfo. Unlike the records it is
// handled by pointer, so a change made through one reference is seen through the others.
TARVIK_REGISTER(ZorvaEngine::TextCore::Glyph, ZorvaEngine::kTextCoreModuleImage, "ZorvaEngine.TextCore", "Glyph")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    using ZorvaEngine::TextCore::Glyph;
    using namespace ZorvaEngine::TextCore;
    r.Field("m_Index", &Glyph::m_Index);
    r.Field("m_Metrics", &Glyph::m_Metrics);
    r.Field("m_GlyphRect", &Glyph::m_GlyphRect);
    r.Field("m_Scale", &Glyph::m_Scale);
    r.Field("m_AtlasIndex", &Glyph::m_AtlasIndex);
    // Constructors are told apart by their parameter lists, which must match the declared ones:
    // the first takes an engine record, the second the five separate values.
    r.Constructor<LowLevel::GlyphMarshallingStruct>();
    r.Constructor<uint32_t, GlyphMetrics, GlyphRect, float, int32_t>();
    r.Method("get_index", &Glyph::get_index);
    r.Method("set_index", &Glyph::set_index);
    r.Method("get_metrics", &Glyph::get_metrics);
    r.Method("set_metrics", &Glyph::set_metrics);
    r.Method("get_glyphRect", &Glyph::get_glyphRect);
    // Replaces the whole rectangle, the value that also changes when the glyph is packed into an
    // atlas.
    r.Method("set_glyphRect", &Glyph::set_glyphRect);
    r.Method("get_scale", &Glyph::get_scale);
    r.Method("set_scale", &Glyph::set_scale);
    r.Method("get_atlasIndex", &Glyph::get_atlasIndex);
    r.Method("set_atlasIndex", &Glyph::set_atlasIndex);
}
