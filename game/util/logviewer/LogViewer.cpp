// The log viewer's life cycle: initialisation, settings, the per-frame measurements and the circle that
// opens it, showing and hiding, scene loads and quitting. Its drawing is in LogViewerDrawing.cpp.
#include "game/util/logviewer/LogViewer.h"

#include "game/util/GameImage.h"
#include "game/util/logviewer/LogViewerCompanions.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Touch.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace Game
{
using ZorvaEngine::Input;
using ZorvaEngine::PlayerPrefs;
using ZorvaEngine::Vector2;

// Shared by all viewers: Initialize sets it for the first one, and any later viewer that finds it
// set destroys its own game object.
bool LogViewer::created = false;
// Scene names by build index. Slots start out null, and Update fills each one the first time its
// scene is seen active.
Tarvik::Array<Tarvik::String*>* LogViewer::scenes = nullptr;

namespace lifedetail
{
// The order is fixed by the icon numbers: Initialize pairs entry `icon` with `images->Icon(icon)`,
// so an entry moved here alone would put the wrong tooltip on a button.
constexpr const char* kTooltips[LogViewerImages::kIconCount] = {
    "Clear logs",        "Collapse repeated logs", "Clear logs on a new scene", "Show the time",
    "Show the scene",    "User data",              "Show memory use",           "Software",
    "Date",              "Show the frame rate",    "Information",               "Search",
    "Hide the viewer",   "Build",                  "Device",                    "Graphics",
    "Back",              "Show logs",              "Show warnings",             "Show errors",
};

using logviewertext::Text;

// Numbers outside 1 to 3, zero included, read as "Unknown".
const char* DeviceTypeName(int32_t type)
{
    switch (type)
    {
    case 1:
        return "Handheld";
    case 2:
        return "Console";
    case 3:
        return "Desktop";
    default:
        return "Unknown";
    }
}

Tarvik::String* LocalDateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so a conversion on another thread cannot
    // overwrite the result as it could with the shared one of std::localtime.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return Text(text);
}

Tarvik::String* ActiveSceneName()
{
    // A missing name becomes the empty string, so callers such as OnLevelWasLoaded can convert the
    // result without a null check.
    Tarvik::String* name = ZorvaEngine::SceneManagement::SceneManager::GetActiveScene().get_name();
    return name != nullptr ? name : Tarvik::String::Empty();
}

} // namespace lifedetail
using namespace lifedetail;

// Chooses what IsShowGestureDone feeds to the gesture: touches on these two platform numbers, the
// mouse on all others.
bool LogViewerOnTouchPlatform()
{
    const int32_t platform = ZorvaEngine::Application::get_platform();
    return platform == 8 || platform == 11;
}

// The first three values are cut to whole numbers, the rest stay floats: a row size of 32 by 32
// gives 16, 6 (from 6.4), 6, 64, 64 and 64.
LogViewerMetrics LogViewerMetrics::FromRowSize(float width, float height)
{
    return LogViewerMetrics{int32_t(height * 0.5f), int32_t(width * 0.2f), int32_t(height * 0.2f), 2 * width,
                            2 * height, 2 * width};
}

// The texts start empty rather than null, so they can be read before Start or Update has filled
// them. The picture list exists from here on because DestroyMade also runs for a viewer that
// Initialize turned away.
LogViewer::LogViewer()
    : store(Tarvik::New<LogViewerStore>()), userData(Tarvik::String::Empty()), currentScene(Tarvik::String::Empty()),
      startDate(Tarvik::String::Empty()), buildDate(Tarvik::String::Empty()), fpsText(Tarvik::String::Empty()),
      madePictures(Tarvik::New<Tarvik::List<ZorvaEngine::Texture2D*>>())
{
}

// Statics outlive the viewers: with `created` left true, the next viewer a test makes would be
// destroyed in Initialize.
void LogViewer::ResetForTests()
{
    created = false;
    scenes = nullptr;
}

// Loading and saving both build their names here, so "size" is stored as "LogViewer.size" on both
// sides. A changed prefix would make every stored setting fall back to its default.
Tarvik::String* LogViewer::Key(const char* setting)
{
    return Text(std::string("LogViewer.") + setting);
}

