// The crash reporter's ring of recent log messages: what a resize keeps, where writing continues after it,
// the cut of long texts, and the size limit of the reporter's own resize.
#include <gtest/gtest.h>

#include "Modules/CrashReporting/Public/CrashReportJson.h"
#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Modules/ZorvaAnalytics/Public/AnalyticsDeviceFacts.h"
#include "Runtime/Utilities/BuildRevision.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
CrashLogMessage NumberedMessage(int number)
{
    CrashLogMessage message;
    message.message = core::string(std::to_string(number).c_str());
    message.frame = static_cast<uint32_t>(number);
    message.logType = 3;
    return message;
}

std::vector<std::string> Texts(const CrashLogBuffer& ring)
{
    dynamic_array<CrashLogMessage> messages(kMemTempAlloc);
    ring.GetMessages(messages);
    std::vector<std::string> texts;
    for (const CrashLogMessage& message : messages)
        texts.emplace_back(message.message.c_str());
    return texts;
}

void AddNumbered(CrashLogBuffer& ring, int first, int last)
{
    for (int i = first; i <= last; ++i)
        ring.Add(NumberedMessage(i));
}
} // namespace

TEST(CrashLogBufferTest, StartsWithTenSlotsAndOverwritesTheOldestOnceFull)
{
    CrashLogBuffer ring;
    EXPECT_EQ(ring.Capacity(), 10u);
    AddNumbered(ring, 1, 12);
    EXPECT_TRUE(ring.IsWrapped());
    EXPECT_EQ(ring.GetWritePosition(), 2);
    EXPECT_EQ(Texts(ring), (std::vector<std::string>{"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
}

TEST(CrashLogBufferTest, ResizeKeepsTheNewestMessagesThatFitAndWritingContinuesAfterThem)
{
    struct Case
    {
        uint32_t capacity;
        int added;
        uint32_t resizedTo;
        std::vector<std::string> kept;
        bool wrapped;
        int writePosition;
    };
    const Case cases[] = {
        // A ring of 10 holding 3, grown: the 3 stay and the next message follows them.
        {10, 3, 30, {"1", "2", "3"}, false, 3},
        // A full ring of 30 that wrapped, shrunk to 10: its newest 10, wrapped at slot 0.
        {30, 35, 10, {"26", "27", "28", "29", "30", "31", "32", "33", "34", "35"}, true, 0},
        // Exactly filled by what is kept.
        {10, 4, 4, {"1", "2", "3", "4"}, true, 0},
        // Nothing kept at 0.
        {10, 5, 0, {}, true, 0},
        // Larger requests stop at 50.
        {10, 3, 80, {"1", "2", "3"}, false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.capacity << " holding " << c.added << " resized to " << c.resizedTo);
        CrashLogBuffer ring;
        ring.Resize(c.capacity);
        AddNumbered(ring, 1, c.added);
        ring.Resize(c.resizedTo);
        EXPECT_EQ(ring.Capacity(), std::min(c.resizedTo, 50u));
        EXPECT_EQ(Texts(ring), c.kept);
        EXPECT_EQ(ring.IsWrapped(), c.wrapped);
        EXPECT_EQ(ring.GetWritePosition(), c.writePosition);

        // The next message goes after the kept ones, or over the oldest of them once full; none at 0.
        std::vector<std::string> next = c.kept;
        if (ring.Capacity() > 0)
        {
            if (next.size() == ring.Capacity())
                next.erase(next.begin());
            next.push_back("99");
        }
        ring.Add(NumberedMessage(99));
        EXPECT_EQ(Texts(ring), next);
    }
}

TEST(CrashLogBufferTest, LongTextsKeepTheirFirst1024Characters)
{
    CrashLogBuffer ring;
    CrashLogMessage message;
    message.message = core::string(std::string(2000, 'x').c_str());
    ring.Add(message);
    EXPECT_EQ(ring.GetSlot(0).message.size(), 1024u);
}

TEST(CrashReporterTest, SizesAbove50LeaveTheRingAloneAndTheReporterLivesFromCreateToDestroy)
{
    ASSERT_EQ(CrashReporter::Get(), nullptr);
    CrashReporter::Create();
    CrashReporter* reporter = CrashReporter::Get();
    ASSERT_NE(reporter, nullptr);
    reporter->SetLogBufferSize(50, nullptr);
    EXPECT_EQ(reporter->GetLogBuffer().Capacity(), 50u);
    // The configuration path drops the exception: no slot, and nothing changes.
    reporter->SetLogBufferSize(51, nullptr);
    EXPECT_EQ(reporter->GetLogBuffer().Capacity(), 50u);
    reporter->SetLogBufferSize(0, nullptr);
    EXPECT_EQ(reporter->GetLogBuffer().Capacity(), 0u);
    CrashReporter::Destroy();
    EXPECT_EQ(CrashReporter::Get(), nullptr);
}

// The build records the revision it was made from (in a checkout, the commit's short name; nothing where it
// cannot tell), which the report's full version carries after the release version.
TEST(CrashReporterTest, TheFullVersionIsTheReleaseVersionFollowedByTheBuildsRevision)
{
    const std::string revision = BuildRevision();
    EXPECT_EQ(std::string::npos,
              revision.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._-"))
        << revision;
    CrashReporter::Create();
    CrashReportJson report;
    CrashReporter::Get()->PopulateReport(report, false);
    CrashReporter::Destroy();
    const std::string version = AnalyticsEngineVersion();
    EXPECT_EQ(version, std::string(report.facts.sdkVersion.c_str()));
    EXPECT_EQ(revision.empty() ? version : version + " " + revision, std::string(report.facts.sdkVersionFull.c_str()));
}
