#pragma once
// Float values by key, kept in tables named by kind. Kind 1 is the only table there is: the factor of each
// character skin and unit, which the level popups and the result window mark when it is not 1. A settings
// asset of the built-in resources, set on the windows that read it.

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class ValueTableEntry final : public Tarvik::Object
{
    TARVIK_CLASS(ValueTableEntry, Tarvik::Object)

public:
    ValueTableEntry() = default;
    ValueTableEntry(int32_t key, float value) : Key(key), Value(value) {}

    int32_t Key = 0;
    float Value = 1.0f;
};

class ValueTable final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(ValueTable, ZorvaEngine::ScriptableObject)

public:
    static constexpr int32_t kFactorKind = 1;
    static constexpr const char* kResourcePath = "Settings/ValueTable";

    ValueTable() : Factors(Tarvik::New<Tarvik::List<ValueTableEntry*>>()) {}

    // The value of the key's first entry in the kind's table. ArgumentOutOfRangeException for any other kind,
    // KeyNotFoundException for a key the table does not hold.
    float GetFactor(int32_t kind, int32_t key);

    Tarvik::List<ValueTableEntry*>* Factors = nullptr;
};
} // namespace Game