// A script exception that comes out of the send is logged and goes no further, so a failing
// receiver cannot stop Initialize, Show or Hide halfway. Other C++ exceptions still pass through.
void LogViewer::SendToGameObject(const char* message, Tarvik::Object* argument)
{
    try
    {
        get_gameObject()->SendMessage(Text(message), argument, ZorvaEngine::SendMessageOptions::RequireReceiver);
    }
    catch (const Tarvik::ThrownException& e)
    {
        ZorvaEngine::Debug::LogException(e.Get());
    }
}

void LogViewer::Awake()
{
    // `initialized` belongs to this viewer and keeps it from being set up twice, while `created`
    // is shared and keeps a second viewer out.
    if (!initialized)
        Initialize();
}

void LogViewer::Initialize()
{
    if (created)
    {
        ZorvaEngine::Debug::LogWarning(Text("Log viewer: a viewer exists already, this one is destroyed"));
        ZorvaEngine::Object::DestroyImmediate(get_gameObject(), true);
        // Nothing may follow the destruction of the viewer's own game object. The log callback is
        // not registered yet, so `m_Capture` is still null and OnDestroy has nothing to remove.
        return;
    }
    SendToGameObject("OnLogViewerPreStart", nullptr);
    if (scenes == nullptr)
        scenes = Tarvik::Array<Tarvik::String*>::New(ZorvaEngine::SceneManagement::SceneManager::get_sceneCountInBuildSettings());
    currentScene = ActiveSceneName();
    ZorvaEngine::Object::DontDestroyOnLoad(get_gameObject());
    // The callback is kept because OnDestroy has to hand the same one back to unregister it. Lines
    // can arrive as soon as it is added, before the rest of the setup; the store that takes them
    // exists since the constructor.
    m_Capture = ZorvaEngine::Application::LogCallbackBase::Create<ZorvaEngine::Application::LogCallback>(
        this, &LogViewer::CaptureThreaded);
    ZorvaEngine::Application::add_logReceivedThreaded(m_Capture);
    created = true;

    if (images == nullptr)
        images = Tarvik::New<LogViewerImages>();
    // `madePictures` is handed in so that DestroyMade can later destroy the pictures put on it.
    images->FillMissing(madePictures);
    contents = Tarvik::Array<ZorvaEngine::GUIContent*>::New(LogViewerImages::kIconCount);
    for (int icon = 0; icon < LogViewerImages::kIconCount; ++icon)
        contents->Items()[icon] =
            Tarvik::New<ZorvaEngine::GUIContent>(Tarvik::String::Empty(), images->Icon(icon), Text(kTooltips[icon]));
    // The settings come before the styles because sizes are taken from the row size that
    // LoadSettings sets.
    LoadSettings();
    InitializeStyles();
    initialized = true;
    // A viewer that was open when the settings were saved opens again. The loaded flag alone is
    // not enough: Show also adds the component that hosts the GUI.
    if (show)
        Show();

    deviceModel = ZorvaEngine::SystemInfo::get_deviceModel();
    deviceType = Text(DeviceTypeName(ZorvaEngine::SystemInfo::get_deviceType()));
    deviceName = ZorvaEngine::SystemInfo::get_deviceName();
    graphicsMemorySize = Text(std::to_string(ZorvaEngine::SystemInfo::get_graphicsMemorySize()));
    maxTextureSize = Text(std::to_string(ZorvaEngine::SystemInfo::get_maxTextureSize()));
    systemMemorySize = Text(std::to_string(ZorvaEngine::SystemInfo::get_physicalMemoryMB()));
}

// The engine may call this on any thread, so it only passes the line to the store. Receivers hear
// of it later, when Update drains the store on the main thread.
void LogViewer::CaptureThreaded(Tarvik::String* condition, Tarvik::String* stackTrace, ZorvaEngine::LogType type)
{
    store->Capture(condition, stackTrace, static_cast<int32_t>(type));
}

