// Stack walks of script code: machine frames mapped to registered script methods (virtual ones included),
// everything else dropped, file and line from the line tables, and an exception's raise point.
#include "Tarvik/Exception.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"
#include "Tarvik/StackTrace.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Tarvik;

class Walk : public Object
{
    TARVIK_CLASS(Walk, Object)

public:
    Walk() = default;
    static int s_CaptureLine;
    static StackTrace* s_Trace;

    // Kept out of line and their calls out of tail position (KeepFrame): an optimised build would fold these
    // small functions into their callers or jump to their callees, and a walk sees only the frames that exist.
    [[gnu::noinline]] static void Start(int32_t depth)
    {
        New<Walk>()->Step(depth, String::New("s"));
        KeepFrame();
    }
    [[gnu::noinline]] virtual void Step(int32_t depth, String* tag)
    {
        if (depth > 0)
        {
            EngineHelper(depth - 1, tag);
            KeepFrame();
            return;
        }
        s_CaptureLine = __LINE__ + 1;
        s_Trace = New<StackTrace>(0, true);
    }
    // Not registered: a frame of the engine, dropped from the walk.
    [[gnu::noinline]] void EngineHelper(int32_t depth, String* tag)
    {
        Step(depth, tag);
        KeepFrame();
    }
    static void KeepFrame() { asm volatile(""); }
    [[gnu::noinline]] static void Raise() { Throw<InvalidOperationException>("walked"); }
};
int Walk::s_CaptureLine = 0;
StackTrace* Walk::s_Trace = nullptr;

TEST(StackTrace, FramesAreTheRegisteredScriptMethodsInnermostFirst)
{
    Walk::Start(2);
    StackTrace* trace = Walk::s_Trace;
    ASSERT_NE(nullptr, trace);
    // Step three times (virtual, through the unregistered helper), then Start; the test body is not script code.
    ASSERT_EQ(4, trace->FrameCount());
    for (int i = 0; i < 3; ++i)
    {
        StackFrame frame = trace->GetFrame(i);
        EXPECT_STREQ("Step", frame.method->Name());
        EXPECT_EQ(Walk::StaticClass(), frame.method->GetClass());
        ASSERT_NE(nullptr, frame.file);
        EXPECT_NE(std::string::npos, std::string(frame.file).find("StackTraceTests.cpp"));
    }
    EXPECT_EQ(Walk::s_CaptureLine, trace->GetFrame(0).line);
    EXPECT_STREQ("Start", trace->GetFrame(3).method->Name());
    const std::string first = RuntimeFrameText(trace->GetFrame(0));
    EXPECT_EQ(0u, first.find("  at StackTests.Walk:Step (System.Int32,System.String) [0x00000] in ")) << first;

    // Skipping and asking for no file information.
    StackTrace* bare = StackTrace::FromMachineFrames(nullptr, 0, false);
    EXPECT_EQ(0, bare->FrameCount());
    EXPECT_THROW(bare->GetFrame(0), ThrownException);
}

TEST(StackTrace, AnExceptionKeepsWhereItWasFirstRaised)
{
    Exception* caught = nullptr;
    try
    {
        Walk::Raise();
    }
    catch (const ThrownException& e)
    {
        caught = e.Get();
    }
    ASSERT_NE(nullptr, caught);
    const std::string trace = caught->GetStackTrace()->ToUtf8();
    EXPECT_EQ(0u, trace.find("  at StackTests.Walk:Raise () [0x00000] in ")) << trace;
    // Raised again, it keeps the first raise point.
    try
    {
        Raise(caught);
    }
    catch (const ThrownException&)
    {
    }
    EXPECT_EQ(trace, caught->GetStackTrace()->ToUtf8());
    EXPECT_EQ("", New<Exception>("never raised")->GetStackTrace()->ToUtf8());
}
} // namespace

TARVIK_REGISTER(Walk, "StackTests.dll", "StackTests", "Walk")
{
    r.Method("Start", &Walk::Start);
    r.Method("Step", &Walk::Step);
    r.Method("Raise", &Walk::Raise);
}
