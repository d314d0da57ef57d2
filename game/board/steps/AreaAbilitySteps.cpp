/*
 * Runs three abilities that pick a pattern of cells and act on it. While aiming, the steps mark
 * cells that pass their IsValidTarget; on activation the volley copies the marked cells into
 * ColumnTargets, and its execution flies one projectile up every stage column, with a delayed hit
 * where the column has a marked cell. The cross and the blast share one OnActivated, which turns
 * the marked cells into match groups on the battle progress, so their ExecuteAsync has nothing
 * left to do.
 */
#include "game/board/steps/AreaAbilitySteps.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Boosters.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/steps/AbilityDamage.h"
#include "game/board/steps/AbilitySignals.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardQuery.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Registration.h"

#include <algorithm>

using namespace Game;

namespace
{
constexpr int32_t kTargetMode = 3; // the mission-first rule of colours 3 to 5
constexpr const char* kProjectileKey = "Effects/VolleyProjectile";
constexpr const char* kHitKey = "Effects/VolleyHit";
constexpr const char* kCrackKey = "Effects/BarricadeCrack";
constexpr const char* kVolleySound = "ability_volley";
const ZorvaEngine::Vector2Int kDown{0, -1};

// Kinds 1 and 9 are the ones the cross and the blast accept. The element is read without a null
// test, so callers rule out empty cells first.
bool IsPiece(ElementBase* element)
{
    const int32_t kind = element->get_UnitId();
    return kind == 1 || kind == 9;
}
} // namespace

VolleyAbilityStep::VolleyAbilityStep(LevelData* grid)
    : TargetedAbilityStep(grid), ColumnTargets(Tarvik::New<Tarvik::List<BoardCell*>>())
{
    UnitPower = UnitColors::AverageDamage();
}

void VolleyAbilityStep::BeginLevel(LevelData* board)
{
    TargetedAbilityStep::BeginLevel(board);
    ColumnTargets->Clear();
    // Read again for each level, so the volley's damage follows the average at level start and not
    // the one at construction.
    UnitPower = UnitColors::AverageDamage();
}

bool VolleyAbilityStep::IsValidTarget(ZorvaEngine::Vector2Int position)
{
    BoardCell* cell = Grid->GetCell(position);
    if (cell == nullptr)
        return false;
    // A barricade that cannot break also makes the cell valid here, so the cell can be marked.
    // CanApplyAt is stricter and counts only what ColumnTarget returns.
    return BoardQuery::FindBarrierInDirection(cell, kDown, Grid) != nullptr ||
           TargetFinder::MakeTarget(cell, true, 0.0f) != nullptr;
}

AttackTarget* VolleyAbilityStep::ColumnTarget(BoardCell* cell, Tarvik::List<AttackTarget*>* targets)
{
    if (Barricade* below = BoardQuery::FindBarrierInDirection(cell, kDown, Grid))
    {
        if (below->AsDamageable() != nullptr)
            return Tarvik::New<AttackTarget>(below, cell, 0.0f, AttackTarget::kBarricade);
        // The crack is drawn half a cell below the display point, towards the barricade: a cell
        // shown at (3, 4) puts it at (3, 3.5). The null result then means no damage.
        const ZorvaEngine::Vector2 at = BoardQuery::DisplayPoint(cell);
        AbilityDamage::ShowEffect(kCrackKey, ZorvaEngine::Vector2(at.x, at.y - 0.5f));
        return nullptr;
    }
    AttackTarget* own = TargetFinder::MakeTarget(cell, true, 0.0f);
    if (own == nullptr)
        return nullptr;
    // The fresh target only serves to identify the subject. The collected record with the same
    // subject is returned, so a subject missing from the list counts as no target.
    for (AttackTarget* target : *Tarvik::Ref<Tarvik::List<AttackTarget*>>(targets))
        if (target->Subject == own->Subject)
            return target;
    return nullptr;
}

bool VolleyAbilityStep::CanApplyAt(ZorvaEngine::Vector2Int /*position*/)
{
    // The position plays no part, because the volley covers the whole stage: one column with a
    // target that can be damaged is enough.
    for (int32_t x = 0; x < Grid->get_StageWidth(); ++x)
    {
        Tarvik::List<AttackTarget*>* targets =
            TargetFinder::FindTargets(Grid, ZorvaEngine::Vector2Int(x, 0), kTargetMode, false);
        for (AttackTarget* target : *targets)
            if (target->Cell != nullptr && ColumnTarget(target->Cell, targets) != nullptr)
                return true;
    }
    return false;
}

Tarvik::Object* VolleyAbilityStep::BlockReason(ZorvaEngine::Vector2Int position)
{
    return CanApplyAt(position) ? nullptr : Tarvik::New<AbilityReason>(Tarvik::String::New("ability_no_target"));
}

