// Fuzzes the log viewer's stored settings the whole way a start takes them: the input fills the player
// preferences under the viewer's twenty keys (each setting four bytes, as an integer or, for the row size, the
// bits of a float; the filter text is the rest), then a viewer wakes on a game object (settings read, styles
// built from the row size, shown at once when stored open), runs two frames with a few log lines to drain, stores
// its settings as at quitting, and is destroyed. Only the viewer's own log lines may come out.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/util/GameImage.h"
#include "game/util/logviewer/LogViewer.h"
#include "game/util/logviewer/LogViewerCompanions.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
namespace logviewerfuzz
{
constexpr const char* kIntKeys[] = {"currentView",
                                    "show",
                                    "collapse",
                                    "clearOnNewSceneLoaded",
                                    "showTime",
                                    "showScene",
                                    "showMemory",
                                    "showFps",
                                    "showGraph",
                                    "showLog",
                                    "showWarning",
                                    "showError",
                                    "showClearOnNewSceneLoadedButton",
                                    "showTimeButton",
                                    "showSceneButton",
                                    "showMemButton",
                                    "showFpsButton",
                                    "showSearchText"};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

template <class F> void Guarded(F&& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException&)
    {
        // A script exception is the viewer's answer to data it cannot take; a crash is not.
    }
}
} // namespace logviewerfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpScriptFields("Log Viewer Settings Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&logviewerfuzz::Quiet);
    // The viewer's samples read the real time since start-up.
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace logviewerfuzz;
    using Game::LogViewer;
    ZorvaEngine::PlayerPrefs::DeleteAll();
    size_t at = 0;
    const auto next = [&]() -> uint32_t
    {
        uint32_t value = 0;
        const size_t take = size - at < 4 ? size - at : 4;
        std::memcpy(&value, data + at, take);
        at += take;
        return value;
    };
    for (const char* key : kIntKeys)
        ZorvaEngine::PlayerPrefs::SetInt(LogViewer::Key(key), static_cast<int32_t>(next()));
    const uint32_t bits = next();
    float rowSize = 0;
    std::memcpy(&rowSize, &bits, sizeof rowSize);
    ZorvaEngine::PlayerPrefs::SetFloat(LogViewer::Key("size"), rowSize);
    ZorvaEngine::PlayerPrefs::SetString(
        LogViewer::Key("filterText"),
        Tarvik::String::NewLen(reinterpret_cast<const char*>(data + at), size - at));

    LogViewer::ResetForTests();
    ZorvaEngine::GameObject* object = nullptr;
    Guarded(
        [&]
        {
            object = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("LogViewer"));
            object->SetActive(false);
            object->AddComponent<Game::LogViewerMessageReceiver>();
            object->AddComponent<LogViewer>();
            object->SetActive(true);
        });
    if (object != nullptr)
    {
        auto* viewer = object->GetComponent<LogViewer>();
        for (int frame = 0; frame < 2 && viewer != nullptr; ++frame)
        {
            Guarded([&] { viewer->AddEntry(Tarvik::String::New("fuzz line"), Tarvik::String::New(""), frame); });
            Guarded([&] { viewer->Update(); });
            Guarded([&] { viewer->store->RebuildShownList(); });
        }
        if (viewer != nullptr)
            Guarded([&] { viewer->OnApplicationQuit(); });
        Guarded([&] { ZorvaEngine::Object::DestroyImmediate(object); });
    }
    TriggerEndOfFrameCallbacks();
    LogViewer::ResetForTests();
    ZorvaEngine::PlayerPrefs::DeleteAll();
    // The styles' native records go with their script objects, whose finalizers run here.
    for (int i = 0; i < 2; ++i)
    {
        Tarvik::GC::Collect();
        Tarvik::GC::RunPendingFinalizers();
    }
    return 0;
}
