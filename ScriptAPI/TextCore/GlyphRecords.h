/*
 * Defines value structs whose field order and size are a contract with the engine, and one object
 * type, Glyph, which scripts share by pointer. The two meet in GlyphMarshallingStruct, which is
 * built from a Glyph and from which a Glyph can be built. Kerning records nest, a value record
 * inside an adjustment record and two of those inside a pair, so a change to an inner struct moves
 * the fields of the outer ones. The size assertions stop the build when a total changes, but they
 * do not notice two fields of equal size trading places.
 */
#pragma once
// The glyph engine's records as scripts see them (namespace ZorvaEngine.TextCore and its LowLevel part): the
// face metrics, glyph rectangles and metrics in atlas pixels, kerning records, the Glyph class and the
// 48-byte form in which a glyph crosses to the engine. The layouts are the engine's: arrays of them are
// handed over in place.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kTextCoreModuleImage = "ZorvaEngine.TextCoreModule.dll";

namespace TextCore
{
// Expands to a getter that returns by value and a setter that stores without checks. As the getter
// hands out a copy, editing the result of get_glyphRect() leaves the glyph as it was; the edited
// rectangle has to go back through set_glyphRect().
#define ZORVA_GLYPH_ACCESSORS(Type, name, member)                                                                      \
    Type get_##name() const { return member; }                                                                         \
    void set_##name(Type value) { member = value; }

struct FaceInfo
{
    TARVIK_STRUCT(FaceInfo)

    ZORVA_GLYPH_ACCESSORS(Tarvik::String*, familyName, m_FamilyName)
    ZORVA_GLYPH_ACCESSORS(Tarvik::String*, styleName, m_StyleName)
    ZORVA_GLYPH_ACCESSORS(int32_t, pointSize, m_PointSize)
    ZORVA_GLYPH_ACCESSORS(float, scale, m_Scale)
    ZORVA_GLYPH_ACCESSORS(float, lineHeight, m_LineHeight)
    ZORVA_GLYPH_ACCESSORS(float, ascentLine, m_AscentLine)
    ZORVA_GLYPH_ACCESSORS(float, capLine, m_CapLine)
    ZORVA_GLYPH_ACCESSORS(float, meanLine, m_MeanLine)
    ZORVA_GLYPH_ACCESSORS(float, baseline, m_Baseline)
    ZORVA_GLYPH_ACCESSORS(float, descentLine, m_DescentLine)
    ZORVA_GLYPH_ACCESSORS(float, superscriptOffset, m_SuperscriptOffset)
    ZORVA_GLYPH_ACCESSORS(float, superscriptSize, m_SuperscriptSize)
    ZORVA_GLYPH_ACCESSORS(float, subscriptOffset, m_SubscriptOffset)
    ZORVA_GLYPH_ACCESSORS(float, subscriptSize, m_SubscriptSize)
    ZORVA_GLYPH_ACCESSORS(float, underlineOffset, m_UnderlineOffset)
    ZORVA_GLYPH_ACCESSORS(float, underlineThickness, m_UnderlineThickness)
    ZORVA_GLYPH_ACCESSORS(float, strikethroughOffset, m_StrikethroughOffset)
    ZORVA_GLYPH_ACCESSORS(float, strikethroughThickness, m_StrikethroughThickness)
    ZORVA_GLYPH_ACCESSORS(float, tabWidth, m_TabWidth)

    Tarvik::String* m_FamilyName;
    Tarvik::String* m_StyleName;
    int32_t m_PointSize;
    // Declaration order is memory order, so a value added among these moves every later one.
    float m_Scale, m_LineHeight, m_AscentLine, m_CapLine, m_MeanLine, m_Baseline, m_DescentLine, m_SuperscriptOffset,
        m_SuperscriptSize, m_SubscriptOffset, m_SubscriptSize, m_UnderlineOffset, m_UnderlineThickness,
        m_StrikethroughOffset, m_StrikethroughThickness, m_TabWidth;
};

// Holds a corner and a size, not two corners: GlyphRect(5, 5, 100, 100) covers 5 to 104 on both
// axes.
struct GlyphRect
{
    TARVIK_STRUCT(GlyphRect)

    GlyphRect() = default;
    constexpr GlyphRect(int32_t x, int32_t y, int32_t width, int32_t height)
        : m_X(x), m_Y(y), m_Width(width), m_Height(height)
    {
    }
    int32_t get_x() const { return m_X; }
    int32_t get_y() const { return m_Y; }
    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    static GlyphRect get_zero();
    bool Equals(GlyphRect other) const;
    int32_t GetHashCode() const;

    int32_t m_X, m_Y, m_Width, m_Height;
    // Being static, it adds nothing to the 16 bytes of a rectangle.
    static GlyphRect s_ZeroGlyphRect;
};

struct GlyphMetrics
{
    TARVIK_STRUCT(GlyphMetrics)

    GlyphMetrics() = default;
    // All five arguments are floats, so the compiler does not catch a swap: in GlyphMetrics(10,
    // 12, 1, 11, 13) the bearings are 1 and 11 and the advance is 13.
    constexpr GlyphMetrics(float width, float height, float bearingX, float bearingY, float advance)
        : m_Width(width), m_Height(height), m_HorizontalBearingX(bearingX), m_HorizontalBearingY(bearingY),
          m_HorizontalAdvance(advance)
    {
    }
    float get_width() const { return m_Width; }
    float get_height() const { return m_Height; }
    float get_horizontalBearingX() const { return m_HorizontalBearingX; }
    float get_horizontalBearingy() const { return m_HorizontalBearingY; }
    float get_horizontalAdvance() const { return m_HorizontalAdvance; }
    bool Equals(GlyphMetrics other) const;
    int32_t GetHashCode() const;

