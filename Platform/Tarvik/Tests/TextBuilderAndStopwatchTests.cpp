// The growable text builder and the stopwatch on an injected clock.

#include "Tarvik/Exception.h"
#include "Tarvik/Stopwatch.h"
#include "Tarvik/String.h"
#include "Tarvik/StringBuilder.h"

#include <gtest/gtest.h>

using namespace Tarvik;

namespace
{
TEST(StringBuilderText, AppendsCutsPadsAndRemoves)
{
    auto* builder = New<StringBuilder>();
    // Appending null adds nothing and still returns the builder. The two UTF-8 bytes of the last
    // letter become one unit, so the text is five units long.
    builder->Append(String::New("ab"))->Append(u'c')->AppendUtf8("d\xC3\xA9")->Append(nullptr);
    EXPECT_EQ(u"abcd\u00E9", builder->View());
    // Growth keeps the text: far past the first block.
    for (int i = 0; i < 1000; ++i)
        builder->Append(u'x');
    // The 5 units from before and the 1000 added.
    EXPECT_EQ(1005, builder->get_Length());
    builder->set_Length(3);
    EXPECT_EQ("abc", builder->ToString()->ToUtf8());
    builder->set_Length(5);
    EXPECT_EQ(std::u16string_view(u"abc\0\0", 5), builder->View()) << "a longer length pads with NUL units";
    // Takes out b, c and the first padding NUL, which leaves a and the second NUL.
    builder->Remove(1, 3);
    EXPECT_EQ(std::u16string_view(u"a\0", 2), builder->View());
    // Start 1 and count 2 reach to 3, past the length of 2.
    EXPECT_THROW(builder->Remove(1, 2), ThrownException);
    EXPECT_THROW(builder->Remove(-1, 0), ThrownException);
    EXPECT_THROW(builder->set_Length(-1), ThrownException);
    EXPECT_EQ(2, builder->get_Length()) << "failed calls change nothing";
}

// The injected time in nanoseconds: a step of 5000000 reads as 5 ms.
int64_t g_now = 0;
int64_t FakeNow()
{
    return g_now;
}

TEST(StopwatchTime, CountsOnlyWhileRunning)
{
    g_now = 1000;
    // The source is static and serves all stopwatches, so the test puts the real clock back at the
    // end.
    Stopwatch::SetTimestampSource(&FakeNow);
    auto* watch = New<Stopwatch>();
    EXPECT_EQ(0, watch->get_ElapsedTicks());
    watch->Start();
    g_now += 5000000; // 5 ms
    EXPECT_EQ(5, watch->get_ElapsedMilliseconds());
    EXPECT_DOUBLE_EQ(0.005, watch->get_Elapsed().TotalSeconds());
    watch->Stop();
    g_now += 7000000;
    EXPECT_EQ(5000000, watch->get_ElapsedTicks()) << "a stopped watch stands";
    watch->Start();
    g_now += 1000000;
    // 5000000 from the first run and 1000000 from the second; the 7000000 that passed while it
    // stood do not count.
    EXPECT_EQ(6000000, watch->get_ElapsedTicks()) << "Start goes on from the time measured";
    watch->Restart();
    g_now += 2;
    EXPECT_EQ(2, watch->get_ElapsedTicks());
    // Unlike Restart, Reset also stops the watch, so the next 10 are not measured.
    watch->Reset();
    g_now += 10;
    EXPECT_FALSE(watch->get_IsRunning());
    EXPECT_EQ(0, watch->get_ElapsedTicks());
    Stopwatch::SetTimestampSource(nullptr);
    EXPECT_GT(Stopwatch::GetTimestamp(), 0) << "the monotonic clock again";
}
} // namespace
