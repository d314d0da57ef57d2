#pragma once
// The tutorial overlay's pointer parts: the full-screen shade that owns the hand and tells whether a tap landed
// on it, the pointing hand that attaches itself to a target (only an armed hand takes taps), the highlight frame
// placed over a target, and the endless scale pulse of the tutorial's decorations.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "packages/ui/EventSystem/EventInterfaces.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class Camera;
class Component;
class RectTransform;
class Transform;
struct Color;
namespace UI
{
class Graphic;
}
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class Sequence;
}

namespace Game
{
class TutorialHand final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TutorialHand, ZorvaEngine::MonoBehaviour)

public:
    TutorialHand() = default;

    // Null sends the hand home (world position kept) and hides it; the layer stays as it was. A target takes the
    // hand as its child at its centre, scale 1, on the named layer.
    void Attach(ZorvaEngine::Transform* target, Tarvik::String* layerName);
    void SetLayer(Tarvik::String* layerName);
    // Only an armed hand's blocker takes the pointer.
    void SetArmed(bool value);
    bool get_Armed() { return armed; }
    void set_Armed(bool value) { armed = value; }
    void set_Home(ZorvaEngine::Transform* value) { home = value; }

    ZorvaEngine::RectTransform* hand = nullptr;
    ZorvaEngine::UI::Graphic* blocker = nullptr;
    ZorvaEngine::Component* effect = nullptr;
    ZorvaEngine::Transform* home = nullptr;
    bool armed = false;
};

class TutorialShade final : public ZorvaEngine::MonoBehaviour, public ZorvaEngine::UI::IPointerClickHandler
{
    TARVIK_CLASS(TutorialShade, ZorvaEngine::MonoBehaviour)

public:
    // How far from the hand, in screen pixels, a tap still counts as on it.
    static constexpr float kHitRadius = 50.0f;

    TutorialShade() = default;

    void add_Tapped(Tarvik::Action<bool>* h) { Tarvik::AddHandler(Tapped, h); }
    void remove_Tapped(Tarvik::Action<bool>* h) { Tarvik::RemoveHandler(Tapped, h); }
    ZorvaEngine::Camera* get_Camera() { return camera; }
    void set_Camera(ZorvaEngine::Camera* value) { camera = value; }
    void SetHandHome(ZorvaEngine::Transform* value);
    void SetHandArmed(bool value);
    void PointHandAt(ZorvaEngine::Transform* target, Tarvik::String* layerName);
    void SetColor(ZorvaEngine::Color value);
    // A tap while the hand is armed raises Tapped with whether it lay within the hit radius of the hand.
    void OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData) override;

    Tarvik::Action<bool>* Tapped = nullptr;
    TutorialHand* hand = nullptr;
    ZorvaEngine::UI::Graphic* graphic = nullptr;
    ZorvaEngine::Camera* camera = nullptr;
};

class TutorialFrame final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(TutorialFrame, ZorvaEngine::MonoBehaviour)

public:
    TutorialFrame() = default;

    // Null takes the frame back under this object and hides it. A target gets the frame over it (its child at its
    // centre, scale 1); with moveHome the frame then moves home keeping its world place, so it stays over the
    // target without following it.
    void Attach(ZorvaEngine::Transform* target, bool moveHome);
    void set_Home(ZorvaEngine::Transform* value) { home = value; }

    ZorvaEngine::RectTransform* frame = nullptr;
    ZorvaEngine::Transform* home = nullptr;
};

class ScalePulse final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ScalePulse, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kLowScale = 0.75f;
    static constexpr float kStepSeconds = 1.0f;

    ScalePulse() = default;

    // To 0.75 in a second and back in another, without end; playing while enabled.
    void Awake();
    void OnEnable();
    void OnDisable();

    Zorva::Kits::Sequence* sequence = nullptr;
};
} // namespace Game
