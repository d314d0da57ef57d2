#pragma once
// The failure assist's count: how often the player failed the current level, kept in the preferences, and a
// table of (level threshold, step) pairs that says how many failures make one step of assist at a level.

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class StreakStep final : public Tarvik::Object
{
    TARVIK_CLASS(StreakStep, Tarvik::Object)

public:
    StreakStep() = default;
    StreakStep(int32_t threshold, int32_t step) : Threshold(threshold), Step(step) {}

    int32_t Threshold = 0;
    int32_t Step = 0;
};

// A settings asset among the resources whose pairs replace the built-in table.
class StreakSettings final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(StreakSettings, ZorvaEngine::ScriptableObject)

public:
    static Tarvik::String* ResourcePath();

    Tarvik::List<StreakStep*>* Steps = nullptr;
};

class StreakCounter final : public Tarvik::Object
{
    TARVIK_CLASS(StreakCounter, Tarvik::Object)

public:
    static constexpr const char* kPrefsKey = "failStreak";
    static constexpr int32_t kMax = 2147483647;

    // The built-in table: (0, 1), (1, 2), (2, 2), (3, 3), (2147483647, 4); the pairs of the settings asset
    // instead when the resources hold one with a list.
    StreakCounter();

    // The stored count; 0 when none is stored.
    static int32_t Count();
    // Whether the count has reached the step of the level's pair; false without a pair.
    bool IsDue(int32_t level);
    // The step of the level's pair, 1 without one.
    int32_t StepFor(int32_t level);
    // Adds one, or the level's step; the count stops at the largest int either way.
    void Increment(int32_t level, bool byStep);
    static void Reset();

    Tarvik::List<StreakStep*>* Table = Tarvik::New<Tarvik::List<StreakStep*>>();

private:
    // The first pair whose threshold is at least the level or is -1; null without one.
    StreakStep* Find(int32_t level);
};
} // namespace Game
