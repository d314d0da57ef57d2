#pragma once
// Game.LogViewer: the in-game log viewer. The only one of the process, it survives scene loads, hears every
// log message of every thread (LogViewerStore), keeps its settings in the player preferences, measures frame
// rate and memory each frame, and opens when a finger draws a circle on the screen. While shown, its GUI host
// (Game.LogViewerGuiHost) hands it the engine's GUI calls: a toolbar, the list of shown entries and, below, the
// selected entry's details or the strip of samples; or the information page. Everything drawn is sized from
// one row size (32 by default). Other components of its game object hear OnLogViewerPreStart,
// OnLogViewerShown, OnLogViewerHidden and OnLogViewerEntry.

#include "game/util/logviewer/LogViewerGesture.h"
#include "game/util/logviewer/LogViewerImages.h"
#include "game/util/logviewer/LogViewerStore.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Tarvik/Array.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
enum class LogViewerView : int32_t
{
    Logs = 1,
    Info = 2,
};

// Whether the player runs on a touch platform (8 or 11), where the viewer takes touches and draws for them.
bool LogViewerOnTouchPlatform();

namespace logviewertext
{
// The script string of UTF-8 text.
inline Tarvik::String* Text(const std::string& text)
{
    return Tarvik::String::New(text);
}
} // namespace logviewertext

// The sizes every style takes from the row size.
struct LogViewerMetrics
{
    int32_t fontSize;
    int32_t paddingX;
    int32_t paddingY;
    float buttonWidth;
    float buttonHeight;
    float listScrollBarWidth;
    static LogViewerMetrics FromRowSize(float width, float height);
};

class LogViewer final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(LogViewer, ZorvaEngine::MonoBehaviour)

