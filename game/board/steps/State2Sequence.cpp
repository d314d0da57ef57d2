#include "game/board/steps/State2Sequence.h"

#include "game/board/model/BoardCell.h"
#include "game/board/steps/BoardResolver.h"
#include "game/board/steps/MatchCleanupStep.h"
#include "game/board/steps/SpecialSpawnStep.h"
#include "game/util/GameImage.h"
#include "game/views/steps/MatchShapeStep.h"

#include "Tarvik/Registration.h"

using namespace Game;

// The resolver and the spawner work on the board of the steps they follow and precede.
Tarvik::Task* State2Sequence::AfterExecute(BoardStep* step)
{
    auto* finder = Tarvik::As<MatchShapeStep>(step);
    if (finder == nullptr)
        return nullptr;
    if (Resolver == nullptr)
        Resolver = Tarvik::New<BoardResolver>(finder->Board);
    return Resolver->Execute();
}

Tarvik::Task* State2Sequence::BeforeExecute(BoardStep* step)
{
    auto* cleanup = Tarvik::As<MatchCleanupStep>(step);
    if (cleanup == nullptr)
        return nullptr;
    if (Spawner == nullptr)
        Spawner = Tarvik::New<SpecialSpawnStep>(cleanup->Board);
    return Spawner->Execute();
}

TARVIK_REGISTER(State2Sequence, kGameImage, "Game", "State2Sequence")
{
    r.Field("Resolver", &State2Sequence::Resolver);
    r.Field("Spawner", &State2Sequence::Spawner);
}
