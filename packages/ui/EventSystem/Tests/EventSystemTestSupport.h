#pragma once
// The event system on overlay canvases of raw images (400 x 300 screen pixels, canvas point (x - 200, y - 150)
// at pixel (x, y)) with the UI scripts running and a clock moved by hand: an input source whose answers a test
// sets, components that record every event they receive, and the package's class-wide state started afresh.

#include "packages/ui/Core/Tests/GraphicTestSupport.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"
#include "packages/ui/EventSystem/InputModules/StandaloneInputModule.h"
#include "packages/ui/EventSystem/InputModules/TouchInputModule.h"
#include "packages/ui/EventSystem/RaycasterRegistry.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"
#include "packages/ui/EventSystem/Raycasters/PhysicsQueryCache.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/Touch.h"

#include "Tarvik/InternalCalls.h"

#include <string>
#include <vector>

namespace eventtest
{
constexpr const char* kTestImage = "UIEventSystemTests.dll";

// "<object> <event>" in the order the events arrived.
inline std::vector<std::string> s_Events;

// What the display layer reports for a pointer: by default nothing (this platform), as the engine does.
inline int32_t (*s_RelativeMouseAt)(int32_t, int32_t, int32_t*, int32_t*) = nullptr;
inline int32_t RelativeMouseAtHook(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    if (s_RelativeMouseAt != nullptr)
        return s_RelativeMouseAt(x, y, relativeX, relativeY);
    *relativeX = 0;
    *relativeY = 0;
    return 0;
}

// Every answer set by the test; nothing reads the engine's input.
class ScriptedInput final : public ZorvaEngine::UI::BaseInput
{
    TARVIK_CLASS(ScriptedInput, ZorvaEngine::UI::BaseInput)

public:
    bool get_mousePresent() override { return mousePresent; }
    bool GetMouseButtonDown(int32_t button) override { return button >= 0 && button < 3 && down[button]; }
    bool GetMouseButtonUp(int32_t button) override { return button >= 0 && button < 3 && up[button]; }
    bool GetMouseButton(int32_t button) override { return button >= 0 && button < 3 && held[button]; }
    ZorvaEngine::Vector2 get_mousePosition() override { return mouse; }
    ZorvaEngine::Vector2 get_mouseScrollDelta() override { return scroll; }
    bool get_touchSupported() override { return touchSupported; }
    int32_t get_touchCount() override { return touchCount; }
    ZorvaEngine::Touch GetTouch(int32_t index) override { return touches[index]; }
    float GetAxisRaw(Tarvik::String* axisName) override
    {
        const std::string name = axisName != nullptr ? axisName->ToUtf8() : "";
        return name == "Horizontal" ? horizontal : name == "Vertical" ? vertical : 0.0f;
    }
    bool GetButtonDown(Tarvik::String* buttonName) override
    {
        const std::string name = buttonName != nullptr ? buttonName->ToUtf8() : "";
        return (name == "Submit" && submit) || (name == "Cancel" && cancel);
    }

    // One frame's button changes end with the frame.
    void EndFrame()
    {
        for (int i = 0; i < 3; ++i)
            down[i] = up[i] = false;
        submit = cancel = false;
        scroll = ZorvaEngine::Vector2(0, 0);
    }
    void SetTouch(int32_t index, int32_t id, ZorvaEngine::Vector2 position, ZorvaEngine::TouchPhase phase)
    {
        touches[index] = ZorvaEngine::Touch{};
        touches[index].touchId = id;
        touches[index].position = position;
        touches[index].phase = phase;
        touchCount = index + 1;
    }