// Adds the line directly instead of through Capture and Drain, but reports it through the same
// EntryAdded. When the store returns null, no message is sent.
void LogViewer::AddEntry(Tarvik::String* condition, Tarvik::String* stackTrace, int32_t type)
{
    if (LogViewerEntry* entry = store->AddEntry(condition, stackTrace, type))
        EntryAdded(entry);
}

void LogViewer::EntryAdded(LogViewerEntry* entry)
{
    SendToGameObject("OnLogViewerEntry", entry);
}

void LogViewer::LoadSettings()
{
    // Only a stored 1 means on; 0 or any other number means off. The fallback counts only when the
    // key is absent.
    const auto flag = [](const char* setting, bool fallback)
    { return PlayerPrefs::GetInt(Key(setting), fallback ? 1 : 0) == 1; };
    const int32_t view = PlayerPrefs::GetInt(Key("currentView"), 1);
    // A stored page the viewer does not have shows the log list.
    currentView = view == 2 ? LogViewerView::Info : LogViewerView::Logs;
    show = flag("show", false);
    store->collapse = flag("collapse", false);
    clearOnNewSceneLoaded = flag("clearOnNewSceneLoaded", false);
    showTime = flag("showTime", false);
    showScene = flag("showScene", false);
    showMemory = flag("showMemory", false);
    showFps = flag("showFps", false);
    showGraph = flag("showGraph", false);
    store->showLog = flag("showLog", true);
    store->showWarning = flag("showWarning", true);
    store->showError = flag("showError", true);
    Tarvik::String* filter = PlayerPrefs::GetString(Key("filterText"), Tarvik::String::Empty());
    store->filterText = filter != nullptr ? filter : Tarvik::String::Empty();
    // Every size and position is taken from the row size: a stored value outside the size slider's range
    // (zero, negative, huge or not a number) would divide by zero or lay out nothing, so it comes back into it.
    float stored = PlayerPrefs::GetFloat(Key("size"), 32);
    // Needed ahead of the clamp: fmax returns the other operand for NaN, so NaN would end up as
    // the smallest size, and infinity as one of the limits. Both take the default 32 instead,
    // while a finite value goes to the nearest limit.
    if (!std::isfinite(stored))
        stored = 32;
    stored = std::fmin(std::fmax(stored, kMinRowSize), kMaxRowSize);
    size = Vector2(stored, stored);
    showClearOnNewSceneLoadedButton = flag("showClearOnNewSceneLoadedButton", true);
    showTimeButton = flag("showTimeButton", true);
    showSceneButton = flag("showSceneButton", true);
    showMemButton = flag("showMemButton", true);
    showFpsButton = flag("showFpsButton", true);
    showSearchText = flag("showSearchText", true);
    // The store has its own copy of the row height, so it is set only after the clamp has settled
    // the size.
    store->rowHeight = size.y;
}

// Keys and the 1 or 0 form must match LoadSettings: a setting saved under another name would come
// back as its default.
void LogViewer::SaveSettings()
{
    const auto flag = [](const char* setting, bool on) { PlayerPrefs::SetInt(Key(setting), on ? 1 : 0); };
    PlayerPrefs::SetInt(Key("currentView"), static_cast<int32_t>(currentView));
    flag("show", show);
    flag("collapse", store->collapse);
    flag("clearOnNewSceneLoaded", clearOnNewSceneLoaded);
    flag("showTime", showTime);
    flag("showScene", showScene);
    flag("showMemory", showMemory);
    flag("showFps", showFps);
    flag("showGraph", showGraph);
    flag("showLog", store->showLog);
    flag("showWarning", store->showWarning);
    flag("showError", store->showError);
    PlayerPrefs::SetString(Key("filterText"), store->filterText);
    // One side is enough, because LoadSettings builds a square from it: a saved 40 comes back as
    // 40 by 40.
    PlayerPrefs::SetFloat(Key("size"), size.x);
    flag("showClearOnNewSceneLoadedButton", showClearOnNewSceneLoadedButton);
    flag("showTimeButton", showTimeButton);
    flag("showSceneButton", showSceneButton);
    flag("showMemButton", showMemButton);
    flag("showFpsButton", showFpsButton);
    flag("showSearchText", showSearchText);
    PlayerPrefs::Save();
}

