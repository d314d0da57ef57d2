#pragma once
// One slot of the booster panel: a button for one booster kind with its animated icon, the level as a
// number, a charge fill towards the next upgrade, a lock mark and the decorations of a full charge. The
// panel drives it; a tap raises Clicked with the slot's kind. While the charge is full the lock mark gives
// way to the ready decorations and comes back when the charge drops.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Image;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class BoosterIconView;

class BoosterSlotView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(BoosterSlotView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kNumberPrefix = "Lv.";
    static constexpr const char* kMaxText = "MAX";

    BoosterSlotView() = default;

    void add_Clicked(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(Clicked, h); }
    int32_t get_BoosterKind() { return kind; }

    void Awake();
    void Start();
    void OnClick();

    void SetVisible(bool visible);
    void SetLocked(bool value);
    // The fill is the value clamped to 0..1; a full fill is ready.
    void SetCharge(float value);
    void SetReady(bool ready);
    void SetCount(int32_t n);
    // The max text and a full fill, but not ready.
    void ShowInfinite(int32_t n);

    Tarvik::Action<int32_t>* Clicked = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    ZorvaEngine::GameObject* readyObject = nullptr;
    ZorvaEngine::GameObject* notReadyObject = nullptr;
    ZorvaEngine::GameObject* lockObject = nullptr;
    ZorvaEngine::UI::Image* fill = nullptr;
    Zorva::Text::RGX_TextBase* numberText = nullptr;
    int32_t kind = 0;
    BoosterIconView* icon = nullptr;
    Tarvik::Array<ZorvaEngine::GameObject*>* extraObjects = nullptr;
    bool locked = false;

private:
    ZorvaEngine::Events::EventCallback* m_ClickCall = nullptr;
};
} // namespace Game
