#pragma once
// Selectables and buttons on raw images of an overlay canvas with an event system, and the registry of
// enabled selectables started afresh for every test.

#include "packages/ui/Button.h"
#include "packages/ui/EventSystem/Tests/EventSystemTestSupport.h"
#include "packages/ui/Selectable.h"

#include "Modules/UI/CanvasGroup.h"

namespace uitest
{
constexpr const char* kTestImage = "UIControlTests.dll";

// Records every state transition it shows.
class RecordingButton final : public ZorvaEngine::UI::Button
{
    TARVIK_CLASS(RecordingButton, ZorvaEngine::UI::Button)

public:
    void DoStateTransition(SelectionState state, bool instant) override
    {
        if (count < 8)
            transitions[count++] = state;
        Button::DoStateTransition(state, instant);
    }
    // Plain storage: script objects run no C++ destructor.
    SelectionState transitions[8] = {};
    int count = 0;
};
} // namespace uitest

class SelectableTest : public EventSystemTest
{
protected:
    void SetUp() override
    {
        EventSystemTest::SetUp();
        ResetSelectables();
        s_Clicks = 0;
    }
    void TearDown() override
    {
        ResetSelectables();
        EventSystemTest::TearDown();
    }
    static void ResetSelectables()
    {
        using ZorvaEngine::UI::Selectable;
        Selectable::s_Selectables = nullptr;
        Selectable::s_SelectableCount = 0;
        Selectable::s_IsDirty = false;
    }

    // A control of the given kind on a raw image centred at canvas point `at`.
    template <class Control = ZorvaEngine::UI::Selectable>
    Control* NewControl(const char* name, ZorvaEngine::GameObject* parent,
                        ZorvaEngine::Vector2 at = ZorvaEngine::Vector2(0, 0),
                        ZorvaEngine::Vector2 size = ZorvaEngine::Vector2(40, 40))
    {
        ZorvaEngine::UI::RawImage* image = NewRawImage(name, parent, size, at);
        return image->get_gameObject()->AddComponent<Control>();
    }
    ZorvaEngine::UI::PointerEventData* Pointer(ZorvaEngine::UI::EventSystem* system,
                                               ZorvaEngine::UI::InputButton button)
    {
        auto* data = Tarvik::New<ZorvaEngine::UI::PointerEventData>(system);
        data->button = button;
        return data;
    }
    static ZorvaEngine::Color TintOf(ZorvaEngine::UI::Selectable* control)
    {
        return control->get_targetGraphic()->get_canvasRenderer()->GetColor();
    }
    static void CountClick() { ++s_Clicks; }
    static void AddClickCounter(ZorvaEngine::UI::Button* button)
    {
        using ZorvaEngine::Events::EventCallback;
        button->get_onClick()->AddListener(EventCallback::Create<EventCallback>(&CountClick));
    }

    static inline int s_Clicks = 0;
};
