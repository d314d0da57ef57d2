/*
 * Looks a float factor up by key with a linear scan of a registered list; an unknown kind or a
 * missing key ends in an exception instead of a default.
 */
#include "game/ui/battle/ValueTable.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
float ValueTable::GetFactor(int32_t kind, int32_t key)
{
    if (kind != kFactorKind)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
            "kind", ("No value table of kind " + std::to_string(kind)).c_str());
    // A null list counts as empty and null entries are passed over. With the keys 5, 7, 5 in the
    // list, a lookup of 5 returns the value of the first entry.
    for (int32_t i = 0; Factors != nullptr && i < Factors->Count(); ++i)
        if (ValueTableEntry* entry = (*Factors)[i]; entry != nullptr && entry->Key == key)
            return entry->Value;
    Tarvik::Throw<Tarvik::KeyNotFoundException>(
        ("The value table of kind " + std::to_string(kind) + " holds no key " + std::to_string(key)).c_str());
    return 1.0f;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ValueTableEntry, kGameImage, "Game", "ValueTableEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("Key", &ValueTableEntry::Key);
    r.Field("Value", &ValueTableEntry::Value);
}

TARVIK_REGISTER(ValueTable, kGameImage, "Game", "ValueTable")
{
    r.Field("Factors", &ValueTable::Factors);
    r.Method("GetFactor", &ValueTable::GetFactor);
}
