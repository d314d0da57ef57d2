#pragma once
// ZorvaEngine.UI.TouchInputModule: the older touch-only module. On a device without touch it fakes one touch
// from the left mouse button. Kept for scenes that still carry it; the standalone module handles touches too.

#include "packages/ui/EventSystem/InputModules/PointerInputModule.h"

namespace ZorvaEngine::UI
{
class TouchInputModule : public PointerInputModule
{
    TARVIK_CLASS(TouchInputModule, PointerInputModule)

public:
    TouchInputModule() = default;

    bool get_allowActivationOnStandalone() { return m_ForceModuleActive; }
    void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }
    bool get_forceModuleActive() { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void DeactivateModule() override { ClearSelection(); }
    void Process() override;

    bool UseFakeInput();
    void FakeTouches();
    void ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released);
    Tarvik::String* ToString() override;

    Vector2 m_LastMousePosition = Vector2(0, 0);
    Vector2 m_MousePosition = Vector2(0, 0);
    PointerEventData* m_InputPointerEvent = nullptr;
    bool m_ForceModuleActive = false;
};
} // namespace ZorvaEngine::UI
