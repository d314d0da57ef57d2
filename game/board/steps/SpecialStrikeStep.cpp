/*
 * Runs the attack pass in which matched special pieces strike targets drawn by weight.
 * PrepareAttack handles one cell: an ordinary piece goes to the base class, a special one searches
 * the board, chooses and attacks up to three times. Choose first draws a row of the level's
 * weights, then PickInCategory draws among the found targets that fit this row; a row without a
 * fitting target is dropped and the draw repeated. Struck carries the news of a special's attack
 * from PrepareAttack back to Execute.
 */
#include "game/board/steps/SpecialStrikeStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/views/BoardElementBase.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

namespace
{
// The kind is compared first, because each kind takes its id from a different getter and equal
// numbers of two kinds mean different things. A subject of another class than its kind expects
// doesn't fit, and neither does a kind without a case here.
bool Fits(const SpecialStrikeStep::Entry& entry, const FoundTarget& target)
{
    if (target.Kind != entry.Category)
        return false;
    switch (target.Kind)
    {
    case AttackTarget::kElement:
    {
        auto* element = Tarvik::As<ElementBase>(target.Subject);
        return element != nullptr && element->get_UnitId() == entry.Id;
    }
    case AttackTarget::kOverlay:
    {
        auto* overlay = Tarvik::As<BoardElementBase>(target.Subject);
        return overlay != nullptr && overlay->get_TypeId() == entry.Id;
    }
    case AttackTarget::kEffect:
    {
        auto* effect = Tarvik::As<CellEffectBase>(target.Subject);
        return effect != nullptr && effect->get_TypeId() == entry.Id;
    }
    case AttackTarget::kBarricade:
    {
        auto* barricade = Tarvik::As<Barricade>(target.Subject);
        return barricade != nullptr && barricade->get_KindValue() == entry.Id;
    }
    default:
        return false;
    }
}
} // namespace

Tarvik::Task* SpecialStrikeStep::Execute()
{
    Struck = false;
    Tarvik::Task* replay = AttackPass();
    // Read as soon as AttackPass returns, before the replay task is handed on, so PrepareAttack
    // has to set Struck during that call and not later inside the task.
    if (Struck)
        SignalBus->Fire<SpecialsStruckSignal>();
    return replay;
}

void SpecialStrikeStep::PrepareAttack(BoardCell* cell, int32_t index, int32_t power)
{
    ElementBase* element = Tarvik::Ref<BoardCell>(cell)->Element;
    if (element->get_UnitId() != 9)
    {
        UnitAttackStep::PrepareAttack(cell, index, power);
        return;
    }
    const ZorvaEngine::Vector2Int source = Tarvik::Ref<LevelData>(Board)->ToStageLocal(cell);
    for (int32_t i = 0; i < kStrikesPerSpecial; ++i)
    {
        // Each strike searches the board as the strikes before it left it; only the chosen target is kept.
        FoundTarget target;
        bool chosen = false;
        {
            // The search lives only in this inner block and fills the m_Targets that every search
            // here is given. The target is therefore copied out, and the search is over before the
            // attack changes the board.
            const TargetSearch candidates(Board, source, element->ColorId, false, &m_Targets);
            const int32_t at = Choose(candidates);
            chosen = at >= 0;
            if (chosen)
                target = candidates[at];
        }
        // Without a target the attack is still called, with null; a false result ends the
        // remaining strikes of this piece.
        if (!ApplyAttackOn(power, element->ColorId, cell, chosen ? &target : nullptr, index, false))
            break;
    }
    // Set even when no strike found a target: having handled a special piece is enough for the
    // signal.
    Struck = true;
}

void SpecialStrikeStep::FillEntries(std::vector<Entry>& entries)
{
    entries.clear();
    SpawnRule* table = Tarvik::Ref<LevelData>(Board)->Fireworks;
    // Without a table the list stays empty, and Choose then falls back to the first target found.
    if (table == nullptr || table->get_Chances() == nullptr)
        return;
    for (SpawnChance* chance : *table->get_Chances())
        if (chance != nullptr && chance->Chance != 0.0f)
            entries.push_back({chance->Kind, chance->Id, chance->Chance, chance->Locked});
}