void VolleyAbilityStep::OnActivated(AbilityActivated* message)
{
    AbilityActivated* m = Tarvik::Ref<AbilityActivated>(message).operator->();
    // The cells are copied because ColumnTargets must outlast the message's list, which is the
    // battle's own. Activations of another ability's kind add nothing.
    if (m->Ability != nullptr && m->Ability->get_Kind() == get_AbilityId() && m->Cells != nullptr)
        for (BoardCell* cell : *m->Cells)
            ColumnTargets->Add(cell);
    TargetedAbilityStep::OnActivated(message);
}

void VolleyAbilityStep::OnSelected()
{
    ColumnTargets->Clear();
    ClearPreview();
    for (int32_t x = 0; x < Grid->get_StageWidth(); ++x)
        for (int32_t y = 0; y < Grid->get_StageHeight(); ++y)
            if (IsValidTarget(ZorvaEngine::Vector2Int(x, y)))
            {
                MarkPattern(Grid->GetCell(y, x));
                break;
            }
}

ZorvaEngine::Vector2 VolleyAbilityStep::MarkerAnchor(BoardCell* cell)
{
    return BoardQuery::FindBarrierInDirection(cell, kDown, Grid) != nullptr ? ZorvaEngine::Vector2(0.5f, 0.5f)
                                                                            : ZorvaEngine::Vector2(0.0f, 0.5f);
}

Tarvik::Task* VolleyAbilityStep::ExecuteAsync()
{
    return Volley();
}

Tarvik::Async<> VolleyAbilityStep::Volley()
{
    const ZorvaEngine::Vector2Int f = Tarvik::Ref<BoardCell>(Grid->GetStageCenterCell())->Position;
    // Targets are collected once, before any hit of this volley lands, so all columns are matched
    // against the same list.
    Tarvik::List<AttackTarget*>* collected =
        TargetFinder::FindTargets(Grid, ZorvaEngine::Vector2Int(0, 0), kTargetMode, true);
    float longest = 0.0f;
    for (int32_t x = 0; x < Grid->get_StageWidth(); ++x)
    {
        BoardCell* column = nullptr;
        // If a column has several marked cells, the first one in the list wins.
        for (BoardCell* cell : *ColumnTargets)
            if (cell != nullptr && PositionOf(cell).m_X == x)
            {
                column = cell;
                break;
            }
        // The flight starts six rows below the centre cell, and without a marked cell it ends
        // eight rows above it. With the centre at row 4 that is from -2 to 12: 14 cells, or about
        // 0.63 seconds.
        const ZorvaEngine::Vector3 start(static_cast<float>(x), static_cast<float>(f.m_Y - 6), 0.0f);
        ZorvaEngine::Vector3 end(static_cast<float>(x), static_cast<float>(f.m_Y + 8), 0.0f);
        if (column != nullptr)
        {
            const ZorvaEngine::Vector2Int c = PositionOf(column);
            end = ZorvaEngine::Vector3(static_cast<float>(c.m_X), static_cast<float>(c.m_Y), 0.0f);
        }
        const float seconds = ZorvaEngine::Vector3::Distance(start, end) * kSecondsPerCell;
        longest = std::max(longest, seconds);
        // The hit is started but not awaited, so the columns run side by side, each landing when
        // its own projectile arrives. A marked cell at row 3 with a start at -2 is 5 cells away,
        // about 225 milliseconds.
        if (column != nullptr)
            DelayedHitAsync(column, ColumnTarget(column, collected), static_cast<int32_t>(seconds * 1000.0f));
        UnitView* projectile = AbilityDamage::ShowEffect(kProjectileKey, ZorvaEngine::Vector2(start.x, start.y));
        projectile->MoveTo(end.x, end.y, seconds, 1.0f);
        GameAudioManager::PlaySound(Tarvik::String::New(kVolleySound), 0, 1.0f);
    }
    // No hit has a longer delay than this wait. Columns without a marked cell count too, so the
    // step lasts until the longest flight is over.
    co_await BoardDelay::Wait(static_cast<int32_t>(longest * 1000.0f));
}

Tarvik::Task* VolleyAbilityStep::DelayedHitAsync(BoardCell* cell, AttackTarget* target, int32_t milliseconds)
{
    return DelayedHit(cell, target, milliseconds);
}

Tarvik::Async<> VolleyAbilityStep::DelayedHit(BoardCell* cell, AttackTarget* target, int32_t milliseconds)
{
    co_await BoardDelay::Wait(milliseconds);
    AbilityDamage::ShowEffect(kHitKey, BoardQuery::DisplayPoint(cell));
    // The hit effect shows even when the target is null, since ApplyTargetDamage then simply
    // returns. An ability power of 3 with a unit power of 20 deals 60.
    AbilityDamage::ApplyTargetDamage(Grid, cell, target, AbilityDamage::Amount(get_Power(), UnitPower), true);
}

