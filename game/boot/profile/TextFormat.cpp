/*
 * Builds display strings without keeping state between calls: every method computes its result
 * from its arguments, a lookup or a random draw. Number formatting funnels through two private
 * helpers, one that groups digits and one that trims decimals, and the public methods add the
 * units or the thousands mark. The identifier methods walk the UTF-8 bytes once and build a new
 * string. The unit texts compose a localisation key and leave the wording to the table, and the
 * random names pair one word from each of two fixed lists.
 */
#include "game/boot/profile/TextFormat.h"

#include "game/boot/profile/UnitColors.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Array.h"
#include "Tarvik/Registration.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace Game
{
namespace
{
// The nouns come last in a name.
constexpr const char* kFirstWords[RandomNames::kFirstCount] = {
    "Fox",    "Owl",    "Bear",   "Wolf",   "Hawk",    "Lynx",   "Otter",  "Badger", "Falcon",  "Raven",
    "Tiger",  "Panda",  "Koala",  "Moose",  "Bison",   "Camel",  "Crane",  "Eagle",  "Gecko",   "Heron",
    "Ibis",   "Jaguar", "Lemur",  "Mole",   "Newt",    "Ocelot", "Puma",   "Quail",  "Robin",   "Seal",
    "Stork",  "Toad",   "Viper",  "Walrus", "Yak",     "Zebra",  "Beaver", "Cobra",  "Dingo",   "Egret",
    "Ferret", "Gibbon", "Hare",   "Impala", "Jackal",  "Kiwi",   "Llama",  "Marten", "Narwhal", "Orca",
    "Parrot", "Rhino",  "Salmon", "Tapir",  "Vulture", "Wombat", "Wren"};
// The adjectives come first.
constexpr const char* kSecondWords[RandomNames::kSecondCount] = {
    "Brave", "Clever", "Swift",  "Bold",   "Calm",   "Daring", "Eager", "Fierce", "Gentle", "Happy",
    "Jolly", "Keen",   "Lucky",  "Mighty", "Noble",  "Proud",  "Quick", "Rapid",  "Sly",    "Tough",
    "Witty", "Zesty",  "Agile",  "Bright", "Cosmic", "Dizzy",  "Epic",  "Fancy",  "Grand",  "Hasty",
    "Icy",   "Jumpy",  "Kind",   "Lively", "Merry",  "Nimble", "Odd",   "Plucky", "Quiet",  "Royal",
    "Sunny", "Tidy",   "Upbeat", "Vivid",  "Wild",   "Young",  "Zany",  "Amber",  "Blue",   "Crimson",
    "Dusky", "Golden", "Hidden", "Iron",   "Jade",   "Silver"};

// Converts the magnitude to digits and puts the sign back last, so a minus sign is never counted
// as a digit: -1234 is grouped as "1 234" and returned as "-1 234".
std::string Grouped(int64_t value)
{
    const bool negative = value < 0;
    // Magnitude as unsigned, so the smallest value has one too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i)
    {
        // The number of digits still to come decides where a separator goes. For 1234567 (seven
        // digits) it falls before index 1 (six left) and index 4 (three left), giving "1 234 567".
        // The test on i keeps a six-digit number from starting with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += TextFormat::kGroupSeparator;
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// One decimal at most; a trailing ".0" dropped.
std::string OneDecimal(float value)
{
    // Large enough for any finite float: the longest has a sign, 39 digits, the point and one
    // decimal.
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    std::string out = text;
    // Rounding has already happened here, so 2.04 is printed as "2.0" and shortened to "2", while
    // 2.06 stays "2.1".
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, ".0") == 0)
        out.resize(out.size() - 2);
    return out;
}
} // namespace

// Null is passed through as null, and an empty text gives an empty one. Letters are handled one at
// a time, so a run of capitals is split throughout: "HTTPServer" becomes "H T T P Server".
Tarvik::String* TextFormat::SplitCamelCase(Tarvik::String* text)
{
    if (text == nullptr)
        return nullptr;
    const std::string source = text->ToUtf8();
    std::string out;
    for (size_t i = 0; i < source.size(); ++i)
    {
        // The cast is needed because isupper is undefined for negative values, which bytes of
        // multi-byte UTF-8 characters can be where char is signed.
        if (i > 0 && std::isupper(static_cast<unsigned char>(source[i])))
            out += kSeparator;
        out += source[i];
    }
    return Tarvik::String::New(out);
}

Tarvik::String* TextFormat::FormatInt(int32_t value)
{
    return Tarvik::String::New(Grouped(value));
}

Tarvik::String* TextFormat::FormatLong(int64_t value)
{
    return Tarvik::String::New(Grouped(value));
}

// The limit itself is still written in full: 99999 gives "99 999" and 100000 gives "100K". The
// thousands are grouped as well, so 1234567 becomes "1 234K". Negative values are below the limit
// and are never shortened.
Tarvik::String* TextFormat::FormatShort(int32_t value)
{
    if (value <= 99999)
        return FormatInt(value);
    return Tarvik::String::New(Grouped(value / 1000) + kThousandsMark);
}

// Null is passed through as null. An underscore only marks that a new part begins, so several in a
// row have the same effect as one: "_unit__id" becomes "UnitId".
Tarvik::String* TextFormat::SnakeToPascal(Tarvik::String* text)
{
    if (text == nullptr)
        return nullptr;
    const std::string source = text->ToUtf8();
    std::string out;
    bool partStart = true;
    for (char c : source)
    {
        if (c == '_')
        {
            partStart = true;
            continue;
        }
        // Only the first character of a part is changed; the rest keep their case, so "level_ID"
        // becomes "LevelID".
        out += partStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        partStart = false;
    }
    return Tarvik::String::New(out);
}

// Uses steps of 1024: 1536 bytes show as "1.5 KB" and 1572864 as "1.5 MB". Exactly 1048576 bytes
// is not above one megabyte and shows as "1024 KB".
Tarvik::String* TextFormat::FormatBytes(int64_t bytes)
{
    const float kilobytes = static_cast<float>(bytes) / 1024.0f;
    const float megabytes = kilobytes / 1024.0f;
    if (megabytes > 1.0f)
        return Tarvik::String::New(OneDecimal(megabytes) + kMegabytes);
    return Tarvik::String::New(OneDecimal(kilobytes) + kKilobytes);
}

// The number becomes the last part of the key, so 3 looks up "unit.level.3". No range is checked
// here; the table must hold an entry for each number callers pass.
Tarvik::String* UnitTexts::TextForNumberA(int32_t number)
{
    return Zorva::Kits::LocalizationTable::Text(("unit.level." + std::to_string(number)).c_str());
}

Tarvik::String* UnitTexts::TextForNumberB(int32_t number)
{
    return Zorva::Kits::LocalizationTable::Text(("unit.rank." + std::to_string(number)).c_str());
}

Tarvik::String* UnitTexts::TextForNumberC(int32_t number)
{
    return Zorva::Kits::LocalizationTable::Text(("unit.tier." + std::to_string(number)).c_str());
}

// Any colour outside the second group, including an id that is no colour, takes the melee key.
Tarvik::String* UnitTexts::TextForColourA(int32_t colour)
{
    return Zorva::Kits::LocalizationTable::Text(UnitColors::IsSecondGroup(colour) ? "unit.group.ranged"
                                                                                  : "unit.group.melee");
}

Tarvik::String* UnitTexts::TextForColourB(int32_t colour)
{
    return Zorva::Kits::LocalizationTable::Text(UnitColors::IsSecondGroup(colour) ? "unit.group.ranged.hint"
                                                                                  : "unit.group.melee.hint");
}

Tarvik::String* UnitTexts::LabelWithNumber(int32_t number)
{
    return Tarvik::String::New(Zorva::Kits::LocalizationTable::Text("unit.label")->ToUtf8() + " " +
                               std::to_string(number));
}

// Two zero draws give "Brave Fox". The draw order matters to anyone who seeds the random numbers:
// swapping the two lines would give other names for the same seed.
Tarvik::String* RandomNames::Create()
{
    const int32_t second = ZorvaEngine::Random::Range(0, kSecondCount);
    const int32_t first = ZorvaEngine::Random::Range(0, kFirstCount);
    return Tarvik::String::New(std::string(kSecondWords[second]) + TextFormat::kSeparator + kFirstWords[first]);
}

// Gives null outside the list instead of reading past it. The result points to a literal, so it
// stays valid and must not be freed.
const char* RandomNames::FirstWord(int32_t index)
{
    return index >= 0 && index < kFirstCount ? kFirstWords[index] : nullptr;
}

const char* RandomNames::SecondWord(int32_t index)
{
    return index >= 0 && index < kSecondCount ? kSecondWords[index] : nullptr;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(TextFormat, kGameImage, "Game", "TextFormat")
{
    r.Method("SplitCamelCase", &TextFormat::SplitCamelCase);
    r.Method("FormatInt", &TextFormat::FormatInt);
    r.Method("FormatLong", &TextFormat::FormatLong);
    r.Method("FormatShort", &TextFormat::FormatShort);
    r.Method("SnakeToPascal", &TextFormat::SnakeToPascal);
    r.Method("FormatBytes", &TextFormat::FormatBytes);
}
TARVIK_REGISTER(UnitTexts, kGameImage, "Game", "UnitTexts")
{
    r.Method("TextForNumberA", &UnitTexts::TextForNumberA);
    r.Method("TextForNumberB", &UnitTexts::TextForNumberB);
    r.Method("TextForNumberC", &UnitTexts::TextForNumberC);
    r.Method("TextForColourA", &UnitTexts::TextForColourA);
    r.Method("TextForColourB", &UnitTexts::TextForColourB);
    r.Method("LabelWithNumber", &UnitTexts::LabelWithNumber);
}
// Only Create is registered; the two word accessors return plain C strings and are reached from
// C++ alone.
TARVIK_REGISTER(RandomNames, kGameImage, "Game", "RandomNames")
{
    r.Method("Create", &RandomNames::Create);
}
