#pragma once
// The social platform's script side in tests: the script runtime with the Game Center module's assembly, on a
// device without GameKit (as the player has it), the log captured. Each test starts in a new script domain, so
// the platform's static state starts anew.

#include "ScriptAPI/GameCenter/GameCenterPlatform.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GameCenterRecorder.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SocialPlatformTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Social Domain", std::initializer_list<const char*>{ZorvaEngine::kGameCenterModuleImage});
        m_ScriptFixture = std::make_unique<gamecentertest::GameCenterScriptFixture>();
        gamecentertest::ClearCalls();
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        m_Log.reset();
        m_ScriptFixture.reset();
        m_Scripts.reset();
        EngineTest::TearDown();
    }

    static std::string Utf8(const Tarvik::String* text) { return text != nullptr ? text->ToUtf8() : "null"; }
    static Tarvik::String* Text(const char* utf8) { return Tarvik::String::New(utf8); }

    // The full class name of what the call raised, "" when it raised nothing.
    template <class F> static std::string RaisedBy(F&& call)
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->FullName();
        }
        return "";
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<gamecentertest::GameCenterScriptFixture> m_ScriptFixture;
    std::unique_ptr<LogCapture> m_Log;
};
