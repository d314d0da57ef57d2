#pragma once
// The script runtime and the engine's internal calls, ready for the value-type tests.

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <string>

class ScriptMathTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scriptingtest::StartScriptRuntime();
        RegisterAllInternalCalls();
    }

    static std::string Text(Tarvik::String* s) { return s == nullptr ? std::string("<null>") : s->ToUtf8(); }
};
