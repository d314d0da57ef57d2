#pragma once
// The log viewer's companions. Game.LogViewerGuiHost lives on the viewer's game object only while the viewer is
// shown and hands it every GUI call. Game.LogViewerMessageReceiver answers the four messages the viewer sends
// with a receiver required, and gives it the text of the information page's user row. Game.Rotator turns its
// object about the vertical axis at 100 degrees per second.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Game
{
class LogViewer;
class LogViewerEntry;

class LogViewerGuiHost final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(LogViewerGuiHost, ZorvaEngine::MonoBehaviour)

public:
    LogViewerGuiHost() = default;
    void Awake();
    void OnGUI();

    LogViewer* viewer = nullptr;
};

class LogViewerMessageReceiver final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(LogViewerMessageReceiver, ZorvaEngine::MonoBehaviour)

public:
    LogViewerMessageReceiver() = default;
    static constexpr const char* kUserData = "Zorva sample build";

    void Start();
    void OnLogViewerPreStart();
    void OnLogViewerShown() {}
    void OnLogViewerHidden() {}
    void OnLogViewerEntry(LogViewerEntry*) {}

    LogViewer* viewer = nullptr;
};

class Rotator final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Rotator, ZorvaEngine::MonoBehaviour)

public:
    Rotator() = default;
    static constexpr float kDegreesPerSecond = 100;
    void Start();
    void Update();

    ZorvaEngine::Vector3 angle;
};
} // namespace Game
