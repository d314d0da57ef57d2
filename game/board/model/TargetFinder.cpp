#include "game/board/model/TargetFinder.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/UnitElement.h"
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
#include <memory>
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

IDamageable* TargetFinder::DamageableOf(Tarvik::Object* subject)
{
    // The subject's family answers for its damageable kinds, told apart by class records; the C++ cast's
    // search of the hierarchy is left for anything else.
    if (auto* element = Tarvik::As<ElementBase>(subject))
        return element->AsDamageable();
    if (auto* effect = Tarvik::As<CellEffectBase>(subject))
        return effect->AsDamageable();
    if (auto* overlay = Tarvik::As<BoardElementBase>(subject))
        return overlay->AsDamageable();
    if (auto* barricade = Tarvik::As<Barricade>(subject))
        return barricade->AsDamageable();
    return dynamic_cast<IDamageable*>(subject);
}

namespace
{
using Game::TargetFinder;

IDamageable* DamageableOf(Tarvik::Object* subject)
{
    return TargetFinder::DamageableOf(subject);
}

bool NearerFirst(float distance, int32_t kind, float otherDistance, int32_t otherKind)
{
    if (!ZorvaEngine::Mathf::Approximately(distance, otherDistance))
        return distance < otherDistance;
    return kind < otherKind;
}
} // namespace

namespace
{
// The place of the slot in the ascending list: where it stands or would stand.
int32_t SlotPlace(Tarvik::List<int32_t>* slots, int32_t slot)
{
    int32_t at = 0;
    const int32_t count = slots->Count();
    while (at < count && (*slots)[at] < slot)
        ++at;
    return at;
}
} // namespace

int32_t StageTargets::FollowedSlot(uint64_t before, ZorvaEngine::Vector2Int cell)
{
    if (!m_Valid || m_Stamp != before)
        return -1;
    if (cell.m_X < 0 || cell.m_Y < 0 || cell.m_X >= m_Columns || cell.m_Y >= m_Rows)
    {
        m_Valid = false;
        return -1;
    }
    return cell.m_Y * m_Columns + cell.m_X;
}

void StageTargets::FollowListing(uint64_t before, ZorvaEngine::Vector2Int cell)
{
    const int32_t slot = FollowedSlot(before, cell);
    if (slot < 0)
        return;
    const int32_t at = SlotPlace(m_Slots, slot);
    if (at == m_Slots->Count() || (*m_Slots)[at] != slot)
        m_Slots->Insert(at, slot);
    m_Stamp = BoardCell::BoardStamp();
}

void StageTargets::FollowUnlisting(uint64_t before, ZorvaEngine::Vector2Int cell)
{
    const int32_t slot = FollowedSlot(before, cell);
    if (slot < 0)
        return;
    const int32_t at = SlotPlace(m_Slots, slot);
    if (at < m_Slots->Count() && (*m_Slots)[at] == slot)
        m_Slots->RemoveAt(at);
    m_Stamp = BoardCell::BoardStamp();
}

ElementNotice* StageTargets::Access::TakeNotice(const Tarvik::List<Tarvik::Object*>* held)
{
    if (m_Index == nullptr || held != m_Index->m_Held)
        return Tarvik::New<ElementNotice>();
    if (m_Index->m_Notice == nullptr)
        m_Index->m_Notice = Tarvik::New<ElementNotice>();
    return m_Index->m_Notice;
}

IDamageable* AttackTarget::get_Damageable()
{
    return DamageableOf(Subject);
}

