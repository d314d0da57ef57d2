#pragma once
// One attribute of the markup tag being scanned (record 0 is the tag's name and its value), and the two name
// hashes of markup: names h * 7 + c, values (h * 33) xor c, both from 0 and wrapping at 32 bits. Tags are
// matched by hash while scanning, so the scanner never allocates.

#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Zorva::Text
{
enum class TagValueType : int32_t
{
    None = 0,
    Numeric = 1,
    String = 2,
    Color = 4,
};

enum class TagValueUnit : int32_t
{
    Pixels = 0,
    FontUnits = 1,
    Percentage = 2,
};

struct RGX_TagAttribute
{
    TARVIK_STRUCT(RGX_TagAttribute)

    int32_t nameHash = 0;
    int32_t valueHash = 0;
    TagValueType valueType = TagValueType::None;
    int32_t valueStart = 0;
    int32_t valueSize = 0;
    TagValueUnit unitType = TagValueUnit::Pixels;
};

constexpr int32_t MarkupNameStep(int32_t h, uint32_t c)
{
    return int32_t(uint32_t(h) * 7u + c);
}
constexpr int32_t MarkupValueStep(int32_t h, uint32_t c)
{
    return int32_t((uint32_t(h) * 33u) ^ c);
}
// Over ASCII names, for the effect table.
constexpr int32_t MarkupNameHash(const char* name)
{
    int32_t h = 0;
    for (; *name != 0; ++name)
        h = MarkupNameStep(h, uint8_t(*name));
    return h;
}
constexpr int32_t MarkupValueHash(const char* value)
{
    int32_t h = 0;
    for (; *value != 0; ++value)
        h = MarkupValueStep(h, uint8_t(*value));
    return h;
}
} // namespace Zorva::Text

TARVIK_DECLARE_ENUM(Zorva::Text::TagValueType)
TARVIK_DECLARE_ENUM(Zorva::Text::TagValueUnit)
