/*
 * Drives the log viewer by logging from two threads and drawing a small screen over the result.
 * Start finds the viewer, logs an opening burst, lays out the screen and launches the worker.
 * Update then adds numbered messages frame by frame, and OnGUI draws while the viewer is closed.
 * The two threads share the SelfTestWorker, whose stop flag is the signal from the main thread to
 * the worker. OnDestroy has to end in StopWorker, because the worker object is plain heap memory
 * that this component owns.
 */
#include "game/views/dev/LogViewerSelfTest.h"

#include "game/util/GameImage.h"
#include "game/util/logviewer/LogViewer.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Registration.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace Game
{
// Malloc'd and holding no script object: the worker makes its own texts on its own (registered) thread.
struct SelfTestWorker
{
    std::atomic<bool> stop{false};
    std::thread thread;
};

namespace
{
// Runs on both the main thread and the worker. It makes its strings on whichever thread calls it,
// so that thread must already be attached to the runtime.
void LogBatch(const char* prefix)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(std::string(prefix) + " info"));
    ZorvaEngine::Debug::LogWarning(Tarvik::String::New(std::string(prefix) + " warning"));
    ZorvaEngine::Debug::LogError(Tarvik::String::New(std::string(prefix) + " error"));
}
} // namespace

void LogViewerSelfTest::Start()
{
    ZorvaEngine::Application::set_runInBackground(true);
    reporter = Tarvik::As<LogViewer>(ZorvaEngine::Object::FindObjectOfType(Tarvik::TypeOf<LogViewer>()));
    ZorvaEngine::Debug::Log(Tarvik::String::New("Log viewer self-test started"));
    style = Tarvik::New<ZorvaEngine::GUIStyle>();
    style->set_alignment(4);
    style->get_normal()->set_textColor(ZorvaEngine::Color(1, 1, 1, 1));
    style->set_wordWrap(true);
    // Twenty batches of three lines, so 60 messages are logged before the first numbered one.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 10; ++i)
            LogBatch("Self-test");
    // The halving is done in integers, so an odd width such as 641 still gives a whole pixel, 320.
    // On a 640 x 480 screen the column starts at x 200, the labels fill y 15 to 165, the buttons
    // 190 to 340 and the frame rate 340 to 390.
    const float halfW = float(ZorvaEngine::Screen::get_width() / 2);
    const float halfH = float(ZorvaEngine::Screen::get_height() / 2);
    rect1 = ZorvaEngine::Rect(halfW - 120, halfH - 225, 240, 50);
    rect2 = ZorvaEngine::Rect(halfW - 120, halfH - 175, 240, 100);
    rect3 = ZorvaEngine::Rect(halfW - 120, halfH - 50, 240, 50);
    rect4 = ZorvaEngine::Rect(halfW - 120, halfH, 240, 50);
    rect5 = ZorvaEngine::Rect(halfW - 120, halfH + 50, 240, 50);
    rect6 = ZorvaEngine::Rect(halfW - 120, halfH + 100, 240, 50);

    m_Worker = new SelfTestWorker();
    SelfTestWorker* worker = m_Worker;
    // Copied here so that the thread reads neither the component nor a count that changes later.
    const int32_t batches = ThreadLogTestCount;
    worker->thread = std::thread(
        [worker, batches]
        {
            // Attaching comes before the first string is made, and the matching detach is the
            // thread's last act.
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
            // The flag is read between batches, so a stop lets the three lines in progress finish.
            for (int32_t i = 0; i < batches && !worker->stop.load(); ++i)
                LogBatch("Self-test thread");
            Tarvik::ThreadDetach();
        });
}

void LogViewerSelfTest::StopWorker()
{
    if (m_Worker == nullptr)
        return;
    // Set before the join, so the wait lasts for the current batch at most and not for all that
    // remain.
    m_Worker->stop.store(true);
    if (m_Worker->thread.joinable())
        m_Worker->thread.join();
    // Deleting comes after the join because the thread still reads the flag, and destroying a
    // joinable std::thread ends the program. Clearing the pointer makes a second call do nothing.
    delete m_Worker;
    m_Worker = nullptr;
}

void LogViewerSelfTest::OnDestroy()
{
    StopWorker();
}

void LogViewerSelfTest::Update()
{
    // The counter lives in the component, so the numbering carries on across frames. With
    // LogTestCount at 100 this takes ten frames and writes 300 messages.
    for (int batch = 0; batch < 10 && currentLogTestCount < LogTestCount; ++batch, ++currentLogTestCount)
    {
        const std::string number = std::to_string(currentLogTestCount);
        ZorvaEngine::Debug::Log(Tarvik::String::New("Self-test line " + number));
        ZorvaEngine::Debug::LogError(Tarvik::String::New("Self-test error " + number));
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New("Self-test warning " + number));
    }
    elapsed += ZorvaEngine::Time::get_deltaTime();
    if (elapsed >= 1)
    {
        elapsed = 0;
        ZorvaEngine::Debug::Log(Tarvik::String::New("Self-test: one second"));
    }
}

void LogViewerSelfTest::OnGUI()
{
    // Covers a scene without a viewer too, so the code below can read reporter freely.
    if (!ZorvaEngine::Object::op_Implicit(reporter) || reporter->show)
        return;
    ZorvaEngine::GUI::DrawLabel(rect1, Tarvik::String::New("Log viewer self-test"), style);
    ZorvaEngine::GUI::DrawLabel(rect2, Tarvik::String::New("Draw a circle with one finger to open the log viewer"),
                                style);
    // Same order as kScenes, since one index picks both the rectangle and the scene.
    const ZorvaEngine::Rect buttons[3] = {rect3, rect4, rect5};
    for (int i = 0; i < 3; ++i)
        if (ZorvaEngine::GUI::PushButton(buttons[i], Tarvik::String::New(std::string("Load ") + kScenes[i])))
            ZorvaEngine::SceneManagement::SceneManager::LoadScene(Tarvik::String::New(kScenes[i]));
    char rate[48];
    std::snprintf(rate, sizeof rate, "Frame rate %.1f", double(reporter->fps));
    ZorvaEngine::GUI::DrawLabel(rect6, Tarvik::String::New(rate), style);
}
} // namespace Game

TARVIK_REGISTER(Game::LogViewerSelfTest, Game::kGameImage, "Game", "LogViewerSelfTest")
{
    using Game::LogViewerSelfTest;
    r.Field("LogTestCount", &LogViewerSelfTest::LogTestCount);
    r.Field("ThreadLogTestCount", &LogViewerSelfTest::ThreadLogTestCount);
    r.Method("Start", &LogViewerSelfTest::Start);
    r.Method("Update", &LogViewerSelfTest::Update);
    r.Method("OnGUI", &LogViewerSelfTest::OnGUI);
    r.Method("OnDestroy", &LogViewerSelfTest::OnDestroy);
}
