/*
 * Collects log lines from several threads and keeps them as entries that can be grouped, filtered
 * and scrolled. Capture only appends to a locked queue; Drain passes the queued lines to AddEntry,
 * which updates the samples, groups, counters, memory estimate and shown list together. AddEntry
 * only extends the shown list, so a change of filter, grouping or shown kinds takes effect on
 * older entries through RebuildShownList. When the estimate passes the limit, the store is emptied
 * and starts again.
 */
#include "game/util/logviewer/LogViewerStore.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Liveness.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>

namespace Game
{
namespace storedetail
{
float Realtime()
{
    return ZorvaEngine::Time::get_realtimeSinceStartup();
}
int32_t ActiveSceneIndex()
{
    return ZorvaEngine::SceneManagement::SceneManager::GetActiveScene().get_buildIndex();
}
int32_t ScreenHeight()
{
    return ZorvaEngine::Screen::get_height();
}
constexpr float kBytesPerMiB = 1024.0f * 1024.0f;
} // namespace storedetail
using namespace storedetail;

// These pointers are static, so replacing one changes the reading for every store. They are called
// without a null test.
float (*LogViewerStore::s_Realtime)() = &Realtime;
int32_t (*LogViewerStore::s_ActiveSceneIndex)() = &ActiveSceneIndex;
int32_t (*LogViewerStore::s_ScreenHeight)() = &ScreenHeight;

// Counts two bytes per UTF-16 unit plus 12: a condition of 10 and a trace of 40 units give 112. A
// null text counts as empty.
float LogViewerEntry::EstimatedBytes() const
{
    const int32_t units = (condition != nullptr ? condition->Length() : 0) + (stackTrace != nullptr ? stackTrace->Length() : 0);
    return float(2 * units + 12);
}

namespace
{
// Other threads append to the queue only under its monitor and never wait while holding it, so the walk that finds
// what scripts still reference (unloading unused assets, on the main thread) reads the queue and its storage
// under that lock, never as an append swaps the storage for a larger one.
Tarvik::List<LogViewerEntry*>* NewQueue()
{
    // The comma expression turns the call into a bool, so the static's initialisation runs it
    // once, before the first queue is made.
    static const bool guarded = (Tarvik::LivenessGuardWithMonitor(Tarvik::List<LogViewerEntry*>::StaticClass()), true);
    static_cast<void>(guarded);
    return Tarvik::New<Tarvik::List<LogViewerEntry*>>();
}
} // namespace

LogViewerStore::LogViewerStore()
    : samples(Tarvik::New<Tarvik::List<LogViewerSample*>>(kSampleReserve)),
      logs(Tarvik::New<Tarvik::List<LogViewerEntry*>>()),
      collapsedLogs(Tarvik::New<Tarvik::List<LogViewerEntry*>>()),
      currentLog(Tarvik::New<Tarvik::List<LogViewerEntry*>>()),
      logsDic(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::Dictionary<Tarvik::String*, LogViewerEntry*>*>>()),
      cachedString(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>>()),
      threadedLogs(NewQueue()),
      filterText(Tarvik::String::Empty())
{
}

// The entry is filled before the lock is taken, so the monitor is held just for the append.
// Grouping and counting wait for Drain.
void LogViewerStore::Capture(Tarvik::String* condition, Tarvik::String* stackTrace, int32_t type)
{
    auto* entry = Tarvik::New<LogViewerEntry>();
    entry->type = type;
    entry->condition = condition != nullptr ? condition : Tarvik::String::Empty();
    entry->stackTrace = stackTrace != nullptr ? stackTrace : Tarvik::String::Empty();
    Tarvik::Monitor::Lock lock(threadedLogs);
    threadedLogs->Add(entry);
}

// Queued entries are only carriers: AddEntry builds the stored one. The lock is held throughout,
// so a line logged by this thread meanwhile relies on the monitor admitting its owner again.
void LogViewerStore::Drain(Added* added)
{
    // The count is not read outside the lock: another thread may be appending.
    Tarvik::Monitor::Lock lock(threadedLogs);
    if (threadedLogs->Count() == 0)
        return;
    // The count is read again at every step: an entry added here may log a line that joins this drain.
    for (int32_t i = 0; i < threadedLogs->Count(); ++i)
    {
        LogViewerEntry* queued = (*threadedLogs)[i];
        const int32_t before = threadedLogs->Count();
        LogViewerEntry* entry = AddEntry(queued->condition, queued->stackTrace, queued->type);
        if (entry != nullptr && added != nullptr)
            added->Invoke(entry);
        // The memory limit's own line opens the new store: it goes before what was queued after the dropped entry.
        if (entry == nullptr && threadedLogs->Count() > before)
        {
            // With a, b, c, d queued and b dropped at i = 1, the new line L lands at index 4; the
            // rotation turns a, b, c, d, L into a, b, L, c, d.
            LogViewerEntry** items = threadedLogs->Items()->Items();
            std::rotate(items + i + 1, items + before, items + threadedLogs->Count());
        }
    }
    // Still under the same lock, so no other thread's line can slip in between the last count test
    // and this clearing.
    threadedLogs->Clear();
}

// Returns the first string stored for this text, so repeats share one object. Only a new text adds
// to extraBytes: five characters add 18. The text must not be null; AddEntry sees to that.
Tarvik::String* LogViewerStore::Shared(Tarvik::String* text, int32_t& extraBytes)
{
    Tarvik::String* stored = nullptr;
    if (cachedString->TryGetValue(text, stored))
        return stored;
    cachedString->Set(text, text);
    extraBytes += 2 * text->Length() + 8;
    return text;
}

void LogViewerStore::AddSample()
{
    auto* sample = Tarvik::New<LogViewerSample>();
    sample->time = s_Realtime();
    // Only the low eight bits are kept: an index of -1 is stored as 255.
    sample->sceneIndex = static_cast<uint8_t>(s_ActiveSceneIndex());
    sample->memory = readings.memory;
    sample->fps = readings.fps;
    sample->fpsText = readings.fpsText != nullptr ? readings.fpsText : Tarvik::String::Empty();
    samples->Add(sample);
    graphMemUsage = float(samples->Count()) * LogViewerSample::kEstimatedBytes / kBytesPerMiB;
}

void LogViewerStore::IncrementKind(int32_t type, bool group)
{
    int32_t& counter = type == 2   ? (group ? numOfCollapsedLogsWarning : numOfLogsWarning)
                       : type == 3 ? (group ? numOfCollapsedLogs : numOfLogs)
                                   : (group ? numOfCollapsedLogsError : numOfLogsError);
    ++counter;
}

// Returns the stored entry, or null when the memory limit emptied the store instead. AddSample has
// to run before sampleId is taken, because the id is the index of the newest sample.
LogViewerEntry* LogViewerStore::AddEntry(Tarvik::String* condition, Tarvik::String* stackTrace, int32_t type)
{
    if (condition == nullptr)
        condition = Tarvik::String::Empty();
    if (stackTrace == nullptr)
        stackTrace = Tarvik::String::Empty();
    int32_t extraBytes = 0;
    condition = Shared(condition, extraBytes);
    stackTrace = Shared(stackTrace, extraBytes);
    AddSample();
    auto* entry = Tarvik::New<LogViewerEntry>();
    entry->type = type;
    entry->condition = condition;
    entry->stackTrace = stackTrace;
    entry->sampleId = samples->Count() - 1;
    logsMemUsage += (float(extraBytes) + entry->EstimatedBytes()) / kBytesPerMiB;
    // Tested before the entry joins a list or counter, so the line that passes the limit is
    // dropped along with everything older.
    if (TotalMemoryUsage() > maxSize)
    {
        Clear();
        ZorvaEngine::Debug::Log(Tarvik::String::New(
            "Log viewer: the memory limit of " + std::to_string(int(maxSize)) + " MiB was reached, the log starts anew"));
        return nullptr;
    }
    Tarvik::Dictionary<Tarvik::String*, LogViewerEntry*>* traces = nullptr;
    if (!logsDic->TryGetValue(condition, traces))
    {
        traces = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, LogViewerEntry*>>();
        logsDic->Set(condition, traces);
    }
    LogViewerEntry* group = nullptr;
    bool isNew = false;
    // The key is condition and stack trace, not type, so a group has the kind of its first line.
    // Three equal lines make three entries in logs and one in collapsedLogs, whose count is raised
    // twice.
    if (traces->TryGetValue(stackTrace, group))
        ++group->count;
    else
    {
        collapsedLogs->Add(entry);
        traces->Set(stackTrace, entry);
        IncrementKind(type, true);
        isNew = true;
    }
    IncrementKind(type, false);
    logs->Add(entry);
    if ((!collapse || isNew) && PassesKind(type) && PassesText(entry, LowerFilter()))
    {
        currentLog->Add(entry);
        // scrollY may have moved since startIndex was last worked out, and the test below needs
        // the current row.
        UpdateFirstVisibleRow();
        // Height 800 and rows of 50 give 12 visible rows. With 40 entries shown, a view starting
        // at row 28 or later moves down one row to follow the new line; an earlier one stays put.
        const int32_t totalVisible = int32_t(float(s_ScreenHeight()) * 0.75f / rowHeight);
        if (startIndex >= currentLog->Count() - totalVisible)
            scrollY += rowHeight;
    }
    return entry;
}

// A type outside 0 to 4 is shown whatever the flags say.
bool LogViewerStore::PassesKind(int32_t type) const
{
    switch (type)
    {
    case 2:
        return showWarning;
    case 3:
        return showLog;
    case 0:
    case 1:
    case 4:
        return showError;
    default:
        return true;
    }
}

// Searches the condition, not the stack trace. The filter must already be lowered, or its capitals
// would match nothing.
bool LogViewerStore::PassesText(LogViewerEntry* entry, Tarvik::String* lowerFilter)
{
    if (Tarvik::String::IsNullOrEmpty(lowerFilter))
        return true;
    const std::u16string_view text = ToLower(entry->condition)->View();
    return text.find(lowerFilter->View()) != std::u16string_view::npos;
}

// Maps unit by unit, so the result is exactly as long as the text.
Tarvik::String* LogViewerStore::ToLower(Tarvik::String* text)
{
    if (Tarvik::String::IsNullOrEmpty(text))
        return Tarvik::String::Empty();
    Tarvik::String* lower = Tarvik::String::Allocate(text->Length());
    const char16_t* from = text->Chars();
    char16_t* to = lower->Chars();
    for (int32_t i = 0; i < text->Length(); ++i)
        to[i] = static_cast<char16_t>(std::towlower(static_cast<wint_t>(from[i])));
    return lower;
}

Tarvik::String* LogViewerStore::LowerFilter()
{
    // Lowered once per filter text, not once per added entry.
    if (m_LowerFor != filterText)
    {
        m_LowerFor = filterText;
        m_LowerFilter = ToLower(filterText);
    }
    return m_LowerFilter;
}

// Refilters from the full or the grouped list, then scrolls to the selected entry. If neither it
// nor its group entry is shown, the scroll position is kept.
void LogViewerStore::RebuildShownList()
{
    Tarvik::String* lower = LowerFilter();
    currentLog->Clear();
    Tarvik::List<LogViewerEntry*>* source = collapse ? collapsedLogs : logs;
    for (int32_t i = 0; i < source->Count(); ++i)
    {
        LogViewerEntry* entry = (*source)[i];
        if (PassesKind(entry->type) && PassesText(entry, lower))
            currentLog->Add(entry);
    }
    if (selectedLog == nullptr)
        return;
    int32_t at = currentLog->IndexOf(selectedLog);
    if (at < 0)
    {
        // A repeat hidden by grouping: its group entry stands for it.
        if (LogViewerEntry* group = GroupOf(selectedLog))
            at = currentLog->IndexOf(group);
    }
    if (at >= 0)
        scrollY = rowHeight * float(at);
}

// Gives null for a null entry and for one whose texts are no longer in the groups, as after Clear.
LogViewerEntry* LogViewerStore::GroupOf(LogViewerEntry* entry)
{
    Tarvik::Dictionary<Tarvik::String*, LogViewerEntry*>* traces = nullptr;
    LogViewerEntry* group = nullptr;
    if (entry != nullptr && logsDic->TryGetValue(entry->condition, traces) &&
        traces->TryGetValue(entry->stackTrace, group))
        return group;
    return nullptr;
}

// With rows of 50, a scroll of 130 gives row 2. Clamping comes before the conversion because an
// out-of-range float has no defined int value. The upper bound is the count itself, one past the
// last index.
void LogViewerStore::UpdateFirstVisibleRow()
{
    const float row = rowHeight > 0 ? rowHeight : 1.0f;
    const float at = std::floor(scrollY / row);
    const float last = float(currentLog->Count());
    startIndex = std::isfinite(at) ? int32_t(std::clamp(at, 0.0f, last)) : 0;
}

int32_t LogViewerStore::EntryCount(int32_t type) const
{
    return type == 2 ? numOfLogsWarning : type == 3 ? numOfLogs : numOfLogsError;
}

int32_t LogViewerStore::GroupCount(int32_t type) const
{
    return type == 2 ? numOfCollapsedLogsWarning : type == 3 ? numOfCollapsedLogs : numOfCollapsedLogsError;
}

// Samples and entries must go together, since sampleId is an index into samples. The queue is left
// alone because Drain may be walking it when AddEntry calls this.
void LogViewerStore::Clear()
{
    logs->Clear();
    collapsedLogs->Clear();
    currentLog->Clear();
    logsDic->Clear();
    selectedLog = nullptr;
    logsMemUsage = 0;
    graphMemUsage = 0;
    numOfLogs = numOfLogsWarning = numOfLogsError = 0;
    numOfCollapsedLogs = numOfCollapsedLogsWarning = numOfCollapsedLogsError = 0;
    samples->Clear();
    // The sharing map stays: texts seen before are not counted again.
    Tarvik::GC::Collect();
}
} // namespace Game

TARVIK_REGISTER(Game::LogViewerEntry, Game::kGameImage, "Game", "LogViewerEntry")
{
    using Game::LogViewerEntry;
    r.Field("count", &LogViewerEntry::count);
    r.Field("type", &LogViewerEntry::type);
    r.Field("condition", &LogViewerEntry::condition);
    r.Field("stackTrace", &LogViewerEntry::stackTrace);
    r.Field("sampleId", &LogViewerEntry::sampleId);
}

TARVIK_REGISTER(Game::LogViewerSample, Game::kGameImage, "Game", "LogViewerSample")
{
    using Game::LogViewerSample;
    r.Field("time", &LogViewerSample::time);
    r.Field("sceneIndex", &LogViewerSample::sceneIndex);
    r.Field("memory", &LogViewerSample::memory);
    r.Field("fps", &LogViewerSample::fps);
    r.Field("fpsText", &LogViewerSample::fpsText);
}

TARVIK_REGISTER(Game::LogViewerStore, Game::kGameImage, "Game", "LogViewerStore") {}