bool TargetFinder::DistanceOrder(AttackTarget* a, AttackTarget* b)
{
    return NearerFirst(a->Distance, a->Kind, b->Distance, b->Kind);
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

// A bare cell, or one where nothing takes damage: no unit, no damageable overlay, no damageable effect (a special
// piece with its mark, the bonus carrier, zones): nothing there can be struck until an element, an overlay or an
// effect is put there, which moves the board's stamp. Whether an effect or an overlay takes damage is its class's
// answer, and so is an element's that is no unit (ElementBase answers none); a unit's may change with its state
// (a boss's shield), so every unit is listed.
bool OffersNothing(BoardCell* c, const Tarvik::Class* coloured)
{
    ElementBase* element = c->Element;
    if (element != nullptr && (element->GetClass() != coloured || element->Overlays->Count() != 0))
    {
        if (Tarvik::As<UnitElement>(element) != nullptr || element->AsDamageable() != nullptr)
            return false;
        for (BoardElementBase* overlay : *element->Overlays)
            if (overlay->AsDamageable() != nullptr)
                return false;
    }
    for (CellEffectBase* effect : *c->get_Effects())
        if (effect->AsDamageable() != nullptr)
            return false;
    return true;
}

CellParts PartsOf(BoardCell* c)
{
    CellParts parts;
    parts.element = c->Element;
    Tarvik::List<CellEffectBase*>* effects = c->get_Effects();
    if (ElementBase* element = parts.element)
    {
        // The first damageable overlay of the smallest priority: the one a stable sort by priority puts first.
        int32_t bestPriority = 0;
        for (BoardElementBase* candidate : *element->Overlays)
            if (candidate->AsDamageable() != nullptr)
            {
                const int32_t priority = TargetFinder::OverlayPriority(candidate->get_TypeId());
                if (parts.overlay == nullptr || priority < bestPriority)
                {
                    parts.overlay = candidate;
                    bestPriority = priority;
                }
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
constexpr std::ptrdiff_t kFewTargets = 48;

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

namespace
{
// A target without its record: only the targets a search is asked for get one.
struct Candidate
{
    Tarvik::Object* subject = nullptr;
    BoardCell* cell = nullptr;
    float distance = 0.0f;
    int32_t kind = 0;
    bool notice = false; // the level's answer to the target's notice
};

// The candidates of the searches under way on this thread, one list per depth: a search runs inside another
// through the level's event handlers. Kept between searches so that a search allocates no list of its own.
// The subjects listed stand on the board (or among its barricades) while their search runs, or are held in
// collector memory by their search before any handler runs.
struct CandidateLists
{
    std::vector<std::unique_ptr<std::vector<Candidate>>> byDepth;
    int32_t depth = 0;
};
thread_local CandidateLists t_Candidates;

// This thread's candidate list of the next depth, emptied.
std::vector<Candidate>* PushCandidates()
{
    CandidateLists& lists = t_Candidates;
    if (lists.depth == static_cast<int32_t>(lists.byDepth.size()))
        lists.byDepth.push_back(std::make_unique<std::vector<Candidate>>());
    std::vector<Candidate>* list = lists.byDepth[static_cast<size_t>(lists.depth++)].get();
    list->clear();
    return list;
}

void PopCandidates(std::vector<Candidate>* list)
{
    list->clear();
    --t_Candidates.depth;
}
} // namespace

namespace
{
// Where the candidates of one cell go: a target over several cells keeps one record, at its nearest cell, moved
// to the end of the list when this cell is nearer.
void Offer(std::vector<Candidate>& found, BoardCell* cell, bool secondGroup, bool zoned, CellEffectKind11* attackerZone,
           ZorvaEngine::Vector2Int attacker, int32_t row, int32_t column, const Tarvik::Class* coloured)
{
    if (cell == nullptr)
    {
        // Asked in the full order, which raises where a walk over the cells would.
        if (!zoned || SameZoneAs(nullptr, attackerZone))
            TargetFinder::MakeTarget(cell, secondGroup,
                                     Distance(attacker, static_cast<float>(column), static_cast<float>(row)));
        return;
    }
    // Most cells offer nothing to strike: told before their zone and distance are asked.
    if (Bare(cell, coloured))
        return;
    const CellParts parts = PartsOf(cell);
    if (!parts.Any())
        return;
    if (zoned && !SameZoneAs(ZoneOf(cell), attackerZone))
        return;
    const float d = Distance(attacker, static_cast<float>(column), static_cast<float>(row));
    const Choice choice = ChooseIn(parts, secondGroup, d);
    if (choice.subject == nullptr)
        return;
    size_t same = 0;
    while (same < found.size() && found[same].subject != choice.subject)
        ++same;
    if (same == found.size())
    {
        found.push_back({choice.subject, cell, choice.distance, choice.kind});
        return;
    }
    Candidate& old = found[same];
    if (Holds(cell, choice.subject))
        old.cell = cell;
    if (old.distance > choice.distance)
    {
        const Candidate moved{choice.subject, old.cell, choice.distance, choice.kind};
        found.erase(found.begin() + static_cast<std::ptrdiff_t>(same));
        found.push_back(moved);
    }
}

// The candidates of a search with health left, in their order before sorting.
void Collect(LevelData* level, ZorvaEngine::Vector2Int attacker, bool secondGroup, bool zoned,
             StageTargets::Access index, std::vector<Candidate>& found)
{
    CellEffectKind11* attackerZone = zoned ? ZoneOf(level->GetCell(attacker)) : nullptr;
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
            found.push_back({barricade, first, std::max(1.0f, d), AttackTarget::kBarricade});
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
    if (inside && index.Holds(map, from, rows, columns))
    {
        for (const int32_t slot : *index.Slots())
        {
            const int32_t row = slot / columns;
            const int32_t column = slot - row * columns;
            Offer(found, mapCells[(row + from.m_Y) * mapColumns + from.m_X + column], secondGroup, zoned, attackerZone,
                  attacker, row, column, coloured);
        }
    }
    else
    {
        // A whole walk lists the cells anew: those a later search must not pass over.
        Tarvik::List<int32_t>* slots = inside ? index.Restart() : nullptr;
        for (int32_t row = 0; row < rows; ++row)
        {
            BoardCell* const* line = inside ? mapCells + (row + from.m_Y) * mapColumns + from.m_X : nullptr;
            for (int32_t column = 0; column < columns; ++column)
            {
                BoardCell* cell = line != nullptr ? line[column] : map->Get(row + from.m_Y, column + from.m_X);
                // Most cells offer nothing to strike: told here, without a call.
                if (cell != nullptr && Bare(cell, coloured))
                    continue;
                if (slots != nullptr && (cell == nullptr || !OffersNothing(cell, coloured)))
                    slots->Add(row * columns + column);
                Offer(found, cell, secondGroup, zoned, attackerZone, attacker, row, column, coloured);
            }
        }
        if (slots != nullptr)
            index.Complete(map, from, rows, columns);
    }

    // Only the targets with health left are kept, in their order.
    std::erase_if(found, [](const Candidate& candidate) { return DamageableOf(candidate.subject)->get_Health() == 0; });
}

bool ZonedSearch(LevelData* level, bool ignoreZones)
{
    BattleProgress* progress = level->get_Runtime();
    return !ignoreZones && !(progress != nullptr && progress->FastMode);
}

// The order's first target, moved to the front as StableSortFew would put it there: the insertion sort moves a
// target to the front only when it goes before every target before it (the order's equality, within the
// engine's approximate comparison, need not be transitive). A long list is sorted whole.
template <class Less> void FirstToFront(std::vector<Candidate>& found, Less less)
{
    if (static_cast<std::ptrdiff_t>(found.size()) > kFewTargets)
    {
        std::stable_sort(found.begin(), found.end(), less);
        return;
    }
    size_t front = 0;
    for (size_t i = 1; i < found.size(); ++i)
    {
        if (!less(found[i], found[front]))
            continue;
        bool beforeAll = true;
        for (size_t j = 0; j < i && beforeAll; ++j)
            beforeAll = j == front || less(found[i], found[j]);
        if (beforeAll)
            front = i;
    }
    if (front != 0)
        std::swap(found[0], found[front]);
}

// The second colours' order: the level's mission targets first. The level's handlers may take a subject off the
// board: the subjects and their cells are held where the collector sees them before the level hears of any.
void MissionFirst(LevelData* level, std::vector<Candidate>& found, Tarvik::List<Tarvik::Object*>* held,
                  ElementNotice* notice, bool firstOnly)
{
    for (const Candidate& candidate : found)
    {
        held->Add(candidate.subject);
        held->Add(candidate.cell);
    }
    for (Candidate& candidate : found)
    {
        notice->Target = candidate.subject;
        notice->Cell = candidate.cell;
        notice->Code = candidate.kind;
        candidate.notice = level->HandleEvent(notice);
    }
    notice->Target = nullptr;
    notice->Cell = nullptr;
    const auto order = [](const Candidate& a, const Candidate& b)
    {
        if (a.notice != b.notice)
            return a.notice;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.distance < b.distance;
    };
    if (firstOnly)
        FirstToFront(found, order);
    else
        StableSortFew(found.begin(), found.end(), order);
}

// The first colours' order: nearest first, without the close targets behind a barricade at their side.
void NearestFirst(LevelData* level, ZorvaEngine::Vector2Int attacker, std::vector<Candidate>& found, bool firstOnly)
{
    std::erase_if(found,
                  [&](const Candidate& candidate)
                  {
                      if (candidate.distance > 1.0f || candidate.kind == AttackTarget::kBarricade)
                          return false;
                      const ZorvaEngine::Vector2Int local = level->ToStageLocal(candidate.cell);
                      return BoardQuery::HasBarrierInDirection(candidate.cell, attacker - local, level);
                  });
    const auto order = [](const Candidate& a, const Candidate& b)
    { return NearerFirst(a.distance, a.kind, b.distance, b.kind); };
    if (firstOnly)
        FirstToFront(found, order);
    else
        StableSortFew(found.begin(), found.end(), order);
}
} // namespace

Tarvik::List<AttackTarget*>* TargetFinder::FindTargets(LevelData* board, ZorvaEngine::Vector2Int attacker,
                                                       int32_t colour, bool ignoreZones)
{
    return FindTargets(board, attacker, colour, ignoreZones, nullptr);
}

TargetSearch::TargetSearch(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour, bool ignoreZones,
                           StageTargets* index, bool firstOnly)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    const bool secondGroup = colour >= 3 && colour <= 5;
    std::vector<Candidate>* found = PushCandidates();
    m_Found = found;
    Collect(level, attacker, secondGroup, ZonedSearch(level, ignoreZones), StageTargets::Access(index), *found);
    if (secondGroup)
    {
        m_Index = index;
        StageTargets::Access access(index);
        m_Held = access.TakeHeld();
        MissionFirst(level, *found, m_Held, access.TakeNotice(m_Held), firstOnly);
    }
    else
        NearestFirst(level, attacker, *found, firstOnly);
}

TargetSearch::~TargetSearch()
{
    if (m_Held != nullptr)
        StageTargets::Access(m_Index).GiveHeld(m_Held);
    PopCandidates(static_cast<std::vector<Candidate>*>(m_Found));
}

int32_t TargetSearch::Count() const
{
    return static_cast<int32_t>(static_cast<const std::vector<Candidate>*>(m_Found)->size());
}

FoundTarget TargetSearch::operator[](int32_t i) const
{
    const Candidate& candidate = (*static_cast<const std::vector<Candidate>*>(m_Found))[static_cast<size_t>(i)];
    return {candidate.subject, candidate.cell, candidate.distance, candidate.kind};
}

AttackTarget* TargetSearch::Record(int32_t i) const
{
    const FoundTarget target = (*this)[i];
    return Tarvik::New<AttackTarget>(target.Subject, target.Cell, target.Distance, target.Kind);
}

Tarvik::List<AttackTarget*>* TargetSearch::Records() const
{
    auto* targets = Tarvik::New<Tarvik::List<AttackTarget*>>();
    for (int32_t i = 0; i < Count(); ++i)
        targets->Add(Record(i));
    return targets;
}

Tarvik::List<AttackTarget*>* TargetFinder::FindTargets(LevelData* board, ZorvaEngine::Vector2Int attacker,
                                                       int32_t colour, bool ignoreZones, StageTargets* index)
{
    return TargetSearch(board, attacker, colour, ignoreZones, index).Records();
}

AttackTarget* TargetFinder::FindFirstTarget(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour,
                                            bool ignoreZones, StageTargets* index)
{
    // The level hears of every target of the second colours, whichever comes first.
    const TargetSearch search(board, attacker, colour, ignoreZones, index, true);
    return search.Count() > 0 ? search.Record(0) : nullptr;
}

bool TargetFinder::FindFirst(LevelData* board, ZorvaEngine::Vector2Int attacker, int32_t colour, bool ignoreZones,
                             StageTargets* index, FoundTarget& first)
{
    const TargetSearch search(board, attacker, colour, ignoreZones, index, true);
    if (search.Count() == 0)
        return false;
    first = search[0];
    return true;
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
    r.Method("FindTargets",
             static_cast<Tarvik::List<AttackTarget*>* (*)(LevelData*, ZorvaEngine::Vector2Int, int32_t, bool)>(
                 &TargetFinder::FindTargets));
    r.Method("MakeTarget", &TargetFinder::MakeTarget);
    r.Method("Resolve", &TargetFinder::Resolve);
    r.Method("SameZone", &TargetFinder::SameZone);
}
