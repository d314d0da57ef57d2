#include "game/board/model/TargetFinder.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/meta/MissionHandlers.h"
#include "game/util/GameImage.h"
#include "game/views/BoardElementBase.h"
#include "game/views/ColouredElement.h"
#include "game/views/pieces/BoardQuery.h"

#include "ScriptAPI/Core/Mathf.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

using namespace Game;

namespace
{
constexpr float kPlainElementBias = 0.02f;
constexpr float kSharedCellBias = 0.01f;

CellEffectKind11* ZoneOf(BoardCell* cell)
{
    if (cell == nullptr)
        return nullptr;
    for (CellEffectBase* effect : *cell->get_Effects())
        if (auto* zone = Tarvik::As<CellEffectKind11>(effect))
            return zone;
    return nullptr;
}

bool SameZoneAs(CellEffectKind11* zone, CellEffectKind11* other)
{
    if (zone == nullptr || other == nullptr)
        return zone == other;
    return zone->BigZoneId == other->BigZoneId;
}

float Distance(ZorvaEngine::Vector2Int a, float x, float y)
{
    const float dx = static_cast<float>(a.m_X) - x;
    const float dy = static_cast<float>(a.m_Y) - y;
    return std::sqrt(dx * dx + dy * dy);
}

bool Holds(BoardCell* cell, Tarvik::Object* subject)
{
    if (cell->Element == subject)
        return true;
    for (CellEffectBase* effect : *cell->get_Effects())
        if (effect == subject)
            return true;
    return false;
}

} // namespace

IDamageable* AttackTarget::get_Damageable()
{
    // The subject's family answers for its damageable kinds, told apart by class records; the C++ cast's
    // search of the hierarchy is left for anything else.
    if (auto* element = Tarvik::As<ElementBase>(Subject))
        return element->AsDamageable();
    if (auto* effect = Tarvik::As<CellEffectBase>(Subject))
        return effect->AsDamageable();
    if (auto* overlay = Tarvik::As<BoardElementBase>(Subject))
        return overlay->AsDamageable();
    if (auto* barricade = Tarvik::As<Barricade>(Subject))
        return barricade->AsDamageable();
    return dynamic_cast<IDamageable*>(Subject);
}

bool TargetFinder::DistanceOrder(AttackTarget* a, AttackTarget* b)
{
    if (!ZorvaEngine::Mathf::Approximately(a->Distance, b->Distance))
        return a->Distance < b->Distance;
    return a->Kind < b->Kind;
}

int32_t TargetFinder::OverlayPriority(int32_t typeId)
{
    switch (typeId)
    {
    case 1:
        return 0;
    case 9:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    default:
        return std::numeric_limits<int32_t>::max();
    }
}

bool TargetFinder::SameZone(BoardCell* a, BoardCell* b)
{
    return SameZoneAs(ZoneOf(a), ZoneOf(b));
}

namespace
{
// What of a cell takes damage: its first damageable overlay by priority, its element, its first damageable
// effect.
struct CellParts
{
    ElementBase* element = nullptr;
    BoardElementBase* overlay = nullptr;
    IDamageable* own = nullptr;
    CellEffectBase* effect = nullptr;

