/*
 * Deals damage that hops from target to target, one hit for each entry of HitFactors. ApplyAt
 * marks the pattern for an aimed position, OnActivated collects the cells of the activation into
 * ChainTargets, and ExecuteAsync starts Run from the first of them, so the activation has to come
 * before the run. Run is a coroutine that waits between hits while the bolt travels, and searches
 * the board afresh at each hit. The Bolt view is made by the first jump, moved by the later ones
 * and given up when the chain ends.
 */
#include "game/board/steps/ChainAbilityStep.h"

#include "game/board/config/Boosters.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/steps/AbilityDamage.h"
#include "game/board/steps/AbilitySignals.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/profile/UnitColors.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

#include "Tarvik/Registration.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Game;

namespace
{
constexpr int32_t kChainTargetMode = 3;
constexpr const char* kBoltKey = "Effects/ChainBolt";
constexpr const char* kJumpKey = "Effects/ChainJump";

void Log(const std::string& line)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(line.c_str()));
}

bool IsUsedUp(AttackTarget* target)
{
    return target->get_Damageable()->get_Health() <= 0;
}
} // namespace

ChainAbilityStep::ChainAbilityStep(LevelData* grid)
    : TargetedAbilityStep(grid), ChainTargets(Tarvik::New<Tarvik::List<BoardCell*>>()),
      HitFactors(Tarvik::New<Tarvik::List<float>>())
{
    // The number of factors is also the number of hits: adding one here lengthens the chain.
    // Together the five hits deal up to three times the total.
    for (float factor : {1.0f, 0.8f, 0.6f, 0.4f, 0.2f})
        HitFactors->Add(factor);
    UnitPower = UnitColors::AverageDamage();
}

void ChainAbilityStep::BeginLevel(LevelData* board)
{
    TargetedAbilityStep::BeginLevel(board);
    ChainTargets->Clear();
    UnitPower = UnitColors::AverageDamage();
    Bolt = nullptr;
}

void ChainAbilityStep::OnActivated(AbilityActivated* message)
{
    AbilityActivated* m = Tarvik::Ref<AbilityActivated>(message).operator->();
    // Activations of other abilities leave the list alone. The cells are added before the base
    // handles the message, so the list is already filled by then.
    if (m->Ability != nullptr && m->Ability->get_Kind() == get_AbilityId() && m->Cells != nullptr)
        for (BoardCell* cell : *m->Cells)
            ChainTargets->Add(cell);
    TargetedAbilityStep::OnActivated(message);
}

// Drops the former aim first, so an invalid position leaves no preview and no targets behind.
// GetCell takes the row first, hence y before x.
void ChainAbilityStep::ApplyAt(ZorvaEngine::Vector2Int position)
{
    ChainTargets->Clear();
    ClearPreview();
    if (IsValidTarget(position))
        MarkPattern(Grid->GetCell(position.m_Y, position.m_X));
}

bool ChainAbilityStep::IsValidTarget(ZorvaEngine::Vector2Int position)
{
    BoardCell* cell = Grid->GetCell(position.m_Y, position.m_X);
    return cell != nullptr && TargetFinder::MakeTarget(cell, true, 0.0f) != nullptr;
}

Tarvik::Object* ChainAbilityStep::BlockReason(ZorvaEngine::Vector2Int position)
{
    return CanApplyAt(position) ? nullptr : Tarvik::New<AbilityReason>(Tarvik::String::New("ability_no_target"));
}

void ChainAbilityStep::ShowBolt(BoardCell* from, BoardCell* to, float seconds)
{
    const ZorvaEngine::Vector2 end = BoardQuery::DisplayPoint(to);
    // Only the first jump of a chain creates the view, at the cell it leaves; later jumps move the
    // same view on from where it stands.
    if (Bolt == nullptr)
        Bolt = AbilityDamage::ShowEffect(kBoltKey, BoardQuery::DisplayPoint(from));
    Bolt->MoveTo(end.x, end.y, seconds, 1.0f);
}

Tarvik::Task* ChainAbilityStep::ExecuteAsync()
{
    return Run();
}