    bool mousePresent = true;
    bool touchSupported = false;
    bool down[3] = {};
    bool up[3] = {};
    bool held[3] = {};
    ZorvaEngine::Vector2 mouse = ZorvaEngine::Vector2(0, 0);
    ZorvaEngine::Vector2 scroll = ZorvaEngine::Vector2(0, 0);
    ZorvaEngine::Touch touches[4] = {};
    int32_t touchCount = 0;
    float horizontal = 0;
    float vertical = 0;
    bool submit = false;
    bool cancel = false;
};

#define EVENTTEST_RECORD(Interface, Operation, Data)                                                                   \
    void Operation(ZorvaEngine::UI::Data* eventData) override                                                          \
    {                                                                                                                  \
        Record(#Operation, eventData);                                                                                 \
    }
#define EVENTTEST_BASE(Interface, Operation, Data) , public ZorvaEngine::UI::Interface

// Handles every event kind and records it with its object's name; the click count goes with a click.
class AllEvents : public ZorvaEngine::MonoBehaviour ZORVA_UI_EVENT_HANDLERS(EVENTTEST_BASE)
{
    TARVIK_CLASS(AllEvents, ZorvaEngine::MonoBehaviour)

public:
    ZORVA_UI_EVENT_HANDLERS(EVENTTEST_RECORD)

    void Record(const char* operation, ZorvaEngine::UI::BaseEventData* data)
    {
        std::string text = get_gameObject()->get_name()->ToUtf8() + " " + (operation + 2);
        if (auto* pointer = Tarvik::As<ZorvaEngine::UI::PointerEventData>(data);
            pointer != nullptr && std::string(operation) == "OnPointerClick")
            text += " " + std::to_string(pointer->clickCount);
        s_Events.push_back(text);
        if (selectOnSelect != nullptr && std::string(operation) == "OnSelect")
            ZorvaEngine::UI::EventSystem::get_current()->SetSelectedGameObject(selectOnSelect);
    }

    // Another object this one asks to select from inside its select event.
    ZorvaEngine::GameObject* selectOnSelect = nullptr;
};

// Only the click: no pointer-down handler.
class ClickOnly final : public ZorvaEngine::MonoBehaviour, public ZorvaEngine::UI::IPointerClickHandler
{
    TARVIK_CLASS(ClickOnly, ZorvaEngine::MonoBehaviour)

public:
    void OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData) override
    {
        s_Events.push_back(get_gameObject()->get_name()->ToUtf8() + " PointerClick " +
                           std::to_string(eventData->clickCount));
    }
};

// Only the drop.
class DropOnly final : public ZorvaEngine::MonoBehaviour, public ZorvaEngine::UI::IDropHandler
{
    TARVIK_CLASS(DropOnly, ZorvaEngine::MonoBehaviour)

public:
    void OnDrop(ZorvaEngine::UI::PointerEventData*) override
    {
        s_Events.push_back(get_gameObject()->get_name()->ToUtf8() + " Drop");
    }
};

// A module whose wishes the test sets; it records when it is ticked, activated and processed.
class ScriptedModule final : public ZorvaEngine::UI::BaseInputModule
{
    TARVIK_CLASS(ScriptedModule, ZorvaEngine::UI::BaseInputModule)

public:
    void Process() override { s_Events.push_back(get_gameObject()->get_name()->ToUtf8() + "." + label + " Process"); }
    void ActivateModule() override
    {
        s_Events.push_back(get_gameObject()->get_name()->ToUtf8() + "." + label + " Activate");
    }
    void DeactivateModule() override
    {
        s_Events.push_back(get_gameObject()->get_name()->ToUtf8() + "." + label + " Deactivate");
    }
    bool ShouldActivateModule() override { return wantsActivation && BaseInputModule::ShouldActivateModule(); }

    const char* label = "";
    bool wantsActivation = false;
};
} // namespace eventtest

class EventSystemTest : public GraphicTest
{
protected:
    void SetUp() override
    {
        GraphicTest::SetUp();
        ResetEventState();
        eventtest::s_Events.clear();
        eventtest::s_RelativeMouseAt = nullptr;
        // Registered after the scripts started, so that the display layer's answer is the test's.
        Tarvik::AddInternalCall(
            "ZorvaEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
            &eventtest::RelativeMouseAtHook);
        m_Tags = CreateObjectFromCode<TagManager>();
        SetManagerInSlot(ManagerContext::kTagManager, m_Tags);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kTagManager, nullptr);
        DeleteObjectAndUnregister(m_Tags);
        ResetEventState();
        eventtest::s_RelativeMouseAt = nullptr;
        GraphicTest::TearDown();
    }
    static void ResetEventState()
    {
        using namespace ZorvaEngine::UI;
        EventSystem::m_EventSystems = nullptr;
        EventSystem::s_SortScratch = nullptr;
        RaycasterRegistry::s_Raycasters = nullptr;
        GraphicRaycaster::s_SortedGraphics = nullptr;
        PhysicsQueryCache::s_Instance = nullptr;
    }

    // An event system object with a standalone module reading the scripted input.
    ZorvaEngine::UI::EventSystem* NewEventSystem(const char* name = "events")
    {
        ZorvaEngine::GameObject* go = UIObject(name, nullptr);
        return go->AddComponent<ZorvaEngine::UI::EventSystem>();
    }
    template <class Module> Module* AddModule(ZorvaEngine::UI::EventSystem* system)
    {
        auto* module = system->get_gameObject()->AddComponent<Module>();
        module->set_inputOverride(m_Input);
        return module;
    }
    // A new input source on its own object (not the system's, so the modules' default stays theirs).
    void NewInput() { m_Input = UIObject("input", nullptr)->AddComponent<eventtest::ScriptedInput>(); }
    // An overlay canvas with its graphic raycaster.
    ZorvaEngine::GameObject* RaycastCanvas()
    {
        ZorvaEngine::GameObject* canvas = CanvasObject();
        canvas->AddComponent<ZorvaEngine::UI::GraphicRaycaster>();
        return canvas;
    }
    // A raw image that records every event, centred at screen pixel `at`.
    ZorvaEngine::UI::RawImage* Target(const char* name, ZorvaEngine::GameObject* parent, ZorvaEngine::Vector2 size,
                                      ZorvaEngine::Vector2 at)
    {
        ZorvaEngine::UI::RawImage* image = NewRawImage(name, parent, size, at - ZorvaEngine::Vector2(200, 150));
        image->get_gameObject()->AddComponent<eventtest::AllEvents>();
        return image;
    }
    // The canvases' rebuild and update: graphics get their depths.
    void DrawCanvases()
    {
        WillRender();
        RunCanvasFrame();
    }
    // One frame of the given length: the clock, the current system's update, then the input's frame ends.
    void Step(ZorvaEngine::UI::EventSystem* system, double seconds = 0.016)
    {
        Frame(seconds);
        system->Update();
        if (m_Input != nullptr)
            m_Input->EndFrame();
    }
    static std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> events;
        events.swap(eventtest::s_Events);
        return events;
    }

    eventtest::ScriptedInput* m_Input = nullptr;
    TagManager* m_Tags = nullptr;
};
