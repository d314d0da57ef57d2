/*
 * Keeps a running count in PlayerPrefs and compares it with a step looked up by level in a table.
 * The table starts from built-in entries, which a settings asset replaces when it loads with a
 * list. The count is held in no field, so every counter object reads and writes the same stored
 * value.
 */
#include "game/board/model/StreakCounter.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

using namespace Game;

namespace
{
Tarvik::String* Key()
{
    return Tarvik::String::New(StreakCounter::kPrefsKey);
}
void Store(int32_t value)
{
    ZorvaEngine::PlayerPrefs::SetInt(Key(), value);
}
} // namespace

StreakCounter::StreakCounter()
{
    Table->Add(Tarvik::New<StreakStep>(0, 1));
    Table->Add(Tarvik::New<StreakStep>(1, 2));
    Table->Add(Tarvik::New<StreakStep>(2, 2));
    Table->Add(Tarvik::New<StreakStep>(3, 3));
    Table->Add(Tarvik::New<StreakStep>(kMax, 4));
    auto* settings = Tarvik::As<StreakSettings>(
        ZorvaEngine::Resources::Load(StreakSettings::ResourcePath(), Tarvik::TypeOf<StreakSettings>()));
    // Without the asset or its list the built-in entries stay; an empty list still replaces them,
    // and then Find returns null for every level.
    if (settings != nullptr && settings->Steps != nullptr)
    {
        // A copy: the asset is shared and the counter's table may be changed by its owner.
        Table = Tarvik::New<Tarvik::List<StreakStep*>>();
        for (StreakStep* pair : *settings->Steps)
            Table->Add(pair);
    }
}

Tarvik::String* StreakSettings::ResourcePath()
{
    return Tarvik::String::New("Settings/FailStreak");
}

int32_t StreakCounter::Count()
{
    return ZorvaEngine::PlayerPrefs::GetInt(Key(), 0);
}

// The first match wins, so entries must stand in ascending Threshold order, with -1, which matches
// any level, last. With the built-in table level 2 gets step 2 and level 4 passes on to the kMax
// entry, step 4.
StreakStep* StreakCounter::Find(int32_t level)
{
    for (StreakStep* pair : *Table)
        if (pair != nullptr && (pair->Threshold >= level || pair->Threshold == -1))
            return pair;
    return nullptr;
}

bool StreakCounter::IsDue(int32_t level)
{
    StreakStep* pair = Find(level);
    if (pair == nullptr)
        return false;
    const int32_t count = Count();
    ZorvaEngine::Debug::Log(
        Tarvik::String::New("Fail streak " + std::to_string(count) + " of " + std::to_string(pair->Step)));
    return count >= pair->Step;
}

// With no matching entry the step is 1, whereas IsDue answers false.
int32_t StreakCounter::StepFor(int32_t level)
{
    StreakStep* pair = Find(level);
    return pair != nullptr ? pair->Step : 1;
}

void StreakCounter::Increment(int32_t level, bool byStep)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New("Fail streak increment"));
    // Summed in 64 bits, so a large step cannot overflow before the comparison with kMax.
    const int64_t count = Count();
    const int64_t added = byStep ? StepFor(level) : 1;
    // Saturates: a count at the top stays there whichever way it is raised.
    const int64_t next = count + added;
    if (count >= kMax || next > kMax)
    {
        // A stored count above kMax is brought down to it; one already there is not written again.
        if (count != kMax)
            Store(kMax);
        return;
    }
    Store(static_cast<int32_t>(next));
}

void StreakCounter::Reset()
{
    Store(0);
}

TARVIK_REGISTER(StreakStep, kGameImage, "Game", "StreakStep")
{
    r.Field("Threshold", &StreakStep::Threshold);
    r.Field("Step", &StreakStep::Step);
}

TARVIK_REGISTER(StreakSettings, kGameImage, "Game", "StreakSettings")
{
    r.Field("Steps", &StreakSettings::Steps);
}

TARVIK_REGISTER(StreakCounter, kGameImage, "Game", "StreakCounter")
{
    r.Field("Table", &StreakCounter::Table);
    r.Method("Count", &StreakCounter::Count);
    r.Method("IsDue", &StreakCounter::IsDue);
    r.Method("StepFor", &StreakCounter::StepFor);
    r.Method("Increment", &StreakCounter::Increment);
    r.Method("Reset", &StreakCounter::Reset);
}