void LogViewer::OnEnable()
{
    // Clears only an empty store, so lines already collected survive when the viewer is disabled
    // and enabled again.
    if (store->logs->Count() == 0)
        store->Clear();
}

void LogViewer::Start()
{
    startDate = LocalDateText();
    ReadBuildInfo();
}

// Each failure is logged and returns early, which leaves `buildDate` as the empty text from the
// constructor.
void LogViewer::ReadBuildInfo()
{
    std::string location = kBuildInfoFile;
    if (location.find("://") != std::string::npos)
    {
        // Only the streaming-assets text is read: the engine's web request carries web addresses alone.
        ZorvaEngine::Debug::LogError(Text("Log viewer: the build information is not a file: " + location));
        return;
    }
    std::string folder = ZorvaEngine::Application::get_streamingAssetsPath()->ToUtf8();
    if (folder.empty())
        folder = ZorvaEngine::Application::get_dataPath()->ToUtf8() + "/" + kStreamingAssetsFallback;
    location = folder + "/" + location;
    // Binary mode keeps the bytes as stored, line ends included. An empty file still opens and
    // gives an empty text.
    std::ifstream file(location, std::ios::binary);
    if (!file)
    {
        ZorvaEngine::Debug::LogError(Text("Log viewer: cannot read " + location));
        return;
    }
    std::ostringstream text;
    text << file.rdbuf();
    buildDate = Text(text.str());
}

void LogViewer::Update()
{
    char number[32];
    // This is the rate measured by the end of an earlier Update, since the new measurement is the
    // last step below.
    std::snprintf(number, sizeof number, "%.1f", double(fps));
    fpsText = Text(number);
    gcTotalMemory = float(Tarvik::GC::UsedSize()) / 1024.0f / 1024.0f;
    // The readings are set ahead of the drain, so whatever the drain takes from them is this
    // frame's memory figure and not the previous one.
    store->readings.memory = gcTotalMemory;
    store->readings.fps = fps;
    store->readings.fpsText = fpsText;
    // An index outside the array, negative or past the build's scenes, is skipped. A slot that has
    // a name keeps it, so the name is looked up only while the slot is empty.
    const int32_t sceneIndex = ZorvaEngine::SceneManagement::SceneManager::GetActiveScene().get_buildIndex();
    if (scenes != nullptr && sceneIndex >= 0 && sceneIndex < scenes->Length() &&
        Tarvik::String::IsNullOrEmpty(scenes->Items()[sceneIndex]))
        scenes->Items()[sceneIndex] = ActiveSceneName();
    // While the viewer is shown the gesture is not fed at all, so touches and drags inside the
    // viewer do not count towards it.
    if (!show && IsShowGestureDone())
        Show();
    // Made once and kept, so draining does not allocate a new delegate every frame.
    if (m_Added == nullptr)
        m_Added = LogViewerStore::Added::Create(this, &LogViewer::EntryAdded);
    store->Drain(m_Added);
    // Taken after the drain: each added line takes the first row before it moves the list on, and a first row
    // one behind the scroll position gives every drawn row the button of the row above it, so a press made in
    // a frame without new lines would never find its button again at a release in a frame with some.
    store->UpdateFirstVisibleRow();
    if (frameRate.Update(ZorvaEngine::Time::get_realtimeSinceStartup()))
        fps = frameRate.fps;
}

bool LogViewer::IsShowGestureDone()
{
    if (LogViewerOnTouchPlatform())
    {
        const int32_t count = Input::get_touchCount();
        ZorvaEngine::Touch touch{};
        // A touch is read only when there is exactly one. For no finger or several, the zeroed
        // touch goes in with both flags false, and the gesture has the count to tell the cases
        // apart.
        if (count == 1)
            touch = Input::GetTouch(0);
        const bool lifted = count == 1 && (touch.phase == ZorvaEngine::TouchPhase::Ended ||
                                           touch.phase == ZorvaEngine::TouchPhase::Canceled);
        gesture.FeedTouches(count, lifted, count == 1 && touch.phase == ZorvaEngine::TouchPhase::Moved,
                            touch.position);
    }
    else
    {
        const ZorvaEngine::Vector3 mouse = Input::get_mousePosition();
        gesture.FeedMouse(Input::GetMouseButtonUp(0), Input::GetMouseButton(0), Vector2(mouse.x, mouse.y));
    }
    // The screen size is read on each check, so a rotated or resized screen counts at once.
    return gesture.Check(ZorvaEngine::Screen::get_width(), ZorvaEngine::Screen::get_height());
}