public:
    LogViewer();

    // Engine messages.
    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void OnLevelWasLoaded(int32_t level);
    void OnApplicationQuit();
    void OnDestroy();

    void Initialize();
    void Show();
    void Hide();
    bool IsShowGestureDone();
    // Reads the build-information text of the streaming-assets folder.
    void ReadBuildInfo();
    void LoadSettings();
    void SaveSettings();
    void InitializeStyles();
    void DrawGui();
    void UpdatePressPosition();
    ZorvaEngine::Vector2 GetDrag();

    // Handed to the engine's threaded log event; any thread.
    void CaptureThreaded(Tarvik::String* condition, Tarvik::String* stackTrace, ZorvaEngine::LogType type);
    // Adds one message and tells the game object.
    void AddEntry(Tarvik::String* condition, Tarvik::String* stackTrace, int32_t type);
    void Clear() { store->Clear(); }
    void EntryAdded(LogViewerEntry* entry);

    // The preference key of a setting.
    static Tarvik::String* Key(const char* setting);
    static constexpr const char* kBuildInfoFile = "build_info.txt";
    // Where the build information is looked for when the engine reports no streaming-assets folder.
    static constexpr const char* kStreamingAssetsFallback = "StreamingAssets";
    static constexpr float kMinRowSize = 16;
    static constexpr float kMaxRowSize = 64;

    // The process-wide created flag and scene-name table; tests start over with ResetForTests.
    static bool created;
    static Tarvik::Array<Tarvik::String*>* scenes;
    static void ResetForTests();

    LogViewerImages* images = nullptr;
    LogViewerStore* store = nullptr;

    // Settings.
    LogViewerView currentView = LogViewerView::Logs;
    bool show = false;
    bool clearOnNewSceneLoaded = false;
    bool showTime = false;
    bool showScene = false;
    bool showMemory = false;
    bool showFps = false;
    bool showGraph = false;
    ZorvaEngine::Vector2 size = ZorvaEngine::Vector2(32, 32);
    bool showClearOnNewSceneLoadedButton = true;
    bool showTimeButton = true;
    bool showSceneButton = true;
    bool showMemButton = true;
    bool showFpsButton = true;
    bool showSearchText = true;

    bool initialized = false;
    Tarvik::String* userData = nullptr;
    Tarvik::String* currentScene = nullptr;
    Tarvik::String* startDate = nullptr;
    Tarvik::String* buildDate = nullptr;
    Tarvik::String* deviceModel = nullptr;
    Tarvik::String* deviceType = nullptr;
    Tarvik::String* deviceName = nullptr;
    Tarvik::String* graphicsMemorySize = nullptr;
    Tarvik::String* maxTextureSize = nullptr;
    Tarvik::String* systemMemorySize = nullptr;
    float fps = 0;
    Tarvik::String* fpsText = nullptr;
    float gcTotalMemory = 0;
    LogViewerFrameRate frameRate;
    LogViewerGesture gesture;

    // Styles, from the row size.
    LogViewerMetrics metrics{};
    ZorvaEngine::GUIStyle* nonStyle = nullptr;
    ZorvaEngine::GUIStyle* lowerLeftFontStyle = nullptr;
    ZorvaEngine::GUIStyle* barStyle = nullptr;
    ZorvaEngine::GUIStyle* buttonActiveStyle = nullptr;
    ZorvaEngine::GUIStyle* backStyle = nullptr;
    ZorvaEngine::GUIStyle* evenLogStyle = nullptr;
    ZorvaEngine::GUIStyle* oddLogStyle = nullptr;
    ZorvaEngine::GUIStyle* logButtonStyle = nullptr;
    ZorvaEngine::GUIStyle* selectedLogStyle = nullptr;
    ZorvaEngine::GUIStyle* selectedLogFontStyle = nullptr;
    ZorvaEngine::GUIStyle* stackLabelStyle = nullptr;
    ZorvaEngine::GUIStyle* scrollerStyle = nullptr;
    ZorvaEngine::GUIStyle* searchStyle = nullptr;
    ZorvaEngine::GUIStyle* sliderBackStyle = nullptr;
    ZorvaEngine::GUIStyle* sliderThumbStyle = nullptr;
    ZorvaEngine::GUISkin* toolbarScrollerSkin = nullptr;
    ZorvaEngine::GUISkin* logScrollerSkin = nullptr;
    ZorvaEngine::GUISkin* graphScrollerSkin = nullptr;
    Tarvik::Array<ZorvaEngine::GUIContent*>* contents = nullptr;
    Tarvik::List<ZorvaEngine::Texture2D*>* madePictures = nullptr;

    // Regions and pointer state of the current GUI call (GUI coordinates from the top-left corner).
    ZorvaEngine::Rect screenRect, toolbarRect, logsRect, stackRect, graphRect, bottomRect;
    ZorvaEngine::Vector2 downPos, mousePosition;
    float oldToolbarDrag = 0, oldLogsDrag = 0, oldStackDrag = 0, oldGraphDrag = 0, oldInfoDragX = 0, oldInfoDragY = 0;
    ZorvaEngine::Vector2 toolbarScrollPosition, scrollPosition, scrollPosition2, infoScrollPosition, graphScrollPosition;
    // Sample strip.
    int32_t startFrame = 0;
    int32_t currentFrame = 0;
    // The sample count the strip had at its last drawing; -1 before the first.
    int32_t graphSampleCount = -1;
    float maxFpsValue = 0, minFpsValue = 0, maxMemoryValue = 0, minMemoryValue = 0;
    // The cells of the last row drawn: its count, and the icon and label cells of the columns in the order
    // time, scene, memory, frame rate (empty while a column is off).
    static constexpr int kColumnCount = 4;
    ZorvaEngine::Rect countRect, columnIconRects[kColumnCount], columnLabelRects[kColumnCount];
    // How many rows the last list drawing drew.
    int32_t drawnRows = 0;
    // The entry of the row that took the last press, opened when that press ends in a click.
    LogViewerEntry* pressedLog = nullptr;

    static constexpr float kGraphSamplePixels = 4;

private:
    void DrawToolbar();
    void DrawLogList();
    void DrawDetails();
    void DrawGraph();
    void DrawInfoPage();
    void DrawToolbarSwitches();
    void DrawSampleBar(LogViewerSample* sample, bool spaceEachPart);
    bool SwitchButton(int icon, bool on);
    ZorvaEngine::GUIContent* Content(int icon) const { return contents->Items()[icon]; }
    Tarvik::String* SceneName(int32_t index) const;
    void SendToGameObject(const char* message, Tarvik::Object* argument);
    void DestroyMade();
    void DestroyMadeSkins();

    ZorvaEngine::Application::LogCallback* m_Capture = nullptr;
    LogViewerStore::Added* m_Added = nullptr;
};
} // namespace Game
