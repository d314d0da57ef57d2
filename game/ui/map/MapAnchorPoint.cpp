/*
 * Turns clicks on map anchors into one event carrying the anchor's id. The UI button calls the
 * anchor's OnClick, the anchor raises Clicked, and the registry's relay passes the id on through
 * AnchorClicked. Listeners can therefore subscribe once to the registry instead of to each anchor.
 */
#include "game/ui/map/MapAnchorPoint.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

namespace Game
{
void MapAnchorPoint::Awake()
{
    if (!ZorvaEngine::Object::op_Implicit(button))
        return;
    // Kept in a field because OnDestroy has to remove this same listener.
    m_ClickListener =
        ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(this, &MapAnchorPoint::OnClick);
    button->get_onClick()->AddListener(m_ClickListener);
}

void MapAnchorPoint::OnDestroy()
{
    // The listener is null when Awake found no button or did not run, and the button may be gone
    // before the anchor is.
    if (m_ClickListener != nullptr && ZorvaEngine::Object::op_Implicit(button))
        button->get_onClick()->RemoveListener(m_ClickListener);
}

void MapAnchorPoint::OnClick()
{
    if (Clicked != nullptr)
        Clicked->Invoke(id);
}

// Falls back to the anchor's own transform when no separate one is set.
ZorvaEngine::Transform* MapAnchorPoint::get_AnchorTransform()
{
    return ZorvaEngine::Object::op_Implicit(anchorTransform) ? anchorTransform : get_transform();
}

// One relay delegate serves all registered anchors, so Unregister can remove exactly what Register
// added.
MapAnchorRegistry::MapAnchorRegistry()
    : entries(Tarvik::New<Tarvik::Dictionary<int32_t, MapAnchorEntry*>>()),
      m_Relay(Tarvik::Action<int32_t>::Create(this, &MapAnchorRegistry::OnAnchorClicked))
{
}

void MapAnchorRegistry::Register(MapAnchorPoint* anchor)
{
    Tarvik::Ref<MapAnchorPoint> registered(anchor);
    // Entries are made once per id: an anchor that returns with a known id finds its existing
    // entry.
    if (!entries->ContainsKey(registered->id))
        entries->Add(registered->id, CreateEntry(registered->id));
    registered->add_Clicked(m_Relay);
}

// Stops the clicks only; the entry for the id remains in the table.
void MapAnchorRegistry::Unregister(MapAnchorPoint* anchor)
{
    if (ZorvaEngine::Object::op_Implicit(anchor))
        anchor->remove_Clicked(m_Relay);
}

void MapAnchorRegistry::OnAnchorClicked(int32_t id)
{
    if (AnchorClicked != nullptr)
        AnchorClicked->Invoke(id);
}
} // namespace Game

TARVIK_REGISTER(Game::MapAnchorPoint, Game::kGameImage, "Game", "MapAnchorPoint")
{
    using Game::MapAnchorPoint;
    r.Field("Clicked", &MapAnchorPoint::Clicked);
    r.Field("id", &MapAnchorPoint::id);
    r.Field("anchorTransform", &MapAnchorPoint::anchorTransform);
    r.Field("scale", &MapAnchorPoint::scale);
    r.Field("button", &MapAnchorPoint::button);
    r.Method("Awake", &MapAnchorPoint::Awake);
    r.Method("OnDestroy", &MapAnchorPoint::OnDestroy);
    r.Method("OnClick", &MapAnchorPoint::OnClick);
}

TARVIK_REGISTER(Game::MapAnchorEntry, Game::kGameImage, "Game", "MapAnchorEntry")
{
    r.Constructor<>();
    r.Field("id", &Game::MapAnchorEntry::id);
}

// The relay is not registered as a field, as the constructor makes it anew.
TARVIK_REGISTER(Game::MapAnchorRegistry, Game::kGameImage, "Game", "MapAnchorRegistry")
{
    using Game::MapAnchorRegistry;
    r.Constructor<>();
    r.Field("AnchorClicked", &MapAnchorRegistry::AnchorClicked);
    r.Field("entries", &MapAnchorRegistry::entries);
    r.Method("Register", &MapAnchorRegistry::Register);
    r.Method("Unregister", &MapAnchorRegistry::Unregister);
    r.Method("OnAnchorClicked", &MapAnchorRegistry::OnAnchorClicked);
}
