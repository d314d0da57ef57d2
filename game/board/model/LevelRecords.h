#pragma once
// The small records of a level document that belong to no board class: the fireworks spawn rule, the ram
// settings, the star thresholds and the turn limit. Each is read in place from the document; what a missing
// key leaves is what the constructor sets here.

#include "Tarvik/Array.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class SpawnChance;
class SpawnLimit;

// A spawn limit with no total (-1) and its chances; both are filled in place by the document.
class SpawnRule final : public Tarvik::Object
{
    TARVIK_CLASS(SpawnRule, Tarvik::Object)

public:
    SpawnRule();

    SpawnLimit* get_Data() { return m_Data; }
    Tarvik::List<SpawnChance*>* get_Chances() { return m_Chances; }

private:
    SpawnLimit* m_Data = nullptr;
    Tarvik::List<SpawnChance*>* m_Chances = nullptr;
};

class RamSettings final : public Tarvik::Object
{
    TARVIK_CLASS(RamSettings, Tarvik::Object)

public:
    int32_t MaxOnBoard = 1;
    int32_t Total = 0;
    int32_t Tier = 1;
    int32_t SpawnedTier = 1;
    int32_t SpawnedUnit = 2;
    // Run-time counts: not in the document.
    int32_t Limit = 0;
    int32_t Spawned = 0;
};

// The scores for one, two and three stars; the third is the top of the score bar.
class StarThresholds final : public Tarvik::Object
{
    TARVIK_CLASS(StarThresholds, Tarvik::Object)

public:
    int32_t One = 0;
    int32_t Two = 0;
    int32_t Three = 0;
};

class TurnLimit final : public Tarvik::Object
{
    TARVIK_CLASS(TurnLimit, Tarvik::Object)

public:
    // The turns of the offer now on the table: the value of the grant about to be counted, the last value
    // serving every grant past the array. 0, with an error logged, for an empty array.
    int32_t CurrentOfferValue();

    int32_t Turns = 0;
    int32_t OffersTaken = 0; // counted extra-turn grants, run time only
    bool Flag = false;
    Tarvik::Array<int32_t>* OfferValues = nullptr;
};
} // namespace Game