    float m_Width, m_Height, m_HorizontalBearingX, m_HorizontalBearingY, m_HorizontalAdvance;
};

struct GlyphValueRecord
{
    TARVIK_STRUCT(GlyphValueRecord)

    float get_xPlacement() const { return m_XPlacement; }
    float get_yPlacement() const { return m_YPlacement; }
    float get_xAdvance() const { return m_XAdvance; }
    float get_yAdvance() const { return m_YAdvance; }

    float m_XPlacement, m_YPlacement, m_XAdvance, m_YAdvance;
};

struct GlyphAdjustmentRecord
{
    TARVIK_STRUCT(GlyphAdjustmentRecord)

    uint32_t get_glyphIndex() const { return m_GlyphIndex; }
    GlyphValueRecord get_glyphValueRecord() const { return m_GlyphValueRecord; }

    uint32_t m_GlyphIndex;
    GlyphValueRecord m_GlyphValueRecord;
};
// A 4-byte index and four 4-byte floats: 4 + 16 = 20, with no padding.
static_assert(sizeof(GlyphAdjustmentRecord) == 20, "adjustment records are 20 bytes");

// Declared early because the two types need each other: the marshalling struct's constructor takes
// a Glyph pointer, and Glyph's constructor takes the complete struct by value.
class Glyph;

namespace LowLevel
{
struct GlyphPairAdjustmentRecord
{
    TARVIK_STRUCT(GlyphPairAdjustmentRecord)

    GlyphAdjustmentRecord get_firstAdjustmentRecord() const { return m_FirstAdjustmentRecord; }
    GlyphAdjustmentRecord get_secondAdjustmentRecord() const { return m_SecondAdjustmentRecord; }

    GlyphAdjustmentRecord m_FirstAdjustmentRecord;
    GlyphAdjustmentRecord m_SecondAdjustmentRecord;
};
static_assert(sizeof(GlyphPairAdjustmentRecord) == 40, "pair records are 40 bytes");

struct GlyphMarshallingStruct
{
    TARVIK_STRUCT(GlyphMarshallingStruct)

    GlyphMarshallingStruct() = default;
    // System.NullReferenceException for no glyph.
    explicit GlyphMarshallingStruct(Glyph* glyph);

    uint32_t index;
    GlyphMetrics metrics;
    GlyphRect glyphRect;
    float scale;
    int32_t atlasIndex;
};
// Index 4, metrics 20, rectangle 16, scale 4 and atlas index 4 make 48.
static_assert(sizeof(GlyphMarshallingStruct) == 48, "glyphs cross as 48-byte records");

// Values of the glyph engine.
enum class GlyphLoadFlags : int32_t
{
    // Each value after this one is a single bit, so they can be combined: 2 and 4 give 6. A scoped
    // enum has no built-in | operator, so combining them takes casts.
    LOAD_DEFAULT = 0,
    LOAD_NO_SCALE = 1,
    LOAD_NO_HINTING = 2,
    LOAD_RENDER = 4,
    LOAD_NO_BITMAP = 8,
    LOAD_FORCE_AUTOHINT = 32,
    LOAD_MONOCHROME = 4096,
    LOAD_NO_AUTOHINT = 32768,
    LOAD_COMPUTE_METRICS = 2097152,
    LOAD_BITMAP_METRICS_ONLY = 4194304,
};

enum class GlyphPackingMode : int32_t
{
    BestShortSideFit = 0,
    BestLongSideFit = 1,
    BestAreaFit = 2,
    BottomLeftRule = 3,
    ContactPointRule = 4,
};

enum class GlyphRenderMode : int32_t
{
    // These numbers are neither consecutive nor in rising order; use the names, not a counter or a
    // position in the list.
    SMOOTH_HINTED = 4121,
    SMOOTH = 4117,
    RASTER_HINTED = 4122,
    RASTER = 4118,
    SDF = 4138,
    SDF8 = 8234,
    SDF16 = 16426,
    SDF32 = 32810,
    SDFAA_HINTED = 4169,
    SDFAA = 4165,
};
} // namespace LowLevel

// Packing writes the new rectangle into the caller's own object. A GlyphMarshallingStruct made
// from a glyph is a copy, which later setter calls do not reach.
class Glyph : public Tarvik::Object
{
    TARVIK_CLASS(Glyph, Tarvik::Object)

public:
    // Index 0, zero metrics and rectangle, scale 1, atlas 0.
    Glyph();
    explicit Glyph(LowLevel::GlyphMarshallingStruct glyphStruct);
    Glyph(uint32_t index, GlyphMetrics metrics, GlyphRect glyphRect, float scale, int32_t atlasIndex);

    ZORVA_GLYPH_ACCESSORS(uint32_t, index, m_Index)
    ZORVA_GLYPH_ACCESSORS(GlyphMetrics, metrics, m_Metrics)
    ZORVA_GLYPH_ACCESSORS(GlyphRect, glyphRect, m_GlyphRect)
    ZORVA_GLYPH_ACCESSORS(float, scale, m_Scale)
    ZORVA_GLYPH_ACCESSORS(int32_t, atlasIndex, m_AtlasIndex)

    uint32_t m_Index = 0;
    // The braces matter here and on the rectangle: the defaulted constructors alone would leave
    // the numbers unset, while empty braces make them zero.
    GlyphMetrics m_Metrics{};
    GlyphRect m_GlyphRect{};
    float m_Scale = 1.0f;
    int32_t m_AtlasIndex = 0;
};
#undef ZORVA_GLYPH_ACCESSORS
} // namespace TextCore
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::TextCore::LowLevel::GlyphLoadFlags)
TARVIK_DECLARE_ENUM(ZorvaEngine::TextCore::LowLevel::GlyphPackingMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::TextCore::LowLevel::GlyphRenderMode)