bool CrossAbilityStep::IsValidTarget(ZorvaEngine::Vector2Int position)
{
    BoardCell* cell = Grid->GetCell(position);
    // These tests must precede IsPiece, which reads the element.
    if (cell == nullptr || BoardQuery::IsBlocked(cell) || cell->get_IsEmpty())
        return false;
    return IsPiece(cell->Element);
}

void CrossAbilityStep::ApplyAt(ZorvaEngine::Vector2Int p)
{
    ClearPreview();
    if (IsValidTarget(p))
        MarkNamedAt(p);
    for (int32_t y = 0; y < Grid->get_StageHeight(); ++y)
        for (int32_t x = 0; x < Grid->get_StageWidth(); ++x)
        {
            // Equal results mean either the chosen cell itself, already marked by name, or a cell
            // on neither line. For p = (2, 3), the cells (2, 3) and (4, 5) are skipped while (2,
            // 5) and (4, 3) go on.
            if ((x == p.m_X) == (y == p.m_Y))
                continue;
            if (IsValidTarget(ZorvaEngine::Vector2Int(x, y)))
                MarkPattern(Grid->GetCell(y, x));
        }
}

void CrossAbilityStep::OnActivated(AbilityActivated* message)
{
    AbilityActivated* m = Tarvik::Ref<AbilityActivated>(message).operator->();
    // Groups are made only for this step's own ability and only while get_Charges() is below 1.
    // The id is virtual, so the blast reuses this body with its id 1.
    if (m->Ability == nullptr || m->Ability->get_Kind() != get_AbilityId() || get_Charges() >= 1)
        return;
    const int32_t power = m->Ability->get_Value();
    BattleProgress* progress = Progress();
    for (BoardCell* cell : *MarkedCells())
    {
        ElementBase* element = Tarvik::Ref<ElementBase>(cell->Element).operator->();
        auto* group = Tarvik::New<MatchGroup>();
        group->Pivot = cell;
        group->Cells->Add(cell);
        group->Colour = element->ColorId;
        // The colour's power is added to the ability's value, not multiplied: a value of 10 and a
        // colour power of 5 give 15.
        group->Power = power + UnitColors::Power(element->ColorId);
        group->ElementTag = element->get_KindValue();
        group->Tier = element->Tier;
        group->FromSpecial = true;
        progress->AttackGroups->Add(group);
    }
}

Tarvik::Array<ZorvaEngine::Vector2Int>* BlastAbilityStep::MakeOffsets()
{
    // These are the cells with |x| + |y| of at most 2: 1 centre, 4 at distance one and 8 at
    // distance two. The centre must stay first, because the loops over Offsets start at 1, and the
    // 13 below must match the number of entries.
    static constexpr ZorvaEngine::Vector2Int kOffsets[] = {
        {0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 0}, {2, 0}, {-1, 1}, {-1, 0}, {-2, 0}, {0, -1}, {0, -2}, {1, -1}, {-1, -1}};
    auto* offsets = Tarvik::Array<ZorvaEngine::Vector2Int>::New(13);
    for (int32_t i = 0; i < 13; ++i)
        (*offsets)[i] = kOffsets[i];
    return offsets;
}

void BlastAbilityStep::ApplyAt(ZorvaEngine::Vector2Int p)
{
    ClearPreview();
    if (IsValidTarget(p))
        MarkNamedAt(p);
    for (int32_t i = 1; i < Offsets->Length(); ++i)
    {
        // Around p = (4, 4) the offset (-1, 1) gives (3, 5). Near an edge q may lie off the board,
        // hence the null test.
        const ZorvaEngine::Vector2Int q = p + (*Offsets)[i];
        BoardCell* cell = Grid->GetCell(q);
        if (cell != nullptr && IsValidTarget(q))
            MarkPattern(cell);
    }
}

// The chosen cell need not be valid itself: one valid cell among the other twelve lets the blast
// be used there.
bool BlastAbilityStep::CanApplyAt(ZorvaEngine::Vector2Int p)
{
    if (IsValidTarget(p))
        return true;
    for (int32_t i = 1; i < Offsets->Length(); ++i)
    {
        const ZorvaEngine::Vector2Int q = p + (*Offsets)[i];
        if (Grid->GetCell(q) != nullptr && IsValidTarget(q))
            return true;
    }
    return false;
}

TARVIK_REGISTER(VolleyAbilityStep, kGameImage, "Game", "VolleyAbilityStep")
{
    r.Field("ColumnTargets", &VolleyAbilityStep::ColumnTargets);
    r.Field("UnitPower", &VolleyAbilityStep::UnitPower);
}
TARVIK_REGISTER(CrossAbilityStep, kGameImage, "Game", "CrossAbilityStep") {}
TARVIK_REGISTER(BlastAbilityStep, kGameImage, "Game", "BlastAbilityStep")
{
    r.Field("Offsets", &BlastAbilityStep::Offsets);
}
