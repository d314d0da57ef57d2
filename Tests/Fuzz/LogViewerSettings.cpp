// Fuzzes the log viewer's stored settings the whole way a start takes them: the input fills the player
// preferences under the viewer's twenty keys (each setting four bytes, as an integer or, for the row size, the
// bits of a float; the filter text is the rest), then a viewer wakes on a game object (settings read, styles
// built from the row size, shown at once when stored open), runs two frames with a few log lines to drain, stores
// its settings as at quitting, and is destroyed. Only the viewer's own log lines may come out. An empty corpus is
// seeded with the settings the viewer itself stores.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tests/Fuzz/FuzzCorpus.h"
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

// A viewer's life on the stored settings: it wakes on a game object, runs two frames with a log line each,
// stores its settings as at quitting and is destroyed; its styles' native records go with it.
void RunViewer()
{
    using Game::LogViewer;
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
    // The styles' native records go with their script objects, whose finalizers run here.
    for (int i = 0; i < 2; ++i)
    {
        Tarvik::GC::Collect();
        Tarvik::GC::RunPendingFinalizers();
    }
}

// The stored settings in the input's form: each integer setting in four bytes, the row size's bits, the filter.
std::string EncodeStoredSettings()
{
    using Game::LogViewer;
    std::string bytes;
    const auto put = [&](uint32_t value)
    {
        char word[4];
        std::memcpy(word, &value, sizeof word);
        bytes.append(word, sizeof word);
    };
    for (const char* key : kIntKeys)
        put(static_cast<uint32_t>(ZorvaEngine::PlayerPrefs::GetInt(LogViewer::Key(key))));
    const float rowSize = ZorvaEngine::PlayerPrefs::GetFloat(LogViewer::Key("size"), 0.0f);
    uint32_t bits = 0;
    std::memcpy(&bits, &rowSize, sizeof bits);
    put(bits);
    return bytes + ZorvaEngine::PlayerPrefs::GetString(LogViewer::Key("filterText"))->ToUtf8();
}

// Settings as the viewer stores them at quitting: after a first start (nothing stored) and after a start that
// found it open on its second view, collapsed, without warnings, at a larger row size and with a filter text.
void WriteSeeds(const std::string& folder)
{
    using Game::LogViewer;
    ZorvaEngine::PlayerPrefs::DeleteAll();
    RunViewer();
    const std::string first = EncodeStoredSettings();
    fuzzcorpus::WriteSeed(folder, "first-start", first);
    ZorvaEngine::PlayerPrefs::DeleteAll();
    ZorvaEngine::PlayerPrefs::SetInt(LogViewer::Key("currentView"), 1);
    ZorvaEngine::PlayerPrefs::SetInt(LogViewer::Key("show"), 1);
    ZorvaEngine::PlayerPrefs::SetInt(LogViewer::Key("collapse"), 1);
    ZorvaEngine::PlayerPrefs::SetInt(LogViewer::Key("showWarning"), 0);
    ZorvaEngine::PlayerPrefs::SetFloat(LogViewer::Key("size"), 48.0f);
    ZorvaEngine::PlayerPrefs::SetString(LogViewer::Key("filterText"), Tarvik::String::New("Board"));
    RunViewer();
    const std::string changed = EncodeStoredSettings();
    if (changed != first)
        fuzzcorpus::WriteSeed(folder, "shown-collapsed-filtered", changed);
    ZorvaEngine::PlayerPrefs::DeleteAll();
}
} // namespace logviewerfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpScriptFields("Log Viewer Settings Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&logviewerfuzz::Quiet);
    // The viewer's samples read the real time since start-up.
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &logviewerfuzz::WriteSeeds);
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
    RunViewer();
    ZorvaEngine::PlayerPrefs::DeleteAll();
    return 0;
}
