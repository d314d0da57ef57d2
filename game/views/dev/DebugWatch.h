#pragma once
// Game.DebugWatch: a developer overlay's data. Named values, each in a group that can be shown or hidden,
// plus the frame rate and every error and warning of the engine's log as values of their own. One per scene,
// reached through Instance; at start it adds the panel (Game.DebugWatchPanel) that draws the values.

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/DebugLogTypes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class DebugWatchEntry final : public Tarvik::Object
{
    TARVIK_CLASS(DebugWatchEntry, Tarvik::Object)

public:
    DebugWatchEntry() = default;

    Tarvik::String* Name = nullptr;
    Tarvik::String* ValueText = nullptr;
    Tarvik::String* Group = nullptr;
    // For log entries the stack trace; kept, not shown.
    Tarvik::String* Detail = nullptr;
};

class DebugWatch final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(DebugWatch, ZorvaEngine::MonoBehaviour)

public:
    DebugWatch();

    static constexpr const char* kErrorGroup = "Errors";
    static constexpr const char* kWarningGroup = "Warnings";
    static constexpr const char* kNoticeGroup = "Notices";
    static constexpr const char* kFrameRateGroup = "FPS";
    static constexpr const char* kDefaultGroup = "Default";
    static constexpr const char* kFrameRateEntry = "Frame rate";
    static constexpr const char* kObjectName = "Debug Watch";

    // The live component; else the scene's; else a new object carrying one.
    static DebugWatch* get_Instance();
    // The value must not be null: its text form is what the row shows.
    static void Watch(Tarvik::String* name, Tarvik::Object* value);
    static void Watch(Tarvik::String* name, Tarvik::String* group, Tarvik::Object* value);
    static void Watch(Tarvik::String* name, Tarvik::String* group, Tarvik::String* detail, Tarvik::Object* value);
    static void Remove(Tarvik::String* name);
    static void Clear();
    static void SetAllGroups(bool shown);
    // Stores the switch and drops the log rows (and, when ignoring, the log groups) either way.
    static void SetIgnoreLogs(bool ignore);
    static bool IsLogGroup(Tarvik::String* group);

    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();
    void OnLogMessage(Tarvik::String* message, Tarvik::String* stackTrace, ZorvaEngine::LogType type);

    bool IsShown(Tarvik::String* group);

    Tarvik::Dictionary<Tarvik::String*, DebugWatchEntry*>* entries;
    Tarvik::Dictionary<Tarvik::String*, bool>* groups;
    Tarvik::List<Tarvik::String*>* names;
    bool SkipInEditor = false;
    bool CreatePanel = true;
    bool StartCollapsed = true;
    bool ShowFrameRate = true;
    float CollapsedAlpha = 0.5f;
    bool IgnoreLogs = false;
    bool IgnoreLogsAtStart = false;
    float FrameRateInterval = 0.2f;
    float lastFrameRateTime = 0;
    int32_t lastFrameRate = 0;
    ZorvaEngine::Color BackgroundColour = ZorvaEngine::Color(0, 0.5f, 1, 0.5f);

    static DebugWatch* s_Instance;

private:
    ZorvaEngine::Application::LogCallback* m_LogHandler = nullptr;
};
} // namespace Game