// Adds a GUI host on each call without looking for an existing one, so it is meant for a viewer
// that has none; Update calls it only while `show` is false. The page goes back to the log list
// each time.
void LogViewer::Show()
{
    show = true;
    currentView = LogViewerView::Logs;
    get_gameObject()->AddComponent<LogViewerGuiHost>();
    SendToGameObject("OnLogViewerShown", nullptr);
}

void LogViewer::Hide()
{
    show = false;
    // The engine's own check covers a host that is null as well as one already destroyed, so
    // hiding a viewer without a host does no harm. The host is gone before receivers get the
    // message below.
    if (auto* host = get_gameObject()->GetComponent<LogViewerGuiHost>(); ZorvaEngine::Object::op_Implicit(host))
        ZorvaEngine::Object::DestroyImmediate(host);
    SendToGameObject("OnLogViewerHidden", nullptr);
}

void LogViewer::OnLevelWasLoaded(int32_t)
{
    // Clearing comes first, so the line logged below about the new scene is not wiped along with
    // the old ones.
    if (clearOnNewSceneLoaded)
        store->Clear();
    currentScene = ActiveSceneName();
    ZorvaEngine::Debug::Log(Text("Log viewer: scene \"" + currentScene->ToUtf8() + "\" loaded"));
}

void LogViewer::OnApplicationQuit()
{
    SaveSettings();
}

void LogViewer::OnDestroy()
{
    // The engine's log must not call into a viewer that is gone.
    if (m_Capture != nullptr)
        ZorvaEngine::Application::remove_logReceivedThreaded(m_Capture);
    // With the field null, a second call would not try to remove the callback again.
    m_Capture = nullptr;
    DestroyMade();
}

void LogViewer::DestroyMade()
{
    // Pictures that are already destroyed are skipped, and the emptied list leaves nothing for a
    // later call to destroy twice.
    for (int32_t i = 0; i < madePictures->Count(); ++i)
        if (ZorvaEngine::Object::op_Implicit((*madePictures)[i]))
            ZorvaEngine::Object::DestroyImmediate((*madePictures)[i]);
    madePictures->Clear();
    DestroyMadeSkins();
}

// With three slots, -1 and 3 both give "?", and so does a slot still null because its scene has
// not been active yet.
Tarvik::String* LogViewer::SceneName(int32_t index) const
{
    // An index without a slot (a scene outside the build) has no name.
    if (scenes == nullptr || index < 0 || index >= scenes->Length() || scenes->Items()[index] == nullptr)
        return Text("?");
    return scenes->Items()[index];
}
} // namespace Game

// The strings are the names under which the script runtime finds these members, so renaming a C++
// method is harmless while a changed string cuts off callers that use the name.
TARVIK_REGISTER(Game::LogViewer, Game::kGameImage, "Game", "LogViewer")
{
    using Game::LogViewer;
    r.Field("images", &LogViewer::images);
    r.Method("Awake", &LogViewer::Awake);
    r.Method("OnEnable", &LogViewer::OnEnable);
    r.Method("Start", &LogViewer::Start);
    r.Method("Update", &LogViewer::Update);
    r.Method("OnLevelWasLoaded", &LogViewer::OnLevelWasLoaded);
    r.Method("OnApplicationQuit", &LogViewer::OnApplicationQuit);
    r.Method("OnDestroy", &LogViewer::OnDestroy);
    r.Method("Show", &LogViewer::Show);
    r.Method("Hide", &LogViewer::Hide);
    r.Method("DrawGui", &LogViewer::DrawGui);
}
