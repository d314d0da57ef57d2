/*
 * Supplies the shared parts of the board's overlays: the serial id taken at construction, the
 * defaults that kinds may override, and the registration that ties the level and colour to their
 * keys in the level files.
 */
#include "game/views/BoardElementBase.h"

#include "game/board/model/HealthRules.h"
#include "game/board/model/IDamageable.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <cassert>

namespace Game
{
int32_t BoardElementBase::s_NextUid = 0;

// Takes the current value, then advances the counter: the first three elements get 0, 1 and 2, and
// PeekNextUid then answers 3.
BoardElementBase::BoardElementBase() : m_Uid(s_NextUid++) {}

IDamageable* BoardElementBase::AsDamageable()
{
    // Only builds with assertions check this. Elsewhere a damageable kind that lacks the override
    // answers null and passes for one that cannot be damaged.
    assert(dynamic_cast<IDamageable*>(this) == nullptr && "a damageable overlay must answer AsDamageable");
    return nullptr;
}

Tarvik::String* BoardElementBase::get_PrefabName()
{
    return Tarvik::String::New("Overlay");
}

Zorva::Kits::SignalBus* BoardElementBase::get_Services()
{
    return ResolveSignalBus(m_Services);
}
} // namespace Game

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(Game::BoardElementBase, Game::kGameImage, "Game", "BoardElementBase")
{
    // Opt-in: only the members marked with a JSON property below, m_Level and m_ColorId, take part
    // in the JSON.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    using Game::BoardElementBase;
    r.Field("BlocksMatchingFlag", &BoardElementBase::BlocksMatchingFlag);
    // The key is "count", not the member's name; level files depend on that spelling. The
    // attribute sits on the member, not on the virtual set_Level.
    r.Field("m_Level", &BoardElementBase::m_Level).Attribute<JsonPropertyAttribute>(&JsonKey<"count">);
    r.Field("m_ColorId", &BoardElementBase::m_ColorId).Attribute<JsonPropertyAttribute>(&JsonKey<"color_id">);
    r.Field("m_Target", &BoardElementBase::m_Target);
    r.Method("get_Level", &BoardElementBase::get_Level);
    r.Method("set_Level", &BoardElementBase::set_Level);
    r.Method("get_TypeId", &BoardElementBase::get_TypeId);
    r.Method("get_ColorId", &BoardElementBase::get_ColorId);
    r.Method("set_ColorId", &BoardElementBase::set_ColorId);
    r.Method("get_SpecialFlag", &BoardElementBase::get_SpecialFlag);
    r.Method("get_MaxLevel", &BoardElementBase::get_MaxLevel);
    r.Method("get_BlocksMatching", &BoardElementBase::get_BlocksMatching);
    r.Method("Initialize", &BoardElementBase::Initialize);
    r.Method("Add", &BoardElementBase::Add);
    r.Method("Subtract", &BoardElementBase::Subtract);
    r.Method("get_Uid", &BoardElementBase::get_Uid);
}
