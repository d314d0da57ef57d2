#pragma once
// ZorvaEngine.UI.StandaloneInputModule: touches, the mouse and keyboard or controller navigation in one module.
// Presses and releases with multi-click counting, drags past the event system's threshold, drops and scrolls
// go to the objects under the pointers; moves (with a repeat delay), submit and cancel go to the selected
// object.

#include "packages/ui/EventSystem/InputModules/PointerInputModule.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class StandaloneInputModule : public PointerInputModule
{
    TARVIK_CLASS(StandaloneInputModule, PointerInputModule)

public:
    StandaloneInputModule();

    // Mouse and keyboard are handled together; the mode is always 0 (mouse).
    int32_t get_inputMode() { return 0; }
    bool get_allowActivationOnMobileDevice() { return m_ForceModuleActive; }
    void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }
    bool get_forceModuleActive() { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    float get_inputActionsPerSecond() { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    float get_repeatDelay() { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }
    Tarvik::String* get_horizontalAxis() { return m_HorizontalAxis; }
    void set_horizontalAxis(Tarvik::String* value) { m_HorizontalAxis = value; }
    Tarvik::String* get_verticalAxis() { return m_VerticalAxis; }
    void set_verticalAxis(Tarvik::String* value) { m_VerticalAxis = value; }
    Tarvik::String* get_submitButton() { return m_SubmitButton; }
    void set_submitButton(Tarvik::String* value) { m_SubmitButton = value; }
    Tarvik::String* get_cancelButton() { return m_CancelButton; }
    void set_cancelButton(Tarvik::String* value) { m_CancelButton = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

    bool ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released);
    void ReleaseMouse(PointerEventData* pointerEvent, GameObject* currentOverGo);
    void ProcessMouseEvent() { ProcessMouseEvent(0); }
    void ProcessMouseEvent(int32_t id);
    void ProcessMousePress(MouseButtonEventData* data);
    Vector2 GetRawMoveVector();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    bool SendUpdateEventToSelectedObject();
    GameObject* GetCurrentFocusedGameObject() { return m_CurrentFocusedGameObject; }

    float m_PrevActionTime = 0;
    Vector2 m_LastMoveVector = Vector2(0, 0);
    int32_t m_ConsecutiveMoveCount = 0;
    Vector2 m_LastMousePosition = Vector2(0, 0);
    Vector2 m_MousePosition = Vector2(0, 0);
    GameObject* m_CurrentFocusedGameObject = nullptr;
    PointerEventData* m_InputPointerEvent = nullptr;
    Tarvik::String* m_HorizontalAxis;
    Tarvik::String* m_VerticalAxis;
    Tarvik::String* m_SubmitButton;
    Tarvik::String* m_CancelButton;
    float m_InputActionsPerSecond = 10;
    float m_RepeatDelay = 0.5f;
    bool m_ForceModuleActive = false;

    // Whether an unfocused application takes no input (desktop families only).
    static bool ShouldIgnoreEventsOnNoFocus();
    // The press half shared with the touch module; `touch` also moves hover to the pressed object.
    static void PressPointer(PointerInputModule* module, PointerEventData* pointerEvent, bool touch);
    // The release half of a touch: its one exit goes to the first exit handler up the entered chain.
    static void ReleaseTouch(PointerEventData* pointerEvent);

private:
    bool Unfocused();
};
} // namespace ZorvaEngine::UI
