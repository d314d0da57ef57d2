#pragma once
// Two small components of the screens' UI objects: SafeAreaFitter keeps its panel inside the screen's safe
// area (clear of rounded corners, the sensor housing and the home indicator) by anchoring it to that area,
// and ScrollReset puts a scroll view back at its top. Each acts when its object becomes active.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"

#include "Tarvik/ClassOf.h"

namespace ZorvaEngine
{
class RectTransform;
namespace UI
{
class ScrollRect;
}
} // namespace ZorvaEngine

namespace Game
{
class SafeAreaFitter final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SafeAreaFitter, ZorvaEngine::MonoBehaviour)

public:
    // A 1125 x 2436 pixel phone with a notch, for trying layouts without one.
    static constexpr float kSimulatedWidth = 1125.0f;
    static constexpr float kSimulatedHeight = 2436.0f;
    static constexpr float kPortraitTop = 132.0f;
    static constexpr float kPortraitBottom = 102.0f;
    static constexpr float kLandscapeSide = 132.0f;
    static constexpr float kLandscapeBottom = 63.0f;

    SafeAreaFitter() = default;

    void Awake();
    void OnEnable() { Refresh(); }
    void Refresh();
    // Anchors from the rectangle in pixels over the whole screen; the panel's offsets stay.
    void Apply(ZorvaEngine::Rect area);
    static ZorvaEngine::Rect SimulatedSafeArea(bool portrait);

    ZorvaEngine::RectTransform* panel = nullptr;
};

class ScrollReset final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ScrollReset, ZorvaEngine::MonoBehaviour)

public:
    ScrollReset() = default;

    void OnEnable() { ResetToTop(); }
    // Horizontal start, vertical top.
    void ResetToTop();

    ZorvaEngine::UI::ScrollRect* scrollView = nullptr;
};
} // namespace Game
