#pragma once
// The localised texts the screens build from numbers: an item's name, description and level line, and the
// title and two texts of a guide entry (entries 3, 4 and 5 are the special ones and take the second keys).

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class TextKeys final : public Tarvik::Object
{
    TARVIK_CLASS(TextKeys, Tarvik::Object)

public:
    static constexpr const char* kItemNameFormat = "item.%d.name";
    static constexpr const char* kItemDescriptionFormat = "item.%d.description";
    static constexpr const char* kGuideTitleFormat = "guide.%d.title";
    static constexpr const char* kItemLevelKey = "item.level";
    static constexpr const char* kGuideTextA = "guide.text.a";
    static constexpr const char* kGuideTextASpecial = "guide.text.a.special";
    static constexpr const char* kGuideTextB = "guide.text.b";
    static constexpr const char* kGuideTextBSpecial = "guide.text.b.special";

    static bool IsSpecialEntry(int32_t kind) { return kind >= 3 && kind <= 5; }
    static Tarvik::String* ItemName(int32_t kind);
    static Tarvik::String* ItemDescription(int32_t kind);
    static Tarvik::String* ItemLevel(int32_t level);
    static Tarvik::String* GuideTitle(int32_t entry);
    static Tarvik::String* GuideTextA(int32_t entry);
    static Tarvik::String* GuideTextB(int32_t entry);
};
} // namespace Game
