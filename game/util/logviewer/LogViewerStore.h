#pragma once
// Game.LogViewerEntry, Game.LogViewerSample and Game.LogViewerStore: what the in-game log viewer keeps of the
// engine's log. Messages arrive on any thread through Capture, which only appends to a queue under the queue's
// own (re-entrant) lock; the main thread drains the queue once per frame and adds each message: texts seen
// before are shared, repeats of one (message, stack trace) pair fold into a group, counters and the memory
// estimate move, and the shown list follows the kind and text filters. A store that would pass its memory
// limit clears itself and says so in the log, which opens the new store.

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class LogViewerEntry final : public Tarvik::Object
{
    TARVIK_CLASS(LogViewerEntry, Tarvik::Object)

public:
    LogViewerEntry() = default;
    // 2 bytes per text unit plus the record itself.
    float EstimatedBytes() const;

    int32_t count = 1;
    // The engine's log type: 0 error, 1 assert, 2 warning, 3 log, 4 exception.
    int32_t type = 3;
    Tarvik::String* condition = nullptr;
    Tarvik::String* stackTrace = nullptr;
    int32_t sampleId = 0;
};

class LogViewerSample final : public Tarvik::Object
{
    TARVIK_CLASS(LogViewerSample, Tarvik::Object)

public:
    LogViewerSample() = default;
    static constexpr float kEstimatedBytes = 13;

    float time = 0;
    uint8_t sceneIndex = 0;
    float memory = 0;
    float fps = 0;
    Tarvik::String* fpsText = nullptr;
};

// The readings a sample takes, kept up to date by the viewer each frame.
struct LogViewerReadings
{
    float memory = 0;
    float fps = 0;
    Tarvik::String* fpsText = nullptr;
};

class LogViewerStore final : public Tarvik::Object
{
    TARVIK_CLASS(LogViewerStore, Tarvik::Object)

public:
    using Added = Tarvik::Action<LogViewerEntry*>;
    static constexpr int32_t kSampleReserve = 216000;
    static constexpr float kDefaultMemoryLimit = 20;

    LogViewerStore();

    // Any thread.
    void Capture(Tarvik::String* condition, Tarvik::String* stackTrace, int32_t type);
    // Main thread: adds every queued message, `added` hearing each entry that stays. Messages logged while it
    // runs (on this thread, under the same lock) are added in the same drain.
    void Drain(Added* added);
    // Null when the memory limit cleared the store and the entry was dropped.
    LogViewerEntry* AddEntry(Tarvik::String* condition, Tarvik::String* stackTrace, int32_t type);
    void AddSample();
    void RebuildShownList();
    void Clear();
    float TotalMemoryUsage() const { return logsMemUsage + graphMemUsage; }

    // Kind filter: warnings, logs and the three error types each have their switch; other types always pass.
    bool PassesKind(int32_t type) const;
    // Text filter on the lower-cased message; `lowerFilter` is the filter text already lower-cased.
    static bool PassesText(LogViewerEntry* entry, Tarvik::String* lowerFilter);
    // First visible row = int(scroll y / row height), clamped to 0 ... shown count.
    void UpdateFirstVisibleRow();
    LogViewerEntry* GroupOf(LogViewerEntry* entry);
    int32_t EntryCount(int32_t type) const;
    int32_t GroupCount(int32_t type) const;

    static Tarvik::String* ToLower(Tarvik::String* text);

    // The state of the game a sample records; the viewer keeps them current, tests put their own clocks.
    LogViewerReadings readings;
    static float (*s_Realtime)();
    static int32_t (*s_ActiveSceneIndex)();
    // Screen height for the follow-the-end rule of adding; tests put their own.
    static int32_t (*s_ScreenHeight)();

    Tarvik::List<LogViewerSample*>* samples = nullptr;
    Tarvik::List<LogViewerEntry*>* logs = nullptr;
    Tarvik::List<LogViewerEntry*>* collapsedLogs = nullptr;
    Tarvik::List<LogViewerEntry*>* currentLog = nullptr;
    Tarvik::Dictionary<Tarvik::String*, Tarvik::Dictionary<Tarvik::String*, LogViewerEntry*>*>* logsDic = nullptr;
    Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* cachedString = nullptr;
    Tarvik::List<LogViewerEntry*>* threadedLogs = nullptr;

    int32_t numOfLogs = 0;
    int32_t numOfLogsWarning = 0;
    int32_t numOfLogsError = 0;
    int32_t numOfCollapsedLogs = 0;
    int32_t numOfCollapsedLogsWarning = 0;
    int32_t numOfCollapsedLogsError = 0;
    float logsMemUsage = 0;
    float graphMemUsage = 0;
    float maxSize = kDefaultMemoryLimit;

    bool showLog = true;
    bool showWarning = true;
    bool showError = true;
    bool collapse = false;
    Tarvik::String* filterText = nullptr;
    LogViewerEntry* selectedLog = nullptr;
    float scrollY = 0;
    float rowHeight = 32;
    int32_t startIndex = 0;

private:
    Tarvik::String* Shared(Tarvik::String* text, int32_t& extraBytes);
    void IncrementKind(int32_t type, bool group);
    Tarvik::String* LowerFilter();

    Tarvik::String* m_LowerFor = nullptr;
    Tarvik::String* m_LowerFilter = nullptr;
};
} // namespace Game
