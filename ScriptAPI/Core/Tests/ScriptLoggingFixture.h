#pragma once
// Script logging in tests: the engine and the script runtime up, every internal call registered, a script
// manager over the core module and a test module, script stack traces on for every log type, and the log
// captured. Each test starts with a fresh default logger and no script log callback.

#include "Runtime/Mono/MonoManager.h"
#include "ScriptAPI/Core/Object.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/String.h"

#include <string>

namespace scriptlogging
{
constexpr const char* kTestImage = "ScriptLoggingTests.dll";

class ScriptLoggingTest : public EngineTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A script engine object whose native peer is `native` (null: a destroyed object).
    ZorvaEngine::Object* ScriptObjectFor(::Object* native);
    static Tarvik::String* Text(const char* utf8) { return Tarvik::String::New(utf8); }
    static std::string Utf8(const Tarvik::String* text) { return text == nullptr ? "<null>" : text->ToUtf8(); }

    MonoManager* m_Manager = nullptr;
    LogCapture* m_Log = nullptr;

private:
    StackTraceLogType m_SavedOptions[kLogTypeCount] = {};
};
} // namespace scriptlogging