    bool Any() const { return overlay != nullptr || own != nullptr || effect != nullptr; }
};

// Most cells hold a bare coloured piece or nothing, and no effect: nothing there takes damage, and the
// element's class says so without its virtual question. Inline: the attack scans ask it of every cell.
inline bool Bare(BoardCell* c, const Tarvik::Class* coloured)
{
    const ElementBase* element = c->Element;
    return (element == nullptr || (element->GetClass() == coloured && element->Overlays->Count() == 0)) &&
           c->get_Effects()->Count() == 0;
}

CellParts PartsOf(BoardCell* c)
{
    CellParts parts;
    parts.element = c->Element;
    Tarvik::List<CellEffectBase*>* effects = c->get_Effects();
    if (ElementBase* element = parts.element)
    {
        if (element->Overlays->Count() != 0)
        {
            std::vector<BoardElementBase*> overlays;
            for (BoardElementBase* candidate : *element->Overlays)
                if (candidate->AsDamageable() != nullptr)
                    overlays.push_back(candidate);
            std::stable_sort(overlays.begin(), overlays.end(),
                             [](BoardElementBase* a, BoardElementBase* b) {
                                 return TargetFinder::OverlayPriority(a->get_TypeId()) <
                                        TargetFinder::OverlayPriority(b->get_TypeId());
                             });
            if (!overlays.empty())
                parts.overlay = overlays.front();
        }
        parts.own = element->AsDamageable();
    }
    for (CellEffectBase* candidate : *effects)
        if (candidate->AsDamageable() != nullptr)
        {
            parts.effect = candidate;
            break;
        }
    return parts;
}

// What of a cell a strike would take, where and how near: chosen before any record is made, so that a
// target over several cells is recorded once.
struct Choice
{
    Tarvik::Object* subject = nullptr;
    float distance = 0.0f;
    int32_t kind = 0;
};

Choice ChooseIn(const CellParts& parts, bool secondGroup, float distance)
{
    Choice choice;
    if (!parts.Any())
        return choice;
    BoardElementBase* overlay = parts.overlay;
    CellEffectBase* effect = parts.effect;
    const bool own = parts.own != nullptr;
    const auto choose = [&choice](Tarvik::Object* subject, float at, int32_t kind)
    {
        choice.subject = subject;
        choice.distance = at;
        choice.kind = kind;
    };
    if (secondGroup)
    {
        if (overlay != nullptr)
            choose(overlay, distance, AttackTarget::kOverlay);
        else if (own)
            choose(parts.element, distance, AttackTarget::kElement);
        else if (effect != nullptr)
            choose(effect, distance, AttackTarget::kEffect);
    }
    else
    {
        if (overlay != nullptr && effect == nullptr)
            choose(overlay, distance, AttackTarget::kOverlay);
        else if (own && effect == nullptr)
            choose(parts.element, distance - kPlainElementBias, AttackTarget::kElement);
        else if (effect != nullptr)
            choose(effect, own ? distance - kSharedCellBias : distance, AttackTarget::kEffect);
    }
    if (choice.subject != nullptr && choice.kind == AttackTarget::kOverlay && overlay->get_TypeId() == 1 &&
        overlay->get_SpecialFlag())
        choice.distance -= kSharedCellBias;
    return choice;
}

AttackTarget* TargetOf(const CellParts& parts, BoardCell* c, bool secondGroup, float distance)
{
    const Choice choice = ChooseIn(parts, secondGroup, distance);
    if (choice.subject == nullptr)
        return nullptr;
    return Tarvik::New<AttackTarget>(choice.subject, c, choice.distance, choice.kind);
}
// The lists sorted here hold a few targets: an insertion sort orders them as std::stable_sort does (both keep
// equal targets in their order) without the buffer std::stable_sort takes from the heap on every call.
constexpr std::ptrdiff_t kFewTargets = 16;

template <class It, class Less> void StableSortFew(It first, It last, Less less)
{
    if (last - first > kFewTargets)
    {
        std::stable_sort(first, last, less);
        return;
    }
    for (It i = first; i != last; ++i)
    {
        auto value = std::move(*i);
        It j = i;
        for (; j != first && less(value, *(j - 1)); --j)
            *j = std::move(*(j - 1));
        *j = std::move(value);
    }
}
} // namespace

AttackTarget* TargetFinder::MakeTarget(BoardCell* cell, bool secondGroup, float distance)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    return TargetOf(PartsOf(c), c, secondGroup, distance);
}

