#pragma once
// The immediate-mode GUI in tests: small script classes under the script module's names that record what
// the native side calls (and answer as a test steers them), the module started for each test, and native
// receivers whose OnGUI is a C++ function run the way the module runs a script's.

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

void InitializeIMGUIModule();
void CleanupIMGUIModule();

namespace imguitest
{
struct Steering
{
    std::vector<std::string> calls;
    // Runs as the window function; gets the window ID.
    std::function<void(int32_t)> windowBody;
};
Steering& Steer();

// Records the script side's capture and changed hooks as "TakeCapture", "RemoveCapture" and "MarkGUIChanged",
// and gives the GUI a default skin of its own (the test store has no built-in skin); undone by Uninstall.
void InstallScriptHooks();
void UninstallScriptHooks();
// A window function that records "Window <id> <event type>" and runs the steering's window body.
ScriptingObjectPtr NewWindowFunction();

// A receiver whose OnGUI is `body`, run between the begin and end of a pass as the module runs a script's.
struct Receiver
{
    GUIReceiverListNode node;
    GUIControlIDList list;
    bool layout = true;
    uint32_t mask = 1;
    std::string name;
    std::function<void(GUIState&, int32_t layoutType)> body;

    explicit Receiver(std::string receiverName);
    void Join() { GetGUIManager().AddReceiver(node); }
};

// Script strings and contents.
Tarvik::String* Text(const char* utf8);
ScriptingObjectPtr NewContent(const char* text, const char* tooltip = nullptr, Tarvik::Object* image = nullptr);

inline GUIEvent MakeEvent(int32_t type, float x = 0, float y = 0, int32_t display = 0)
{
    GUIEvent event(display);
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}
} // namespace imguitest

// The module started (with the script domain) around every test; logs captured.
class IMGUITest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        imguitest::Steer() = imguitest::Steering();
        m_Scripts =
            WithTextRenderingScripts()
                ? std::make_unique<scriptingtest::CoreModuleScriptScope>(
                      "IMGUI Tests Domain", std::initializer_list<const char*>{"ZorvaEngine.IMGUIModule.dll",
                                                                               "ZorvaEngine.TextRenderingModule.dll"})
                : std::make_unique<scriptingtest::CoreModuleScriptScope>(
                      "IMGUI Tests Domain", std::initializer_list<const char*>{"ZorvaEngine.IMGUIModule.dll"});
        m_Log = std::make_unique<LogCapture>();
        InitializeIMGUIModule();
        imguitest::InstallScriptHooks();
    }
    void TearDown() override
    {
        imguitest::UninstallScriptHooks();
        CleanupIMGUIModule();
        m_Log.reset();
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    // Fixtures whose styles hand out their fonts to scripts load the text module's classes too.
    virtual bool WithTextRenderingScripts() const { return false; }
    static std::vector<std::string>& Calls() { return imguitest::Steer().calls; }
    static GUIState& State(int display = 0) { return GetGUIStateForDisplay(display); }
    // Dispatches a copy; answers the type that came back.
    static int32_t Dispatch(GUIEvent event, bool input = true)
    {
        GetGUIManager().DispatchEvent(event, input);
        return event.type;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
};
