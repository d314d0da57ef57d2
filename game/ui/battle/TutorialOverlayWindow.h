#pragma once
// Window 26, the tutorial overlay the tutorial's step runner drives step by step. It dims the screen with a shade
// in one of two colours, shows the mentor panel with a message, and makes chosen parts of the interface stand
// out: it lifts them out of their place and re-parents them above the shade (remembering where they were) or
// clones them over it, frames one, points the hand at it and reports taps on it. When a step ends everything
// lifted goes back exactly where it was. Which elements a step type names: the chapter map's level buttons,
// chests, home anchor and marker, the window's own groups of transforms per step type, or a loadout slot.

#include "game/ui/battle/ITutorialOverlay.h"
#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Behaviour;
class Camera;
class Component;
class GameObject;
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
class ChapterMapController;
class ItemSlotList;
class PanelSwitcher;
class PlayerMarkerController;
class TutorialFrame;
class TutorialShade;

// The transforms one step type lifts, set on the window.
struct TargetGroup
{
    TARVIK_STRUCT(TargetGroup)

    int32_t key;
    Tarvik::Array<ZorvaEngine::Transform*>* targets;
};

// Where a lifted element stood: parent, sibling index, local position and its own active flag.
struct LiftedState
{
    TARVIK_STRUCT(LiftedState)

    ZorvaEngine::Transform* transform;
    ZorvaEngine::Transform* parent;
    int32_t siblingIndex;
    ZorvaEngine::Vector3 localPosition;
    bool active;
};

class TutorialOverlayWindow final : public WindowBase, public ITutorialOverlay
{
    TARVIK_CLASS(TutorialOverlayWindow, WindowBase)

public:
    // The hand's layers: targets inside the overlay, and the map's own parts (home anchor, chest done object,
    // reward strip). Both are in the project's layer table.
    static constexpr const char* kOverlayLayer = "TutorialOverlay";
    static constexpr const char* kMapLayer = "TutorialMap";
    static constexpr const char* kMessageSound = "tutorial_message";
    // Where step 20's targets wait, in their own parent's space, before they move under the window.
    static constexpr float kCornerX = -50.0f;
    static constexpr float kCornerY = -250.0f;
    static constexpr int32_t kStripSortingOrder = 10;

    TutorialOverlayWindow();

    int32_t get_Id() override { return WindowIds::kTutorialOverlayWindow; }
    Tarvik::String* get_ShowSound() override { return nullptr; }
    Tarvik::String* get_HideSound() override { return nullptr; }

