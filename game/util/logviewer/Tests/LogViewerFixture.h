#pragma once
// The log viewer's tests on the game's frame-stepped fixture: the store's clocks and screen height put by the
// test, the process-wide viewer flag reset around each test, and the viewer's settings gone from the
// preferences again afterwards.

#include "game/Tests/FramesFixture.h"
#include "game/util/logviewer/LogViewer.h"
#include "game/util/logviewer/LogViewerStore.h"

#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/String.h"

#include <string>

namespace logviewertest
{
inline float& FakeRealtime()
{
    static float s_Now = 0;
    return s_Now;
}
inline int32_t& FakeSceneIndex()
{
    static int32_t s_Index = 0;
    return s_Index;
}
inline int32_t& FakeScreenHeight()
{
    static int32_t s_Height = 1080;
    return s_Height;
}

inline Tarvik::String* S(const std::string& text)
{
    return Tarvik::String::New(text);
}

class LogViewerTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        m_Realtime = Game::LogViewerStore::s_Realtime;
        m_Scene = Game::LogViewerStore::s_ActiveSceneIndex;
        m_Height = Game::LogViewerStore::s_ScreenHeight;
        FakeRealtime() = 0;
        FakeSceneIndex() = 0;
        FakeScreenHeight() = 1080;
        Game::LogViewerStore::s_Realtime = [] { return FakeRealtime(); };
        Game::LogViewerStore::s_ActiveSceneIndex = [] { return FakeSceneIndex(); };
        Game::LogViewerStore::s_ScreenHeight = [] { return FakeScreenHeight(); };
        Game::LogViewer::ResetForTests();
        ZorvaEngine::PlayerPrefs::DeleteAll();
    }
    void TearDown() override
    {
        ZorvaEngine::PlayerPrefs::DeleteAll();
        Game::LogViewer::ResetForTests();
        Game::LogViewerStore::s_Realtime = m_Realtime;
        Game::LogViewerStore::s_ActiveSceneIndex = m_Scene;
        Game::LogViewerStore::s_ScreenHeight = m_Height;
        FramesTest::TearDown();
    }

    // The conditions of a list, in order.
    static std::string Conditions(Tarvik::List<Game::LogViewerEntry*>* list)
    {
        std::string text;
        for (int32_t i = 0; i < list->Count(); ++i)
            text += (i > 0 ? "|" : "") + (*list)[i]->condition->ToUtf8();
        return text;
    }

    float (*m_Realtime)() = nullptr;
    int32_t (*m_Scene)() = nullptr;
    int32_t (*m_Height)() = nullptr;
};
} // namespace logviewertest