Tarvik::List<AttackTarget*>* TargetFinder::FindTargets(LevelData* board, ZorvaEngine::Vector2Int attacker,
                                                       int32_t colour, bool ignoreZones)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    BattleProgress* progress = level->get_Runtime();
    const bool zoned = !ignoreZones && !(progress != nullptr && progress->FastMode);
    CellEffectKind11* attackerZone = zoned ? ZoneOf(level->GetCell(attacker)) : nullptr;

    auto* targets = Tarvik::New<Tarvik::List<AttackTarget*>>();
    if (level->Barricades != nullptr)
        for (Barricade* barricade : *level->Barricades)
        {
            IDamageable* part = barricade->AsDamageable();
            BoardCell* first = level->GetCellChecked(barricade->From);
            if (part == nullptr || first == nullptr)
                continue;
            const ZorvaEngine::Vector2Int a = level->ToStageLocal(barricade->From);
            const ZorvaEngine::Vector2Int c = level->ToStageLocal(barricade->To);
            if (zoned && !SameZoneAs(ZoneOf(level->GetCell(a)), attackerZone) &&
                !SameZoneAs(ZoneOf(level->GetCell(c)), attackerZone))
                continue;
            const float d =
                Distance(attacker, static_cast<float>(a.m_X + c.m_X) / 2.0f, static_cast<float>(a.m_Y + c.m_Y) / 2.0f);
            targets->Add(Tarvik::New<AttackTarget>(barricade, first, std::max(1.0f, d), AttackTarget::kBarricade));
        }

    const int32_t rows = level->get_StageHeight();
    const int32_t columns = level->get_StageWidth();
    // The stage's cells straight from the map: every (row, column) here is inside the stage.
    const ZorvaEngine::Vector2Int from =
        ZorvaEngine::Vector2Int(0, 0) - level->ToStageLocal(ZorvaEngine::Vector2Int(0, 0));
    BoardMap* map = Tarvik::Ref<BoardMap>(level->get_Map()).operator->();
    const Tarvik::Class* coloured = ColouredElement::StaticClass();
    // A stage inside the map (as every stage is) is read from the map's array row by row, unchecked; only one
    // reaching past the map is read cell by cell, raising where the map does.
    const int32_t mapColumns = map->GetLength(1);
    const bool inside =
        from.m_Y >= 0 && from.m_X >= 0 && from.m_Y + rows <= map->GetLength(0) && from.m_X + columns <= mapColumns;
    BoardCell* const* mapCells = map->Cells();
    for (int32_t row = 0; row < rows; ++row)
    {
        BoardCell* const* line = inside ? mapCells + (row + from.m_Y) * mapColumns + from.m_X : nullptr;
        for (int32_t column = 0; column < columns; ++column)
        {
            BoardCell* cell = line != nullptr ? line[column] : map->Get(row + from.m_Y, column + from.m_X);
            // Most cells offer nothing to strike: told before their zone and distance are asked. A missing
            // cell is asked in the full order, which raises where a walk over the cells would.
            if (cell != nullptr && Bare(cell, coloured))
                continue;
            CellParts parts;
            if (cell != nullptr)
            {
                parts = PartsOf(cell);
                if (!parts.Any())
                    continue;
            }
            if (zoned && !SameZoneAs(ZoneOf(cell), attackerZone))
                continue;
            const float d = Distance(attacker, static_cast<float>(column), static_cast<float>(row));
            const bool secondGroup = colour >= 3 && colour <= 5;
            if (cell == nullptr)
            {
                // Raises as the full order would.
                if (AttackTarget* r = MakeTarget(cell, secondGroup, d))
                    targets->Add(r);
                continue;
            }
            const Choice choice = ChooseIn(parts, secondGroup, d);
            if (choice.subject == nullptr)
                continue;
            int32_t same = -1;
            for (int32_t i = 0; i < targets->Count() && same < 0; ++i)
                if ((*targets)[i]->Subject == choice.subject)
                    same = i;
            if (same < 0)
            {
                targets->Add(Tarvik::New<AttackTarget>(choice.subject, cell, choice.distance, choice.kind));
                continue;
            }
            // A target over several cells keeps one record, at its nearest cell, moved to the end of the list
            // when this cell is nearer.
            AttackTarget* old = (*targets)[same];
            if (Holds(cell, choice.subject))
                old->Cell = cell;
            if (old->Distance > choice.distance)
            {
                targets->RemoveAt(same);
                targets->Add(Tarvik::New<AttackTarget>(choice.subject, old->Cell, choice.distance, choice.kind));
            }
        }
    }

    // The kept targets in a list this thread reuses (the engine's heap takes a lock per allocation); a search
    // that runs inside another, through the event below, takes a list of its own.
    thread_local std::vector<AttackTarget*> t_Kept;
    thread_local std::vector<std::pair<bool, AttackTarget*>> t_Keyed;
    thread_local bool t_KeptInUse = false;
    std::vector<AttackTarget*> own;
    std::vector<std::pair<bool, AttackTarget*>> ownKeyed;
    const bool reused = !t_KeptInUse;
    std::vector<AttackTarget*>& kept = reused ? t_Kept : own;
    std::vector<std::pair<bool, AttackTarget*>>& keyed = reused ? t_Keyed : ownKeyed;
    struct Release
    {
        bool reused;
        std::vector<AttackTarget*>& kept;
        std::vector<std::pair<bool, AttackTarget*>>& keyed;
        ~Release()
        {
            if (!reused)
                return;
            kept.clear();
            keyed.clear();
            t_KeptInUse = false;
        }
    } release{reused, kept, keyed};
    if (reused)
        t_KeptInUse = true;
    for (AttackTarget* target : *targets)
        if (target->get_Damageable()->get_Health() != 0)
            kept.push_back(target);

    if (colour >= 3 && colour <= 5)
    {
        for (AttackTarget* target : kept)
            keyed.emplace_back(
                level->HandleEvent(Tarvik::New<ElementNotice>(target->Subject, target->Cell, target->Kind)), target);
        StableSortFew(keyed.begin(), keyed.end(),
                      [](const auto& a, const auto& b)
                      {
                          if (a.first != b.first)
                              return a.first;
                          if (a.second->Kind != b.second->Kind)
                              return a.second->Kind < b.second->Kind;
                          return a.second->Distance < b.second->Distance;
                      });
        for (size_t i = 0; i < keyed.size(); ++i)
            kept[i] = keyed[i].second;
    }
    else
    {
        std::erase_if(kept,
                      [&](AttackTarget* target)
                      {
                          if (target->Distance > 1.0f || target->Kind == AttackTarget::kBarricade)
                              return false;
                          const ZorvaEngine::Vector2Int local = level->ToStageLocal(target->Cell);
                          return BoardQuery::HasBarrierInDirection(target->Cell, attacker - local, level);
                      });
        StableSortFew(kept.begin(), kept.end(), DistanceOrder);
    }

    targets->Clear();
    for (AttackTarget* target : kept)
        targets->Add(target);
    return targets;
}

