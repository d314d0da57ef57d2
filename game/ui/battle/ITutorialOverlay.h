#pragma once
// What the quest manager drives of the tutorial overlay (window 26): its message box and portrait, the shade
// and the hand, the continue area and indicator, and the highlight of the elements the screens registered
// under a focus code. The overlay window implements it; showing and closing the screen go through IWindow.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Camera;
}

namespace Game
{
class ITutorialOverlay
{
    TARVIK_INTERFACE(ITutorialOverlay)

public:
    // Raised when the continue area is tapped.
    virtual void add_ContinueRequested(Tarvik::Action<>* handler) = 0;
    virtual void remove_ContinueRequested(Tarvik::Action<>* handler) = 0;
    // Raised on a tap over the shade: true when it lies near the hand's target.
    virtual void add_PointerTapped(Tarvik::Action<bool>* handler) = 0;
    virtual void remove_PointerTapped(Tarvik::Action<bool>* handler) = 0;

    // The message box back at its first anchor and hidden, the hand under the overlay.
    virtual void Prepare() = 0;
    virtual void SetPointerCamera(ZorvaEngine::Camera* camera) = 0;
    virtual bool get_IsShowingText() = 0;
    virtual bool get_IsTapAreaActive() = 0;
    // Nothing for an empty text.
    virtual void ShowText(Tarvik::String* text) = 0;
    virtual void SetPanelAnchor(int32_t anchor, int32_t flag) = 0;
    virtual void SetPortrait(int32_t layout) = 0;
    // 0 no shade; 1 and any other mode shade in the first or the second colour.
    virtual void SetDimMode(int32_t mode) = 0;
    virtual void SetContinueVisible(bool visible) = 0;
    // Hides the text; keep 0 closes the overlay, otherwise only its portrait and shade go.
    virtual void Hide(int32_t keep) = 0;
    virtual void ClearView() = 0;
    virtual void SetPointerVisible(bool visible) = 0;
    virtual void PressFocusedTarget() = 0;
    virtual void LiftTargets(int32_t code, bool flag, bool pointAt) = 0;
    virtual void CopyTargets(int32_t code, bool flag, bool pointAt) = 0;
    virtual void FocusGameObjects(int32_t code, bool flag) = 0;
    virtual void FocusBoosterSlot(int32_t code) = 0;
    virtual void FocusPresetGroup(int32_t variant) = 0;
    virtual void FocusSwipeGroup() = 0;
    virtual void ShowSecondPanel() = 0;

protected:
    ~ITutorialOverlay() = default;
};
} // namespace Game
