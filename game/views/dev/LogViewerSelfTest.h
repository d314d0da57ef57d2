#pragma once
// Game.LogViewerSelfTest: a developer scene's driver of the in-game log viewer. It floods the log with numbered
// messages from the main thread (at most ten batches a frame) and with fixed ones from a worker thread of its
// own, writes a line every second, and while the viewer is closed draws a small immediate-mode screen: two
// labels, three buttons that load the sample's scenes, and the viewer's frame rate.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include <cstdint>

namespace Game
{
class LogViewer;
struct SelfTestWorker;

class LogViewerSelfTest final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(LogViewerSelfTest, ZorvaEngine::MonoBehaviour)

public:
    LogViewerSelfTest() = default;
    static constexpr const char* kScenes[3] = {"Board", "Menu", "Battle"};

    void Start();
    void Update();
    void OnGUI();
    void OnDestroy();
    // Joins the worker thread: its batches are all written when this returns.
    void StopWorker();

    int32_t LogTestCount = 100;
    int32_t ThreadLogTestCount = 100;
    int32_t currentLogTestCount = 0;
    LogViewer* reporter = nullptr;
    ZorvaEngine::GUIStyle* style = nullptr;
    ZorvaEngine::Rect rect1, rect2, rect3, rect4, rect5, rect6;
    float elapsed = 0;

private:
    SelfTestWorker* m_Worker = nullptr;
};
} // namespace Game
