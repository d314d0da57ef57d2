#pragma once
// The kits on a running engine: the script runtime and domain, every internal call, a script manager over
// the core module, the kits and a test module, and script log lines recorded as text. After each test the
// project context, the tweens and the SDK call log are gone again, with every game object they made.

#include "Runtime/Mono/MonoManager.h"
#include "Tests/Support/EngineTestHarness.h"

#include <string>
#include <vector>

namespace kitstest
{
constexpr const char* kTestImage = "KitsTests.dll";

class KitsTest : public EngineTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The script log lines since the test began (or the last ClearLog), formatted.
    static std::vector<std::string>& Logged();
    static void ClearLog() { Logged().clear(); }
    // The script components' per-frame update, as the player loop's update phase runs it.
    static void RunBehaviourUpdate();
    // One more assembly the script manager opens (scripts built on the kits), or null.
    virtual const char* ExtraImage() const { return nullptr; }
    // One more engine module assembly (whose classes wrap engine objects), or null.
    virtual const char* ExtraModuleImage() const { return nullptr; }

    MonoManager* m_Manager = nullptr;
};
} // namespace kitstest
