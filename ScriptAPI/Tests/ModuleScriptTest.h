#pragma once
// The feature modules' script side in tests: files rooted in a temporary folder, the script runtime, every
// internal call registered, and a script manager over the core module, the six small module assemblies and
// a test assembly, with the engine classes mapped to their script classes. The log is captured.

#include "Runtime/Mono/MonoManager.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

#include <string>

namespace modulescripts
{
constexpr const char* kTestImage = "ModuleScriptTests.dll";

// What a call raised: the exception's full class name and message ("" for none, or nothing raised).
struct Raised
{
    std::string className;
    std::string message;
};

template <class F> Raised RaisedBy(F&& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::Exception* exception = e.Get();
        return {exception->GetClass()->FullName(),
                Tarvik::String::IsNullOrEmpty(exception->m_message) ? "" : exception->m_message->ToUtf8()};
    }
    return {};
}

class ModuleScriptTest : public LoadingEngineTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static Tarvik::String* Text(const char* utf8) { return Tarvik::String::New(utf8); }

    MonoManager* m_Manager = nullptr;
    LogCapture* m_Log = nullptr;
    std::string m_Caches;
};
} // namespace modulescripts
