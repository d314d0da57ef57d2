#include "game/views/steps/LevelStartSteps.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

Tarvik::Task* RepeatingStepSequence::ExecuteAsync()
{
    return Repeat();
}

Tarvik::Async<> RepeatingStepSequence::Repeat()
{
    while (true)
    {
        // Every pass starts from the default: a step that asked for a repeat once must ask again, or the
        // settle would spin without ever waiting.
        Setting = kDefaultNext;
        co_await BoardStepSequence::ExecuteAsync();
        if (!get_Armed())
            Setting = kEnd;
        if (Setting != get_StateId())
            co_return;
    }
}

TARVIK_REGISTER(LevelStartSequence, kGameImage, "Game", "LevelStartSequence")
{
    r.Field("Setting", &LevelStartSequence::Setting);
}

TARVIK_REGISTER(RepeatingStepSequence, kGameImage, "Game", "RepeatingStepSequence")
{
    r.Field("Setting", &RepeatingStepSequence::Setting);
    r.Method("ExecuteAsync", &RepeatingStepSequence::ExecuteAsync);
}