Tarvik::Object* TargetFinder::Resolve(AttackTarget* target, LevelData* board)
{
    AttackTarget* t = Tarvik::Ref<AttackTarget>(target).operator->();
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    switch (t->Kind)
    {
    case AttackTarget::kElement:
        return level->GetElementView<Tarvik::Object>(
            Tarvik::Ref<ElementBase>(Tarvik::As<ElementBase>(t->Subject))->get_Uid());
    case AttackTarget::kOverlay:
        return level->GetElementView<Tarvik::Object>(
            Tarvik::Ref<ElementBase>(Tarvik::Ref<BoardCell>(t->Cell)->Element)->get_Uid());
    case AttackTarget::kEffect:
        return level->GetCellView<Tarvik::Object>(Tarvik::Ref<BoardCell>(t->Cell)->get_Id());
    case AttackTarget::kBarricade:
        return level->GetBarricadeView(Tarvik::Ref<Barricade>(Tarvik::As<Barricade>(t->Subject))->get_Id());
    default:
        return nullptr;
    }
}

TARVIK_REGISTER(AttackTarget, kGameImage, "Game", "AttackTarget")
{
    r.Field("Subject", &AttackTarget::Subject);
    r.Field("Cell", &AttackTarget::Cell);
    r.Field("Distance", &AttackTarget::Distance);
    r.Field("Kind", &AttackTarget::Kind);
}

TARVIK_REGISTER(TargetFinder, kGameImage, "Game", "TargetFinder")
{
    r.Method("FindTargets", &TargetFinder::FindTargets);
    r.Method("MakeTarget", &TargetFinder::MakeTarget);
    r.Method("Resolve", &TargetFinder::Resolve);
    r.Method("SameZone", &TargetFinder::SameZone);
}
