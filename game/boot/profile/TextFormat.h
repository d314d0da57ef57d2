#pragma once
// Numbers, identifiers and unit keys turned into display text: `TextFormat` groups digits, shortens large
// numbers, shows byte counts and reshapes identifiers; `UnitTexts` looks up localised texts about a unit
// colour or a number; `RandomNames` offers a default player name made of two words.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class TextFormat final : public Tarvik::Object
{
    TARVIK_CLASS(TextFormat, Tarvik::Object)

public:
    // Joins words in names, split identifiers and log lines.
    static constexpr const char* kSeparator = " ";
    static constexpr const char* kGroupSeparator = " ";
    static constexpr const char* kThousandsMark = "K";
    static constexpr const char* kKilobytes = " KB";
    static constexpr const char* kMegabytes = " MB";

    // "TwoWords" becomes "Two Words"; every upper-case letter but the first character gets the separator.
    static Tarvik::String* SplitCamelCase(Tarvik::String* text);
    // Whole numbers with digit groups of three.
    static Tarvik::String* FormatInt(int32_t value);
    static Tarvik::String* FormatLong(int64_t value);
    // Above 99999: thousands, remainder dropped, followed by the thousands mark.
    static Tarvik::String* FormatShort(int32_t value);
    // "level_data_id" becomes "LevelDataId"; empty parts (doubled, leading or trailing underscores) are skipped.
    static Tarvik::String* SnakeToPascal(Tarvik::String* text);
    // Megabytes when above one megabyte, kilobytes otherwise, with at most one decimal.
    static Tarvik::String* FormatBytes(int64_t bytes);
};

class UnitTexts final : public Tarvik::Object
{
    TARVIK_CLASS(UnitTexts, Tarvik::Object)

public:
    static Tarvik::String* TextForNumberA(int32_t number);
    static Tarvik::String* TextForNumberB(int32_t number);
    static Tarvik::String* TextForNumberC(int32_t number);
    // The second key for colours 3, 4 and 5 (the second group), the first for the others.
    static Tarvik::String* TextForColourA(int32_t colour);
    static Tarvik::String* TextForColourB(int32_t colour);
    static Tarvik::String* LabelWithNumber(int32_t number);
};

class RandomNames final : public Tarvik::Object
{
    TARVIK_CLASS(RandomNames, Tarvik::Object)

public:
    static constexpr int32_t kFirstCount = 57;
    static constexpr int32_t kSecondCount = 56;

    // A word of the second list, the separator, a word of the first list; each drawn with the engine's
    // random numbers, the second list's first.
    static Tarvik::String* Create();
    static const char* FirstWord(int32_t index);
    static const char* SecondWord(int32_t index);
};
} // namespace Game
