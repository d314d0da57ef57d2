#pragma once
// The tutorial's mentor panel: a highlight that moves between four target rectangles (and shrinks away and comes
// back), and a sliding panel with its image and caption that takes one of three layouts authored in the prefab
// (four states; states 2 and 3 share a layout and differ in the panel's sprite). Both remember their state, so
// asking for the same one twice does nothing; a reset forgets both.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class RectTransform;
class Sprite;
namespace UI
{
class Image;
}
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class Tweener;
}

namespace Game
{
class CaptionView;

class PanelSwitcher final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(PanelSwitcher, ZorvaEngine::MonoBehaviour)

public:
    static constexpr float kMoveSeconds = 0.3f;
    static constexpr float kHideSeconds = 0.2f;
    static constexpr int32_t kBesideMode = 1;
    static constexpr int32_t kPlainMode = 4;

    PanelSwitcher() = default;

    // State 0 without moving: the prefab places the highlight on state 0's target. Then the highlight hides.
    void Init();
    // States 0 to 3 move to their target, at once or in a tween of the world position; any other state moves
    // nothing. Either way the state is remembered.
    void MoveHighlight(int32_t state, bool instant);
    void MoveTo(ZorvaEngine::RectTransform* target, bool instant);
    void HideHighlight();
    void ShowHighlight();
    void Reset();
    void SetCaption(Tarvik::String* text);
    void SetPanelState(int32_t state);
    void ApplyLayout(ZorvaEngine::RectTransform* panelSource, ZorvaEngine::RectTransform* captionSource,
                     ZorvaEngine::Sprite* sprite);

    bool get_HasHighlightState() { return hasHighlightState; }
    int32_t get_HighlightState() { return highlightState; }
    bool get_HasPanelState() { return hasPanelState; }
    int32_t get_PanelState() { return panelState; }

    ZorvaEngine::Sprite* spriteA = nullptr;
    ZorvaEngine::Sprite* spriteB = nullptr;
    CaptionView* caption = nullptr;
    ZorvaEngine::RectTransform* highlight = nullptr;
    ZorvaEngine::UI::Image* panelImage = nullptr;
    ZorvaEngine::RectTransform* panel = nullptr;
    ZorvaEngine::RectTransform* panelLayout0 = nullptr;
    ZorvaEngine::RectTransform* panelLayout1 = nullptr;
    ZorvaEngine::RectTransform* panelLayout23 = nullptr;
    ZorvaEngine::RectTransform* captionLayout0 = nullptr;
    ZorvaEngine::RectTransform* captionLayout1 = nullptr;
    ZorvaEngine::RectTransform* captionLayout23 = nullptr;
    ZorvaEngine::RectTransform* highlightTarget1 = nullptr;
    ZorvaEngine::RectTransform* highlightTarget0 = nullptr;
    ZorvaEngine::RectTransform* highlightTarget2 = nullptr;
    ZorvaEngine::RectTransform* highlightTarget3 = nullptr;
    // No state at first and after a reset.
    bool hasHighlightState = false;
    int32_t highlightState = 0;
    bool hasPanelState = false;
    int32_t panelState = 0;
    // The running shrink, stopped by a show.
    Zorva::Kits::Tweener* m_HideTween = nullptr;
};
} // namespace Game