AttackTarget* SpecialStrikeStep::ChooseTarget(ZorvaEngine::Vector2Int source, int32_t colour)
{
    const TargetSearch candidates(Board, source, colour, false, &m_Targets);
    const int32_t at = Choose(candidates);
    return at >= 0 ? candidates.Record(at) : nullptr;
}

int32_t SpecialStrikeStep::Choose(const TargetSearch& candidates)
{
    if (candidates.Count() == 0)
        return -1;
    // The weights of one choice, in a list this thread keeps for every strike: nothing below calls back here.
    thread_local std::vector<Entry> t_Entries;
    std::vector<Entry>& entries = t_Entries;
    FillEntries(entries);
    while (!entries.empty())
    {
        float total = 0.0f;
        for (const Entry& e : entries)
            total += e.Weight;
        const float draw = BoardRandom::Range(0.0f, total);
        // The last row stands unless a running sum reaches the draw. With weights 50, 30 and 20, a
        // draw of 65 passes 50 and stops at 80, the second row.
        std::size_t chosen = entries.size() - 1;
        float sum = 0.0f;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            sum += entries[i].Weight;
            if (draw <= sum)
            {
                chosen = i;
                break;
            }
        }
        if (const int32_t at = PickInCategory(entries[chosen], candidates); at >= 0)
            return at;
        // Each round either returns or removes one row, so the loop ends after at most as many
        // rounds as there are rows.
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(chosen));
        // The free shares are spread again so that all shares add up to 100.
        float fixedTotal = 0.0f;
        int32_t freeCount = 0;
        for (const Entry& e : entries)
        {
            if (e.Fixed)
                fixedTotal += e.Weight;
            else
                ++freeCount;
        }
        // Free rows get equal shares, whatever their weights were before. With a fixed 40 and free
        // rows of 35, 15 and 10, losing the 35 leaves (100 - 40) / 2 = 30 for each of the other
        // two. When only fixed rows remain, freeCount is 0 but the division isn't reached.
        for (Entry& e : entries)
            if (!e.Fixed)
                e.Weight = (100.0f - fixedTotal) / static_cast<float>(freeCount);
    }
    // Index 0 is valid here, since an empty search has already returned -1 at the top.
    return 0;
}

int32_t SpecialStrikeStep::PickInCategory(const Entry& entry, const TargetSearch& candidates)
{
    // The draw picks among the matching targets in their order: counted first, then the one drawn found again.
    const int32_t count = candidates.Count();
    int32_t matching = 0;
    for (int32_t i = 0; i < count; ++i)
        matching += Fits(entry, candidates[i]);
    if (matching == 0)
        return -1;
    int32_t pick = BoardRandom::Range(0, matching);
    // The pick counts down only on fitting targets, because && skips the decrement for the others.
    // With fits at places 1, 4 and 6 and a pick of 1, place 1 lowers it to 0 and place 4 is
    // returned.
    for (int32_t i = 0; i < count; ++i)
        if (Fits(entry, candidates[i]) && pick-- == 0)
            return i;
    return -1;
}

void SpecialStrikeStep::BeginLevel(LevelData* board)
{
    UnitAttackStep::BeginLevel(board);
    Struck = false;
}

TARVIK_REGISTER(SpecialStrikeStep, kGameImage, "Game", "SpecialStrikeStep")
{
    r.Field("Struck", &SpecialStrikeStep::Struck);
    r.Method("Execute", &SpecialStrikeStep::Execute);
    r.Method("AttackDurationMs", &SpecialStrikeStep::AttackDurationMs);
    r.Method("TrackStartMs", &SpecialStrikeStep::TrackStartMs);
}