Tarvik::Async<> ChainAbilityStep::Run()
{
    // With a power of 3 and a unit power of 11 the total is 33, and the five hits deal 33, 26, 20,
    // 13 and 7.
    const int32_t total = get_Power() * UnitPower;
    Log("Chain: unit power " + std::to_string(UnitPower) + ", power " + std::to_string(get_Power()) + ", total " +
        std::to_string(total));
    BoardCell* current = (*ChainTargets)[0];
    std::vector<BoardCell*> visited{current};
    const int32_t hits = HitFactors->Count();
    for (int32_t h = 0; h < hits; ++h)
    {
        // The candidates are gathered before this hit lands, so those it uses up have to be
        // dropped after the damage.
        Tarvik::List<AttackTarget*>* found =
            TargetFinder::FindTargets(Grid, PositionOf(current), kChainTargetMode, false);
        std::vector<AttackTarget*> records;
        for (AttackTarget* record : *found)
            if (record->Kind != AttackTarget::kBarricade)
                records.push_back(record);
        // Cells already hit are no candidates, the current one included, as it is in visited from
        // the start. Each visited cell removes at most one record.
        for (BoardCell* seen : visited)
            for (auto it = records.begin(); it != records.end(); ++it)
                if ((*it)->Cell == seen)
                {
                    records.erase(it);
                    break;
                }
        AttackTarget* target = TargetFinder::MakeTarget(current, true, 0.0f);
        if (target == nullptr)
            continue;
        const float factor = (*HitFactors)[h];
        // Halves go to the even integer.
        const int32_t amount = static_cast<int32_t>(std::nearbyint(factor * static_cast<float>(total)));
        const ZorvaEngine::Vector2Int at = PositionOf(current);
        Log("Chain hit " + std::to_string(amount) + " (" + std::to_string(factor) + " of " + std::to_string(total) +
            ") at " + std::to_string(at.m_X) + "," + std::to_string(at.m_Y));
        AbilityDamage::ApplyTargetDamage(Grid, current, target, amount);
        std::erase_if(records, IsUsedUp);

        AttackTarget* next = nullptr;
        // The strict comparison keeps the earlier record when two are equally far.
        for (AttackTarget* record : records)
            if (next == nullptr || record->Distance < next->Distance)
                next = record;
        // Nothing new is in reach: look again around each visited cell, oldest first, and take the
        // first record with health left in the order the finder gives them. Here a cell that was
        // hit before may be hit again.
        if (next == nullptr)
            for (BoardCell* seen : visited)
            {
                for (AttackTarget* record : *TargetFinder::FindTargets(Grid, PositionOf(seen), kChainTargetMode, false))
                    if (!IsUsedUp(record))
                    {
                        next = record;
                        break;
                    }
                if (next != nullptr)
                {
                    // The chain forgets its past and goes on from the new cell alone. This
                    // replaces the vector the enclosing loop walks over, so the loop must be left
                    // at once.
                    visited.assign(1, next->Cell);
                    break;
                }
            }
        if (next == nullptr || next->Cell == nullptr)
            break;
        AbilityDamage::ShowEffect(kJumpKey, BoardQuery::DisplayPoint(current));
        // After the last hit there is no jump to draw or wait for, though the jump effect above
        // still shows when a next target exists.
        if (h + 1 != hits)
        {
            float seconds = ZorvaEngine::Vector2::Distance(BoardQuery::DisplayPoint(current),
                                                           BoardQuery::DisplayPoint(next->Cell)) *
                            kSecondsPerCell;
            if (ZorvaEngine::Mathf::Approximately(seconds, 0.0f))
                seconds = kShortJumpSeconds;
            ShowBolt(current, next->Cell, seconds);
            current = next->Cell;
            visited.push_back(current);
            // The next hit lands when the bolt arrives: a distance of 4 takes 0.18 seconds, a wait
            // of about 180 milliseconds.
            co_await BoardDelay::Wait(static_cast<int32_t>(seconds * 1000.0f));
        }
    }
    if (Bolt != nullptr)
    {
        // The view goes back to the pool, and the cleared field makes the next chain create its
        // own instead of moving one it no longer holds.
        ViewRegistry::Register(Bolt);
        Bolt = nullptr;
    }
}

TARVIK_REGISTER(ChainAbilityStep, kGameImage, "Game", "ChainAbilityStep")
{
    r.Field("ChainTargets", &ChainAbilityStep::ChainTargets);
    r.Field("HitFactors", &ChainAbilityStep::HitFactors);
    r.Field("UnitPower", &ChainAbilityStep::UnitPower);
    r.Field("Bolt", &ChainAbilityStep::Bolt);
}
