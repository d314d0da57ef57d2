#include "game/board/steps/State2Sequence.h"

#include "game/board/model/BoardCell.h"
#include "game/board/steps/BoardResolver.h"
#include "game/board/steps/MatchCleanupStep.h"
#include "game/board/steps/SpecialSpawnStep.h"
#include "game/util/GameImage.h"
#include "game/views/steps/MatchShapeStep.h"

#include "Tarvik/Registration.h"

#include <type_traits>

using namespace Game;

namespace
{
// Asked around every step of the state: the two classes are final, so their class record alone tells them, with
// no walk of the class hierarchy.
template <class S> S* Exactly(BoardStep* step)
{
    static_assert(std::is_final_v<S>);
    return step != nullptr && step->GetClass() == S::StaticClass() ? static_cast<S*>(step) : nullptr;
}
} // namespace

// The resolver and the spawner work on the board of the steps they follow and precede.
Tarvik::Task* State2Sequence::AfterExecute(BoardStep* step)
{
    auto* finder = Exactly<MatchShapeStep>(step);
    if (finder == nullptr)
        return nullptr;
    if (Resolver == nullptr)
        Resolver = Tarvik::New<BoardResolver>(finder->Board);
    else if (!m_ResolverBoardSet)
        Resolver->Board = finder->Board;
    m_ResolverBoardSet = true;
    return Resolver->Execute();
}

Tarvik::Task* State2Sequence::BeforeExecute(BoardStep* step)
{
    auto* cleanup = Exactly<MatchCleanupStep>(step);
    if (cleanup == nullptr)
        return nullptr;
    if (Spawner == nullptr)
        Spawner = Tarvik::New<SpecialSpawnStep>(cleanup->Board);
    else if (!m_SpawnerBoardSet)
        Spawner->Board = cleanup->Board;
    m_SpawnerBoardSet = true;
    return Spawner->Execute();
}

TARVIK_REGISTER(State2Sequence, kGameImage, "Game", "State2Sequence")
{
    r.Field("Resolver", &State2Sequence::Resolver);
    r.Field("Spawner", &State2Sequence::Spawner);
}
