// The plug-in interface registry, the graphics interface over the device events, the profiler-callbacks
// interfaces over the profiler manager, and the extension configure object and dispatchers.

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/PluginInterface/PluginInterfaceExtensions.h"
#include "Runtime/PluginInterface/PluginInterfaceProfilerCallbacks.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace plugintest
{
class PluginInterfaceTest : public EngineTest
{
protected:
    const PluginInterfaceTable& Table()
    {
        const PluginInterfaceTable* table = GetPluginInterfaceTable();
        EXPECT_NE(nullptr, table);
        return *table;
    }
    PluginGraphicsInterface& Graphics()
    {
        return *static_cast<PluginGraphicsInterface*>(Table().FindInterface(kPluginGraphicsInterfaceID));
    }
    // Looks the table up by the two halves of its identifier, so the profiler tests use that form
    // of the lookup as well.
    PluginProfilerCallbacksV2& Profiler()
    {
        return *static_cast<PluginProfilerCallbacksV2*>(
            Table().FindInterfaceByWords(kPluginProfilerCallbacksV2ID.high, kPluginProfilerCallbacksV2ID.low));
    }
};

// Only the two addresses matter, as distinct table pointers to register and compare.
int s_Tables[2];

TEST_F(PluginInterfaceTest, AnIdentifierKeepsItsFirstTableInBothForms)
{
    const PluginInterfaceTable& table = Table();
    // Has to be an identifier nothing else registers, since the first lookup expects null.
    const PluginInterfaceID id = {0x1234, 0x5678};
    EXPECT_EQ(nullptr, table.FindInterface(id));
    table.AddInterface(id, &s_Tables[0]);
    // Same identifier, given as words, with another table: it must be ignored, so both lookups
    // below still find s_Tables[0].
    table.AddInterfaceByWords(0x1234, 0x5678, &s_Tables[1]);
    EXPECT_EQ(&s_Tables[0], table.FindInterfaceByWords(0x1234, 0x5678));
    EXPECT_EQ(&s_Tables[0], table.FindInterface(id));
    // Differs from the registered identifier by one in the low word, so a match on the high word
    // alone would show up here.
    EXPECT_EQ(nullptr, table.FindInterfaceByWords(0x1234, 0x5679));
    EXPECT_NE(nullptr, table.FindInterface(kPluginGraphicsInterfaceID));
    EXPECT_NE(nullptr, table.FindInterface(kPluginProfilerCallbacksID));
    // The two versions differ in size, so each identifier must lead to its own table.
    EXPECT_NE(table.FindInterface(kPluginProfilerCallbacksID), table.FindInterface(kPluginProfilerCallbacksV2ID));
}

int s_DeviceEvents = 0;
void OnDeviceEvent(int32_t)
{
    ++s_DeviceEvents;
}

int32_t SelectES3()
{
    return 3;
}

TEST_F(PluginInterfaceTest, TheGraphicsInterfaceFollowsTheDeviceEvents)
{
    PluginGraphicsInterface& graphics = Graphics();
    EXPECT_EQ(4, graphics.GetRendererId()) << "no device yet";
    EXPECT_EQ(21, graphics.ReserveEventIds(10));
    // The second answer exceeds the first by its own count, 21 + 5 = 26, not by the ten asked for
    // before. Both numbers count on no earlier reservation in the process.
    EXPECT_EQ(26, graphics.ReserveEventIds(5));

    s_DeviceEvents = 0;
    graphics.AddDeviceEventCallback(&OnDeviceEvent);
    {
        // The inner scope bounds the device's life: creating it sends the first event, and its
        // destruction at the closing brace sends the second.
        GLESTestDevice gles(4, 4, &SelectES3);
        ASSERT_TRUE(gles.IsValid());
        EXPECT_EQ(11, graphics.GetRendererId());
        EXPECT_EQ(1, s_DeviceEvents);
    }
    EXPECT_EQ(2, s_DeviceEvents) << "the shutdown event";
    EXPECT_EQ(11, graphics.GetRendererId()) << "still the last device's";
    graphics.RemoveDeviceEventCallback(&OnDeviceEvent);

    // The record holds 128 device-event callbacks.
    CallbackArray<int>& events = GetModuleCallbackRecord().gfxDeviceEvent;
    // Other code may hold entries already, so the loop adds only what is missing: with 3
    // registered, 125 more fill the record. The same function is added each time, so this also
    // relies on duplicates taking separate entries.
    const uint32_t already = events.GetNumRegistered();
    for (uint32_t i = already; i < 128; ++i)
        graphics.AddDeviceEventCallback(&OnDeviceEvent);
    // Created after the record is full, so that it sees only the message of the one registration
    // that goes too far.
    LogCapture log;
    graphics.AddDeviceEventCallback(&OnDeviceEvent);
    EXPECT_EQ(1, log.Count("Callback registration failed. Increase kMaxCallback."));
    // Runs as often as the filling loop, not once more, because the refused registration left
    // nothing to remove. Each removal has to take away just one of the duplicates for the count to
    // return to where it began.
    for (uint32_t i = already; i < 128; ++i)
        graphics.RemoveDeviceEventCallback(&OnDeviceEvent);
    EXPECT_EQ(already, events.GetNumRegistered());
}

// What one registration heard. A separate object per registration, passed as user data, tells
// callbacks apart that share one function.
struct CategoryCount
{
    int calls = 0;
    uint16_t last = 0;
    // Turns false at the first category with a null or empty name and stays false. It is also true
    // when nothing was heard, so it means something only together with calls.
    bool named = true;
};
void OnCategory(const PluginProfilerCategoryDesc* category, void* userData)
{
    CategoryCount& count = *static_cast<CategoryCount*>(userData);
    ++count.calls;
    count.last = category->id;
    count.named = count.named && category->name != nullptr && category->name[0] != '\0';
}

TEST_F(PluginInterfaceTest, FourCategoryCallbacksAtOnceEachHearingTheBuiltInCategories)
{
    ASSERT_NE(nullptr, GetProfilerManager());
    PluginProfilerCallbacks& profiler = Profiler().first;
    // One more than the four slots, so the last one can be refused first and take a freed slot
    // later.
    CategoryCount counts[5];
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(0, profiler.AddCategoryCallback(&OnCategory, &counts[i]));
    EXPECT_EQ(-1, profiler.AddCategoryCallback(&OnCategory, &counts[4]));
    // A refused callback must not have been registered on the way, or it would have heard the
    // existing categories.
    EXPECT_EQ(0, counts[4].calls);
    EXPECT_EQ(0, profiler.RemoveCategoryCallback(&OnCategory, &counts[1]));
    // The first removal emptied the slot, so the same pair is no longer found.
    EXPECT_EQ(-1, profiler.RemoveCategoryCallback(&OnCategory, &counts[1]));
    ASSERT_EQ(0, profiler.AddCategoryCallback(&OnCategory, &counts[4]));
    // Registering alone delivers the existing categories, with no new one created in between: 31
    // calls ending at id 30, which fits ids 0 to 30 in order.
    EXPECT_EQ(31, counts[4].calls);
    EXPECT_EQ(30, counts[4].last);
    EXPECT_TRUE(counts[4].named);
    // Index 1 was removed above. The others have to go before the test returns, because counts
    // lives on its stack.
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(0, profiler.RemoveCategoryCallback(&OnCategory, &counts[i]));

    EXPECT_EQ(-1, profiler.AddThreadCallback(nullptr, nullptr)) << "no thread registry here";
    EXPECT_EQ(0, Profiler().Reserved11());
    EXPECT_EQ(0, Profiler().Reserved12());
}

int s_Samples = 0;
void OnSample(const ProfilerMarker*, int, const void*, int, void*)
{
    ++s_Samples;
}

// Counts samples to see which markers still carry the callback after a removal for all markers and
// after one for a single marker.
TEST_F(PluginInterfaceTest, AMarkerEventCallbackLeavesEveryMarkerAtOnceOrOneMarkerAtATime)
{
    // Static, so the markers outlive the test body.
    static ProfilerMarker first(kProfilerCategoryRender, "PluginTest.First");
    static ProfilerMarker second(kProfilerCategoryRender, "PluginTest.Second");
    PluginProfilerCallbacks& profiler = Profiler().first;
    // Its value is never used; the address is the user data that removals can match.
    int data = 0;
    s_Samples = 0;
    ASSERT_EQ(0, profiler.AddMarkerEventCallback(&first, &OnSample, &data));
    ASSERT_EQ(0, profiler.AddMarkerEventCallback(&second, &OnSample, &data));
    first.Begin();
    second.Begin();
    EXPECT_EQ(2, s_Samples);
    // Null marker and null user data: both records match, although they were added with the
    // address of data.
    EXPECT_EQ(0, profiler.RemoveMarkerEventCallback(nullptr, &OnSample, nullptr));
    first.Begin();
    second.End();
    EXPECT_EQ(2, s_Samples) << "removed from both";
    // Both records are off the list by now, so there is nothing to collect and the removal fails.
    EXPECT_EQ(-1, profiler.RemoveMarkerEventCallback(nullptr, &OnSample, nullptr));

    ASSERT_EQ(0, profiler.AddMarkerEventCallback(&first, &OnSample, &data));
    ASSERT_EQ(0, profiler.AddMarkerEventCallback(&second, &OnSample, &data));
    // Names the marker, so the record of the second marker stays.
    EXPECT_EQ(0, profiler.RemoveMarkerEventCallback(&first, &OnSample, &data));
    first.Begin();
    second.Begin();
    // The count stood at 2; the first marker is silent again and the second adds one.
    EXPECT_EQ(3, s_Samples) << "only the first marker's pair went";
    EXPECT_EQ(0, profiler.RemoveMarkerEventCallback(&second, &OnSample, &data));
    // The retired records go after two frames.
    GetProfilerManager()->InvokeFrameCallbacks();
    // The four records of this test were all retired onto the same list. The first call only makes
    // the other list current, and this one frees them.
    GetProfilerManager()->InvokeFrameCallbacks();
}

TEST_F(PluginInterfaceTest, ReservedKeywordsAndEmptyExtensionLists)
{
    ZorvaShaderCompilerExtPluginConfigure& configure = GetShaderCompilerExtPluginConfigure();
    // A null name has to be accepted without disturbing the keyword reserved next.
    configure.AddReservedKeyword(nullptr);
    configure.AddReservedKeyword("PLUGIN_TEST_KEYWORD");
    // The keyword was reserved by name before this call, and the index returned here must be the
    // one the reservation marked.
    const int index = GetShaderGlobalKeywordMap()->Create("PLUGIN_TEST_KEYWORD");
    ASSERT_GE(index, 0);
    EXPECT_TRUE(configure.GetReservedKeywords().IsEnabled(index));
    ShaderKeywordSet keywords;
    keywords.Enable(index);
    EXPECT_TRUE(TouchesReservedKeywords(keywords));
    configure.AddProgramTypeMask(0x5);
    // Compares only the two bits added, 0x1 and 0x4, since the mask may already hold others.
    EXPECT_EQ(0x5u, configure.GetProgramTypeMask() & 0x5u);

    // With no extension registered, the answer must be no for each mode.
    for (int mode : {0, 1, 2})
        EXPECT_FALSE(QueryRenderingExtensions(7, mode)) << mode;
    EXPECT_FALSE(AnyExtensionClaimsProgramType(2));
    EXPECT_FALSE(AnyExtensionClaimsSecondMask(2));
    // Has no result to check; with no extension to receive the event, it only has to return.
    SendRenderingExtensionEvent(1, nullptr);
}
} // namespace plugintest
} // namespace
