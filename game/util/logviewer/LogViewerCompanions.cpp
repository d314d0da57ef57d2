/*
 * Binds each companion to what it serves and registers its methods by name. The GUI host and the
 * message receiver both look the viewer up on their own game object and test it before use, so
 * either does nothing when none is there. The rotator works alone, reading its angles once and
 * then writing them back each frame.
 */
#include "game/util/logviewer/LogViewerCompanions.h"

#include "game/util/GameImage.h"
#include "game/util/logviewer/LogViewer.h"

#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

namespace Game
{
void LogViewerGuiHost::Awake()
{
    viewer = GetComponent<LogViewer>();
}

void LogViewerGuiHost::OnGUI()
{
    if (ZorvaEngine::Object::op_Implicit(viewer))
        viewer->DrawGui();
}

void LogViewerMessageReceiver::Start()
{
    viewer = GetComponent<LogViewer>();
}

void LogViewerMessageReceiver::OnLogViewerPreStart()
{
    // The viewer initialises in its Awake, which may come before this component's Start.
    if (!ZorvaEngine::Object::op_Implicit(viewer))
        viewer = GetComponent<LogViewer>();
    if (ZorvaEngine::Object::op_Implicit(viewer))
        viewer->userData = Tarvik::String::New(kUserData);
}

void Rotator::Start()
{
    angle = get_transform()->get_eulerAngles();
}

void Rotator::Update()
{
    // The angle is kept here and not read back, so it grows past 360 and overrides turns made
    // elsewhere; a frame of 0.02 s adds 2 degrees.
    angle.y += ZorvaEngine::Time::get_deltaTime() * kDegreesPerSecond;
    get_transform()->set_eulerAngles(angle);
}
} // namespace Game

TARVIK_REGISTER(Game::LogViewerGuiHost, Game::kGameImage, "Game", "LogViewerGuiHost")
{
    r.Method("Awake", &Game::LogViewerGuiHost::Awake);
    r.Method("OnGUI", &Game::LogViewerGuiHost::OnGUI);
}

TARVIK_REGISTER(Game::LogViewerMessageReceiver, Game::kGameImage, "Game", "LogViewerMessageReceiver")
{
    using Game::LogViewerMessageReceiver;
    r.Method("Start", &LogViewerMessageReceiver::Start);
    r.Method("OnLogViewerPreStart", &LogViewerMessageReceiver::OnLogViewerPreStart);
    // The empty handlers are registered as well, since the viewer's messages require a receiver.
    r.Method("OnLogViewerShown", &LogViewerMessageReceiver::OnLogViewerShown);
    r.Method("OnLogViewerHidden", &LogViewerMessageReceiver::OnLogViewerHidden);
    r.Method("OnLogViewerEntry", &LogViewerMessageReceiver::OnLogViewerEntry);
}

TARVIK_REGISTER(Game::Rotator, Game::kGameImage, "Game", "Rotator")
{
    r.Method("Start", &Game::Rotator::Start);
    r.Method("Update", &Game::Rotator::Update);
}
