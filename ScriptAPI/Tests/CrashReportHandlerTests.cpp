// The crash reporter's log buffer size as scripts set it: up to 50 the ring takes the size, above it the
// script gets System.ArgumentException and the ring keeps the size it had.
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "ScriptAPI/CrashReporting/CrashReportHandler.h"

namespace modulescripts
{
namespace
{
using ZorvaEngine::CrashReportHandler::CrashReportHandler;

class CrashReportHandlerTest : public ModuleScriptTest
{
protected:
    static uint32_t RingSize() { return CrashReporter::Get()->GetLogBuffer().Capacity(); }
};
} // namespace

TEST_F(CrashReportHandlerTest, SizesUpTo50ResizeTheRingAndLargerOnesRaiseAndKeepIt)
{
    ASSERT_NE(CrashReporter::Get(), nullptr) << "the module's start-up makes the reporter";
    struct Case
    {
        uint32_t size;
        std::string raised;
        uint32_t ringAfter;
    };
    const Case cases[] = {
        {50, "", 50}, {51, "System.ArgumentException: logBufferSize must be less than or equal to 50", 50},
        {30, "", 30}, {0xFFFFFFFFu, "System.ArgumentException: logBufferSize must be less than or equal to 50", 30},
        {0, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const Raised raised = RaisedBy([&] { CrashReportHandler::set_logBufferSize(c.size); });
        EXPECT_EQ(raised.className.empty() ? "" : raised.className + ": " + raised.message, c.raised);
        EXPECT_EQ(RingSize(), c.ringAfter);
    }
    CrashReportHandler::set_logBufferSize(CrashLogBuffer::kInitialCapacity);
}
} // namespace modulescripts
