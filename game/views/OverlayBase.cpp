/*
 * Gives each constructed overlay a number from a shared counter, supplies the base prefab name and
 * signal bus, and registers the class with its JSON keys.
 */
#include "game/views/OverlayBase.h"

#include "game/board/model/HealthRules.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

namespace Game
{
int32_t OverlayBase::s_NextUid = 0;

// The post-increment hands out the old count: the first overlay gets 0, the next 1. The number
// follows construction order and is not among the JSON members, so it does not identify an overlay
// across saved data.
OverlayBase::OverlayBase() : m_Uid(s_NextUid++) {}

Tarvik::String* OverlayBase::get_PrefabName()
{
    return Tarvik::String::New("Overlay");
}

Zorva::Kits::SignalBus* OverlayBase::get_Services()
{
    return ResolveSignalBus(m_Services);
}
} // namespace Game

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(Game::OverlayBase, Game::kGameImage, "Game", "OverlayBase")
{
    // OptIn limits JSON to the members marked with a property attribute: m_Level and m_ColorId
    // take part, BlocksMatchingFlag and m_Target do not.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    using Game::OverlayBase;
    r.Field("BlocksMatchingFlag", &OverlayBase::BlocksMatchingFlag);
    // The key is separate from the member's name, so existing data depends on "count" staying as
    // it is.
    r.Field("m_Level", &OverlayBase::m_Level).Attribute<JsonPropertyAttribute>(&JsonKey<"count">);
    r.Field("m_ColorId", &OverlayBase::m_ColorId).Attribute<JsonPropertyAttribute>(&JsonKey<"color_id">);
    r.Field("m_Target", &OverlayBase::m_Target);
    r.Method("get_Level", &OverlayBase::get_Level);
    r.Method("set_Level", &OverlayBase::set_Level);
    r.Method("get_TypeId", &OverlayBase::get_TypeId);
    r.Method("get_ColorId", &OverlayBase::get_ColorId);
    r.Method("set_ColorId", &OverlayBase::set_ColorId);
    r.Method("get_SpecialFlag", &OverlayBase::get_SpecialFlag);
    r.Method("get_MaxLevel", &OverlayBase::get_MaxLevel);
    r.Method("get_BlocksMatching", &OverlayBase::get_BlocksMatching);
    r.Method("Initialize", &OverlayBase::Initialize);
    r.Method("Increase", &OverlayBase::Increase);
    r.Method("Decrease", &OverlayBase::Decrease);
    r.Method("get_Uid", &OverlayBase::get_Uid);
}