    void Initialize();
    TutorialOverlayWindow* SetCamera(ZorvaEngine::Camera* camera);
    void OnEnable();
    void OnDisable();
    void OnContinueClick();
    void OnShadeTapped(bool hit);
    void add_ContinueClicked(Tarvik::Action<>* h) { Tarvik::AddHandler(ContinueClicked, h); }
    void remove_ContinueClicked(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ContinueClicked, h); }
    void add_TargetTapped(Tarvik::Action<bool>* h) { Tarvik::AddHandler(TargetTapped, h); }
    void remove_TargetTapped(Tarvik::Action<bool>* h) { Tarvik::RemoveHandler(TargetTapped, h); }
    bool get_ContinueVisible();
    bool get_MessageShown() { return messageShown; }
    void set_MessageShown(bool value) { messageShown = value; }
    void SetHandArmed(bool armed);
    void MoveHighlight(int32_t state, bool animate);
    void SetPanelState(int32_t state);
    void SetHintVisible(bool visible);

    // The mentor's message: nothing for an empty text; the sound only when no message was up.
    void ShowMessage(Tarvik::String* text);
    void HideMessage(bool keepWindow);
    // 0 takes the shade away and puts back what was lifted; 1 and any other mode dim in colour 1 or 2.
    void SetShadeMode(int32_t mode);
    void ResetAll();

    // Records where the element stands; with a new parent it moves there (world place kept) at scale 1.
    void Lift(ZorvaEngine::Component* element, ZorvaEngine::Component* newParent);
    void EnsureLiftContainer(ZorvaEngine::Component* parent);
    // Clones go; lifted elements go back in reverse lift order, then the container and the frame.
    void RestoreLifted();

    // The step targets.
    void PointAtMapElement(int32_t type, bool showHand);
    void LiftGroup(int32_t type, bool showHand, bool frameIt);
    void LiftGroupChild(int32_t childIndex);
    void CloneGroup(int32_t type, bool showHand, bool frameIt);
    void LiftGroupToCorner();
    void PlaceBoosterItem(int32_t type);
    void PressFirstChest();
    void ShowStep11();

    // The quests' view of the overlay: the operations above under the names the quest manager uses.
    void add_ContinueRequested(Tarvik::Action<>* h) override { add_ContinueClicked(h); }
    void remove_ContinueRequested(Tarvik::Action<>* h) override { remove_ContinueClicked(h); }
    void add_PointerTapped(Tarvik::Action<bool>* h) override { add_TargetTapped(h); }
    void remove_PointerTapped(Tarvik::Action<bool>* h) override { remove_TargetTapped(h); }
    // The message box back at anchor 0 at once and hidden, the hand at home under the window.
    void Prepare() override;
    void SetPointerCamera(ZorvaEngine::Camera* camera) override { SetCamera(camera); }
    bool get_IsShowingText() override { return messageShown; }
    bool get_IsTapAreaActive() override { return get_ContinueVisible(); }
    void ShowText(Tarvik::String* text) override { ShowMessage(text); }
    // Flag 0 moves the box at once, any other value in its tween.
    void SetPanelAnchor(int32_t anchor, int32_t flag) override { MoveHighlight(anchor, flag == 0); }
    void SetPortrait(int32_t layout) override { SetPanelState(layout); }
    void SetDimMode(int32_t mode) override { SetShadeMode(mode); }
    void SetContinueVisible(bool visible) override { SetHintVisible(visible); }
    void Hide(int32_t keep) override { HideMessage(keep != 0); }
    using WindowBase::Hide;
    void ClearView() override { ResetAll(); }
    void SetPointerVisible(bool visible) override { SetHandArmed(visible); }
    // The only focus code that presses its element is the chapter map's first chest.
    void PressFocusedTarget() override { PressFirstChest(); }
    void LiftTargets(int32_t code, bool flag, bool pointAt) override { LiftGroup(code, pointAt, flag); }
    void CopyTargets(int32_t code, bool flag, bool pointAt) override { CloneGroup(code, pointAt, flag); }
    void FocusGameObjects(int32_t code, bool flag) override { PointAtMapElement(code, flag); }
    void FocusBoosterSlot(int32_t code) override { PlaceBoosterItem(code); }
    void FocusPresetGroup(int32_t variant) override { LiftGroupChild(variant); }
    void FocusSwipeGroup() override { LiftGroupToCorner(); }
    void ShowSecondPanel() override { ShowStep11(); }

    bool messageShown = false;
    ChapterMapController* mapController = nullptr;
    PlayerMarkerController* markerController = nullptr;
    TutorialFrame* frame = nullptr;
    ZorvaEngine::Component* liftContainerPrefab = nullptr;
    ZorvaEngine::Component* hint = nullptr;
    PanelSwitcher* mentor = nullptr;
    Tarvik::List<TargetGroup>* targetGroups = nullptr;
    ZorvaEngine::UI::Button* continueButton = nullptr;
    ZorvaEngine::GameObject* messagePanel = nullptr;
    ZorvaEngine::Behaviour* shadeBlocker = nullptr;
    TutorialShade* shade = nullptr;
    ItemSlotList* slotList = nullptr;
    ZorvaEngine::Color shadeColour1 = ZorvaEngine::Color(0, 0, 0, 0.7f);
    ZorvaEngine::Color shadeColour2 = ZorvaEngine::Color(0, 0, 0, 0.4f);
    ZorvaEngine::GameObject* step11Object = nullptr;
    Tarvik::List<LiftedState>* lifted = nullptr;
    Tarvik::List<ZorvaEngine::Transform*>* clones = nullptr;
    ZorvaEngine::Component* liftContainer = nullptr;
    Tarvik::Action<>* ContinueClicked = nullptr;
    Tarvik::Action<bool>* TargetTapped = nullptr;

protected:
    void OnHiding() override;

private:
    // The first group of the step type, or null.
    TargetGroup* FindGroup(int32_t type);
    // Each target recorded and moved under the shade, world place kept.
    bool LiftGroupTargets(int32_t type);
    void LiftIntoContainer(ZorvaEngine::Component* element);
    void FrameOn(ZorvaEngine::Transform* target, bool moveHome);
    void HandOn(ZorvaEngine::Transform* target, const char* layer);
    ZorvaEngine::Transform* ShadeTransform();

    ZorvaEngine::Events::EventCallback* m_ContinueCall = nullptr;
    Tarvik::Action<bool>* m_TapCall = nullptr;
};
} // namespace Game
