#pragma once
// A clickable place of a chapter map that leads to another chapter (its id is that chapter), and the registry
// that relays every anchor's click of the shown map as one event. The home anchor is also where the marker
// stands once the chapter is finished: it names a transform to stand on and a scale.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"

#include <cstdint>

namespace ZorvaEngine
{
class Transform;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
}
} // namespace ZorvaEngine

namespace Game
{
class MapAnchorPoint final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(MapAnchorPoint, ZorvaEngine::MonoBehaviour)

public:
    MapAnchorPoint() = default;

    void add_Clicked(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(Clicked, h); }
    // The anchor's button (when set) clicks through OnClick while the anchor lives.
    void Awake();
    void OnDestroy();
    void OnClick();
    int32_t get_Id() { return id; }
    // The anchor transform when set, else the anchor's own.
    ZorvaEngine::Transform* get_AnchorTransform();
    float get_Scale() { return scale; }

    Tarvik::Action<int32_t>* Clicked = nullptr;
    int32_t id = 0;
    ZorvaEngine::Transform* anchorTransform = nullptr;
    float scale = 0.3f;
    ZorvaEngine::UI::Button* button = nullptr;

private:
    ZorvaEngine::Events::EventCallback* m_ClickListener = nullptr;
};

class MapAnchorEntry final : public Tarvik::Object
{
    TARVIK_CLASS(MapAnchorEntry, Tarvik::Object)

public:
    MapAnchorEntry() = default;
    explicit MapAnchorEntry(int32_t id) : id(id) {}

    int32_t id = 0;
};

class MapAnchorRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(MapAnchorRegistry, Tarvik::Object)

public:
    MapAnchorRegistry();

    void add_AnchorClicked(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(AnchorClicked, h); }
    void remove_AnchorClicked(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(AnchorClicked, h); }
    // Every registration adds the relay once more: an anchor registered twice raises twice per click.
    void Register(MapAnchorPoint* anchor);
    void Unregister(MapAnchorPoint* anchor);
    void OnAnchorClicked(int32_t id);
    MapAnchorEntry* CreateEntry(int32_t id) { return Tarvik::New<MapAnchorEntry>(id); }

    Tarvik::Action<int32_t>* AnchorClicked = nullptr;
    Tarvik::Dictionary<int32_t, MapAnchorEntry*>* entries = nullptr;

private:
    Tarvik::Action<int32_t>* m_Relay = nullptr;
};
} // namespace Game
