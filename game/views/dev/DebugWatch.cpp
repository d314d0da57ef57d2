/*
 * Keeps a table of named values for the panel to read, filled by static calls, by the engine's log
 * and by a frame-rate sampler. All of them end in the four-argument Watch, which finds the
 * component through get_Instance, adds or updates the entry and makes its group known. Changes are
 * not pushed to the panel: it polls entries and groups, so taking something out of either table is
 * enough to make it leave the screen. The static calls share one component, and reaching for it
 * can create it.
 */
#include "game/views/dev/DebugWatch.h"

#include "game/util/GameImage.h"
#include "game/views/dev/DebugWatchPanel.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <string>

namespace Game
{
DebugWatch* DebugWatch::s_Instance = nullptr;

namespace
{
Tarvik::String* WatchText(const char* text)
{
    return Tarvik::String::New(text);
}

bool SameText(Tarvik::String* a, const char* b)
{
    return a != nullptr && a->ToUtf8() == b;
}
} // namespace

// entries maps a value's name to its entry and groups maps a group to its shown flag; names is
// scratch space for keys about to be changed or removed. They exist from construction, so Watch
// does not depend on Awake having run.
DebugWatch::DebugWatch()
    : entries(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, DebugWatchEntry*>>()),
      groups(Tarvik::New<Tarvik::Dictionary<Tarvik::String*, bool>>()),
      names(Tarvik::New<Tarvik::List<Tarvik::String*>>())
{
}

DebugWatch* DebugWatch::get_Instance()
{
    if (ZorvaEngine::Object::op_Implicit(s_Instance))
        return s_Instance;
    s_Instance = Tarvik::As<DebugWatch>(ZorvaEngine::Object::FindObjectOfType(Tarvik::TypeOf<DebugWatch>()));
    if (ZorvaEngine::Object::op_Implicit(s_Instance))
        return s_Instance;
    auto* host = Tarvik::New<ZorvaEngine::GameObject>(WatchText(kObjectName));
    // Awake may claim the slot during AddComponent; the assignment then stores the same component
    // again.
    s_Instance = host->AddComponent<DebugWatch>();
    return s_Instance;
}

void DebugWatch::Watch(Tarvik::String* name, Tarvik::Object* value)
{
    Watch(name, WatchText(kDefaultGroup), WatchText(kDefaultGroup), value);
}

void DebugWatch::Watch(Tarvik::String* name, Tarvik::String* group, Tarvik::Object* value)
{
    Watch(name, group, WatchText(kDefaultGroup), value);
}

void DebugWatch::Watch(Tarvik::String* name, Tarvik::String* group, Tarvik::String* detail, Tarvik::Object* value)
{
    // A null value has no text form to show; the caller's mistake is raised where it was made.
    if (value == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("value");
    if (name == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("name");
    // Both checks come before this, so a rejected call neither creates the object nor touches the
    // tables.
    DebugWatch* watch = get_Instance();
    DebugWatchEntry* entry = nullptr;
    if (!watch->entries->TryGetValue(name, entry))
    {
        entry = Tarvik::New<DebugWatchEntry>();
        watch->entries->Set(name, entry);
    }
    entry->Name = name;
    entry->ValueText = value->ToString();
    entry->Group = group;
    entry->Detail = detail;
    // A new group starts shown. A known one keeps its flag, so updating a value in a hidden group
    // does not bring the group back. An entry with a null group is stored, but IsShown is false
    // for it and it gets no row.
    if (group != nullptr && !watch->groups->ContainsKey(group))
        watch->groups->Set(group, true);
}

void DebugWatch::Remove(Tarvik::String* name)
{
    if (name != nullptr)
        get_Instance()->entries->Remove(name);
}

void DebugWatch::Clear()
{
    DebugWatch* watch = get_Instance();
    watch->entries->Clear();
    watch->groups->Clear();
}

void DebugWatch::SetAllGroups(bool shown)
{
    DebugWatch* watch = get_Instance();
    // The keys are copied out first so that the table is not written while it is being walked.
    watch->names->Clear();
    for (auto& group : *watch->groups)
        watch->names->Add(group.key);
    for (int32_t i = 0; i < watch->names->Count(); ++i)
        watch->groups->Set((*watch->names)[i], shown);
}

void DebugWatch::SetIgnoreLogs(bool ignore)
{
    DebugWatch* watch = get_Instance();
    watch->IgnoreLogs = ignore;
    if (ignore)
        for (const char* group : {kErrorGroup, kWarningGroup, kNoticeGroup})
            watch->groups->Remove(WatchText(group));
    // The same two passes as in SetAllGroups: collect the keys, then remove them, since removing
    // inside the loop would disturb the walk.
    watch->names->Clear();
    for (auto& entry : *watch->entries)
        if (IsLogGroup(entry.value->Group))
            watch->names->Add(entry.key);
    for (int32_t i = 0; i < watch->names->Count(); ++i)
        watch->entries->Remove((*watch->names)[i]);
}

bool DebugWatch::IsLogGroup(Tarvik::String* group)
{
    return SameText(group, kErrorGroup) || SameText(group, kWarningGroup);
}

bool DebugWatch::IsShown(Tarvik::String* group)
{
    // A null or unknown group counts as hidden, so dropping a group from the table hides its rows
    // even while their entries remain.
    bool shown = false;
    return group != nullptr && groups->TryGetValue(group, shown) && shown;
}

void DebugWatch::Awake()
{
    // A second component does not displace a live one; likewise OnDestroy empties the slot only
    // when the holder itself goes.
    if (!ZorvaEngine::Object::op_Implicit(s_Instance))
        s_Instance = this;
}

void DebugWatch::Start()
{
    get_transform()->SetAsFirstSibling();
    // Must come before the panel is added: the panel's Awake reads IgnoreLogs and takes its own
    // state from it.
    SetIgnoreLogs(IgnoreLogsAtStart);
    // SkipInEditor only matters inside an editor; the player always builds the panel.
    if (CreatePanel)
        get_gameObject()->AddComponent<DebugWatchPanel>();
}

void DebugWatch::OnEnable()
{
    // The callback is made once and kept, so that OnDisable removes the same object that OnEnable
    // added.
    if (m_LogHandler == nullptr)
        m_LogHandler = ZorvaEngine::Application::LogCallbackBase::Create<ZorvaEngine::Application::LogCallback>(
            this, &DebugWatch::OnLogMessage);
    ZorvaEngine::Application::add_logReceived(m_LogHandler);
}

void DebugWatch::OnDisable()
{
    if (m_LogHandler != nullptr)
        ZorvaEngine::Application::remove_logReceived(m_LogHandler);
}

void DebugWatch::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void DebugWatch::OnLogMessage(Tarvik::String* message, Tarvik::String* stackTrace, ZorvaEngine::LogType type)
{
    if (IgnoreLogs)
        return;
    const char* group = nullptr;
    if (type == ZorvaEngine::LogType::Error || type == ZorvaEngine::LogType::Exception)
        group = kErrorGroup;
    else if (type == ZorvaEngine::LogType::Warning)
        group = kWarningGroup;
    else
        return;
    // Keyed by place and text, so a message repeated from one place updates its row.
    Tarvik::String* key = Tarvik::String::Concat(stackTrace, message);
    // The hash, written as a decimal number, becomes the entry's name and so the row's name on
    // screen. Two different messages with equal hashes would share one row.
    Tarvik::String* name = Tarvik::String::New(std::to_string(key->GetHashCode()));
    // Watch throws on a null value, so a null message is replaced before it gets there.
    Watch(name, WatchText(group), stackTrace, message != nullptr ? message : Tarvik::String::Empty());
}

void DebugWatch::Update()
{
    if (!ShowFrameRate)
        return;
    // Unscaled time keeps the sampling going when the game's time scale is zero.
    const float now = ZorvaEngine::Time::get_unscaledTime();
    if (now <= lastFrameRateTime + FrameRateInterval)
        return;
    lastFrameRateTime = now;
    const float step = ZorvaEngine::Time::get_unscaledDeltaTime();
    // The rate of the latest frame alone, not an average over the interval: a step of 0.02 s gives
    // 50, one of 0.25 s gives 4. A zero step gives 0 instead of a division by zero.
    lastFrameRate = step > 0 ? int32_t(std::lround(1.0f / step)) : 0;
    Watch(WatchText(kFrameRateEntry), WatchText(kFrameRateGroup), Tarvik::Box(lastFrameRate));
}
} // namespace Game

TARVIK_REGISTER(Game::DebugWatchEntry, Game::kGameImage, "Game", "DebugWatchEntry")
{
    using Game::DebugWatchEntry;
    r.Field("Name", &DebugWatchEntry::Name);
    r.Field("ValueText", &DebugWatchEntry::ValueText);
    r.Field("Group", &DebugWatchEntry::Group);
    r.Field("Detail", &DebugWatchEntry::Detail);
}

TARVIK_REGISTER(Game::DebugWatch, Game::kGameImage, "Game", "DebugWatch")
{
    using Game::DebugWatch;
    // IgnoreLogs is left out of this list; it is run-time state that Start sets from the listed
    // IgnoreLogsAtStart.
    r.Field("SkipInEditor", &DebugWatch::SkipInEditor);
    r.Field("CreatePanel", &DebugWatch::CreatePanel);
    r.Field("StartCollapsed", &DebugWatch::StartCollapsed);
    r.Field("ShowFrameRate", &DebugWatch::ShowFrameRate);
    r.Field("CollapsedAlpha", &DebugWatch::CollapsedAlpha);
    r.Field("IgnoreLogsAtStart", &DebugWatch::IgnoreLogsAtStart);
    r.Field("FrameRateInterval", &DebugWatch::FrameRateInterval);
    r.Field("BackgroundColour", &DebugWatch::BackgroundColour);
    r.Method("Awake", &DebugWatch::Awake);
    r.Method("Start", &DebugWatch::Start);
    r.Method("OnEnable", &DebugWatch::OnEnable);
    r.Method("OnDisable", &DebugWatch::OnDisable);
    r.Method("OnDestroy", &DebugWatch::OnDestroy);
    r.Method("Update", &DebugWatch::Update);
    r.Method("OnLogMessage", &DebugWatch::OnLogMessage);
}
