/*
 * Makes the pieces and barricades that enter a board during play and picks the colours of standard
 * pieces by weight. The weighted picks share one method: add up the chances, draw once between 0
 * and the sum, then take the first entry whose running sum reaches the draw. StandardChances is a
 * prepared form of PickWeighted that must give the same colour for the same draw, so a change to
 * the summing or comparing in one belongs in the other too. The prefab cache and the registry are
 * static, made on first use and dropped by Reset.
 */
#include "game/board/model/BoardFactory.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/UnitElement.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* BoardFactory::s_Resources = nullptr;
KeyedListMap* BoardFactory::s_Registry = nullptr;

// Chances 1, 2 and 1 sum to 4; a draw of 2.5 passes the running sum 1 and stops at 3, giving the
// second entry's colour. A draw of exactly 0 gives the first entry, even if its chance is 0.
int32_t BoardFactory::PickWeighted(Tarvik::List<LevelChance*>* entries)
{
    // DrawWeighted over the standard pieces' entries, in their order, without listing them: every filled cell
    // draws once or more. The sums add the same chances in the same order.
    Tarvik::List<LevelChance*>* list = Tarvik::Ref<Tarvik::List<LevelChance*>>(entries).operator->();
    float sum = 0.0f;
    LevelChance* last = nullptr;
    for (LevelChance* entry : *list)
    {
        LevelChance* chance = Tarvik::Ref<LevelChance>(entry).operator->();
        if (chance->UnitId != 1)
            continue;
        sum += chance->Chance;
        last = chance;
    }
    // Raised before the draw, so a list without standard pieces leaves the generator where it was.
    if (last == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("Sequence contains no elements");
    const float draw = BoardRandom::Range(0.0f, sum);
    float running = 0.0f;
    for (LevelChance* chance : *list)
    {
        if (chance->UnitId != 1)
            continue;
        running += chance->Chance;
        if (running >= draw)
            return chance->ColorId;
    }
    return last->ColorId;
}

bool StandardChances::Read(Tarvik::List<LevelChance*>* entries)
{
    count = 0;
    sum = 0.0f;
    if (entries == nullptr)
        return false;
    for (LevelChance* chance : *entries)
    {
        if (chance == nullptr)
        {
            count = 0;
            return false;
        }
        if (chance->UnitId != 1)
            continue;
        // A seventeenth standard entry would not fit the arrays. The count goes back to 0 so that
        // no partial list is left behind, and the caller falls back to PickWeighted.
        if (count == kMax)
        {
            count = 0;
            return false;
        }
        chances[count] = chance->Chance;
        colours[count] = chance->ColorId;
        ++count;
    }
    // The same additions in the same order as PickWeighted's, each running sum kept for the picks.
    ordered = true;
    for (int32_t i = 0; i < count; ++i)
    {
        sum += chances[i];
        running[i] = sum;
        // The first sum has no predecessor and is compared with itself, which fails only for NaN;
        // a later NaN fails the >= as well. One failure keeps the flag false for the rest of the
        // list.
        ordered = ordered && (i == 0 ? running[i] == running[i] : running[i] >= running[i - 1]);
    }
    return count > 0;
}

// Needs a Read that returned true: with a count of 0, PickAt would index entry -1.
int32_t StandardChances::Pick() const
{
    return PickAt(BoardRandom::Range(0.0f, sum));
}

int32_t StandardChances::PickAt(float draw) const
{
    // A NaN draw must take the scan below. No sum is less than NaN, so counting would give the
    // first colour, where PickWeighted ends at the last.
    if (ordered && draw == draw)
    {
        // Running sums that never fall: the first that reaches the draw follows those below it, counted
        // without a branch per entry (the draws are random, so such branches are mispredicted).
        int32_t below = 0;
        // With running sums 1, 3 and 4, a draw of 2.5 has one sum below it and gives entry 1. A
        // draw of 3 gives entry 1 too, since an equal sum already reaches the draw.
        for (int32_t i = 0; i < count; ++i)
            below += running[i] < draw ? 1 : 0;
        return colours[below < count ? below : count - 1];
    }
    // Counting is wrong once a sum falls: for sums 3, 1 and 4 and a draw of 2 the first to reach
    // it is entry 0, but one sum lies below, which would point to entry 1.
    for (int32_t i = 0; i < count; ++i)
        if (running[i] >= draw)
            return colours[i];
    return colours[count - 1];
}

// Unlike PickWeighted this takes entries of any unit id and returns the entry itself, so the
// caller filters the list beforehand and makes sure it is not empty.
LevelChance* BoardFactory::DrawWeighted(Tarvik::List<LevelChance*>* candidates)
{
    Tarvik::List<LevelChance*>* list = Tarvik::Ref<Tarvik::List<LevelChance*>>(candidates).operator->();
    float sum = 0.0f;
    for (LevelChance* entry : *list)
        sum += entry->Chance;
    const float draw = BoardRandom::Range(0.0f, sum);
    float running = 0.0f;
    for (LevelChance* entry : *list)
    {
        running += entry->Chance;
        if (running >= draw)
            return entry;
    }
    return (*list)[list->Count() - 1];
}

namespace
{
// The one list of types that can be made. CanCreate and CreateElementAtTier both read the null of
// the default case as an unknown type, so a new case here serves both.
ElementBase* NewElement(int32_t typeId)
{
    switch (typeId)
    {
    case 2:
        return Tarvik::New<ElementKind2>();
    case 3:
        return Tarvik::New<ElementKind3>();
    case 5:
        return Tarvik::New<ElementKind5>();
    case 13:
        return Tarvik::New<ElementKind13>();
    case 14:
        return Tarvik::New<ElementKind14>();
    case 17:
        return Tarvik::New<ElementKind17>();
    case 18:
        return Tarvik::New<ElementKind18>();
    case 105:
        return Tarvik::New<ElementKind105>();
    case 106:
        return Tarvik::New<ElementKind106>();
    case 109:
        return Tarvik::New<BossKind109>();
    case 113:
        return Tarvik::New<ElementKind113>();
    default:
        return nullptr;
    }
}
} // namespace

bool BoardFactory::CanCreate(int32_t typeId)
{
    // Answers by building an element and dropping it, so each question costs a creation.
    return NewElement(typeId) != nullptr;
}

ElementBase* BoardFactory::CreateElement(int32_t typeId)
{
    return CreateElementAtTier(typeId, 1);
}

ElementBase* BoardFactory::CreateElementAtTier(int32_t typeId, int32_t tier)
{
    ElementBase* element = NewElement(typeId);
    if (element == nullptr)
        Tarvik::Throw<Tarvik::NotImplementedException>();
    element->ColorId = 0;
    element->Tier = tier;
    element->InitializeOverlays();
    return element;
}

Barricade* BoardFactory::CreateBarricade(int32_t kind, bool horizontal)
{
    Barricade* barricade;
    if (kind == 0)
    {
        barricade = Tarvik::New<BreakableBarricade>();
        barricade->SetPrefab(Tarvik::String::New(horizontal ? "BarricadeHor" : "BarricadeVert"));
    }
    else if (kind == 1)
    {
        barricade = Tarvik::New<Barricade>();
        barricade->SetPrefab(Tarvik::String::New(horizontal ? "MountainHor" : "MountainVert"));
    }
    else
        Tarvik::Throw<Tarvik::NotImplementedException>();
    // Runs while the tier is still 1, so a breakable barricade leaves here with a health of 1. A
    // caller that sets another tier must initialise again, as BarricadePlacer::Register does.
    barricade->Initialize();
    return barricade;
}

KeyedListMap* BoardFactory::get_Registry()
{
    if (s_Registry == nullptr)
        s_Registry = Tarvik::New<KeyedListMap>();
    return s_Registry;
}

ZorvaEngine::Object* BoardFactory::InstantiateResource(Tarvik::String* path, ZorvaEngine::Transform* parent)
{
    if (s_Resources == nullptr)
        s_Resources = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>>();
    // The cache key leaves out the folder, so prefabs loaded through here need file names that
    // differ across folders.
    Tarvik::String* name = Tarvik::Path::GetFileName(path);
    ZorvaEngine::Object* prefab = nullptr;
    if (!s_Resources->TryGetValue(name, prefab) || prefab == nullptr)
    {
        prefab = ZorvaEngine::Resources::Load(path);
        if (prefab == nullptr)
        {
            ZorvaEngine::Debug::LogError(
                Tarvik::String::New("The board resource \"" + path->ToUtf8() + "\" does not exist."));
            // Nothing is cached for a missing resource, so the next call tries the load again and
            // logs again.
            return nullptr;
        }
        s_Resources->Set(name, prefab);
    }
    return ZorvaEngine::Object::Instantiate(prefab, parent, false);
}

// Both are made anew on the next use; a registry pointer obtained before the reset is no longer
// the one get_Registry returns.
void BoardFactory::Reset()
{
    s_Resources = nullptr;
    s_Registry = nullptr;
}
} // namespace Game

TARVIK_REGISTER(Game::BoardFactory, Game::kGameImage, "Game", "BoardFactory")
{
    using Game::BoardFactory;
    r.Method("PickWeighted", &BoardFactory::PickWeighted);
    r.Method("CreateElement", &BoardFactory::CreateElement);
    r.Method("CreateBarricade", &BoardFactory::CreateBarricade);
    r.Method("get_Registry", &BoardFactory::get_Registry);
    r.Method("SetRegistry", &BoardFactory::SetRegistry);
}
