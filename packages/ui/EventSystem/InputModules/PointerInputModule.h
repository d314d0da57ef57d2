#pragma once
// ZorvaEngine.UI.PointerInputModule: the base of the modules that handle pointers. It keeps one pointer event
// data per pointer id (touches by finger id, the mouse buttons as -1, -2 and -3), builds each frame's data of a
// touch or of the mouse, raycasts it, and moves hover and drags along. Mouse processing allocates nothing after
// its first frame.

#include "packages/ui/EventSystem/InputModules/BaseInputModule.h"

#include "ScriptAPI/Core/Touch.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
enum class FramePressState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    NotChanged = 3,
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::FramePressState)

namespace ZorvaEngine::UI
{
class PointerInputModule : public BaseInputModule
{
    TARVIK_CLASS(PointerInputModule, BaseInputModule)

public:
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;
    static constexpr int32_t kFakeTouchesId = -4;

    class MouseButtonEventData final : public Tarvik::Object
    {
        TARVIK_CLASS(MouseButtonEventData, Tarvik::Object)

    public:
        MouseButtonEventData() = default;
        bool PressedThisFrame()
        {
            return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
        }
        bool ReleasedThisFrame()
        {
            return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
        }

        FramePressState buttonState = FramePressState::Pressed;
        PointerEventData* buttonData = nullptr;
    };

    class ButtonState final : public Tarvik::Object
    {
        TARVIK_CLASS(ButtonState, Tarvik::Object)

    public:
        ButtonState() = default;
        MouseButtonEventData* get_eventData() { return m_EventData; }
        void set_eventData(MouseButtonEventData* value) { m_EventData = value; }
        InputButton get_button() { return m_Button; }
        void set_button(InputButton value) { m_Button = value; }

        InputButton m_Button = InputButton::Left;
        MouseButtonEventData* m_EventData = nullptr;
    };

    class MouseState final : public Tarvik::Object
    {
        TARVIK_CLASS(MouseState, Tarvik::Object)

    public:
        MouseState() : m_TrackedButtons(Tarvik::New<Tarvik::List<ButtonState*>>()) {}
        bool AnyPressesThisFrame();
        bool AnyReleasesThisFrame();
        // The entry of the button, appended on first request.
        ButtonState* GetButtonState(InputButton button);
        void SetButtonState(InputButton button, FramePressState stateForMouseButton, PointerEventData* data);

        Tarvik::List<ButtonState*>* m_TrackedButtons;
    };

    PointerInputModule();

    virtual MouseState* GetMousePointerEventData() { return GetMousePointerEventData(0); }
    // The id is not used: the mouse always has the ids -1, -2 and -3.
    virtual MouseState* GetMousePointerEventData(int32_t id);
    virtual void ProcessMove(PointerEventData* pointerEvent);
    virtual void ProcessDrag(PointerEventData* pointerEvent);

    // True when it made the data.
    bool GetPointerData(int32_t id, PointerEventData*& data, bool create);
    void RemovePointerData(PointerEventData* data);
    PointerEventData* GetTouchPointerEventData(Touch input, bool& pressed, bool& released);
    void CopyFromTo(PointerEventData* from, PointerEventData* to);
    FramePressState StateForMouseButton(int32_t buttonId);
    // The data of the id, never made here; null when there is none.
    PointerEventData* GetLastPointerEventData(int32_t id);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    bool IsPointerOverGameObject(int32_t pointerId) override;
    void ClearSelection();
    void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent);
    Tarvik::String* ToString() override;

    Tarvik::Dictionary<int32_t, PointerEventData*>* m_PointerData;
    MouseState* m_MouseState;

protected:
    // Every direct touch of the frame: its data, the module's press and release, then move and drag while it is
    // held; a released touch's data is dropped. True when there were touches.
    template <class Module> static bool ProcessTouchesOf(Module* module)
    {
        BaseInput* source = module->get_input();
        for (int32_t i = 0; i < InputTouchCount(source); ++i)
        {
            const Touch touch = InputTouch(source, i);
            if (touch.type == TouchType::Indirect)
                continue;
            bool released = false;
            bool pressed = false;
            PointerEventData* pointer = module->GetTouchPointerEventData(touch, pressed, released);
            module->ProcessTouchPress(pointer, pressed, released);
            if (!released)
            {
                module->ProcessMove(pointer);
                module->ProcessDrag(pointer);
            }
            else
                module->RemovePointerData(pointer);
        }
        return InputTouchCount(source) > 0;
    }
    static int32_t InputTouchCount(BaseInput* source);
    static Touch InputTouch(BaseInput* source, int32_t index);
    // Raycasts the data's position through the event system into its current raycast.
    void RaycastInto(PointerEventData* data);
};
} // namespace ZorvaEngine::UI
