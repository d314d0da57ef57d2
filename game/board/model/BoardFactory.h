#pragma once
// The board's factory: the weighted colour of every new standard piece, elements and barricades made by
// type id during play, the prefab cache of its instantiation helpers, and the registry of the running
// level (a fresh one for every level set-up).

#include "game/util/KeyedListMap.h"

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class Barricade;
class ElementBase;
class LevelChance;

// The standard pieces' entries of a chance list (unit id 1), in list order, with the sum of their chances:
// read once for the many draws of a level's fill, which would each walk the list's records twice.
struct StandardChances
{
    static constexpr int32_t kMax = 16;
    // False, with nothing read, for a list that is null, holds a null entry, has no standard entry or more
    // than kMax: BoardFactory::PickWeighted then draws (and raises) as it does.
    bool Read(Tarvik::List<LevelChance*>* entries);
    // BoardFactory::PickWeighted over the entries read: the same value of the board's generator drawn and the
    // same colour picked.
    int32_t Pick() const;
    // The colour Pick gives for a draw of the board's generator between 0 and the sum.
    int32_t PickAt(float draw) const;

    float chances[kMax] = {};
    // The sums of the chances up to each entry, as the pick adds them; ordered: none falls (no negative
    // chance, no NaN).
    float running[kMax] = {};
    int32_t colours[kMax] = {};
    int32_t count = 0;
    float sum = 0.0f;
    bool ordered = false;
};

class BoardFactory final : public Tarvik::Object
{
    TARVIK_CLASS(BoardFactory, Tarvik::Object)

public:
    // The colour of a draw over the entries of unit id 1, weighted by their chances: the first entry whose
    // running sum reaches the draw, the last one when rounding leaves the draw above the sum. One value of
    // the engine's generator. InvalidOperationException when no entry has unit id 1.
    static int32_t PickWeighted(Tarvik::List<LevelChance*>* entries);
    // One entry of a non-empty list drawn by the chances in list order: the first whose running sum reaches
    // a draw between 0 and their sum, the last one when rounding leaves the draw above it. One value of the
    // engine's generator.
    static LevelChance* DrawWeighted(Tarvik::List<LevelChance*>* candidates);
    // A new element of type 2, 3, 5, 13, 14, 17, 18, 105, 106, 109 or 113, colour 0, initialised;
    // NotImplementedException for any other type.
    static ElementBase* CreateElement(int32_t typeId);
    // Whether CreateElement makes the type (level data may name one it does not).
    static bool CanCreate(int32_t typeId);
    // The same at the tier, which is set before the initialisation reads it (health by tier).
    static ElementBase* CreateElementAtTier(int32_t typeId, int32_t tier);
    // Kind 0 a breakable barricade, kind 1 a plain one, horizontal when the flag is set;
    // NotImplementedException for any other kind. The caller sets its ends and tier.
    static Barricade* CreateBarricade(int32_t kind, bool horizontal);

    static KeyedListMap* get_Registry();
    static void SetRegistry(KeyedListMap* registry) { s_Registry = registry; }

    // The prefab at the resource path (loaded once, kept under its file name), instantiated under the
    // parent; null, with the missing path logged, when there is no such resource.
    static ZorvaEngine::Object* InstantiateResource(Tarvik::String* path, ZorvaEngine::Transform* parent);
    template <class T> static T* InstantiateResource(Tarvik::String* path, ZorvaEngine::Transform* parent)
    {
        return Tarvik::Cast<T>(InstantiateResource(path, parent));
    }
    // Forgets the cached prefabs and the registry.
    static void Reset();

private:
    static Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* s_Resources;
    static KeyedListMap* s_Registry;
};
} // namespace Game
