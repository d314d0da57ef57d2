/*
 * Checks marker registration, callback replay, per-frame timing and the block array. The manager
 * tests use the engine's live manager, so the markers they declare stay registered after a test.
 * Timing is checked against tick readings taken around each event, because the exact tick that the
 * record saw is unknown.
 */
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/dynamic_block_array.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
ProfilerMarker s_FirstTwin(kProfilerCategoryRender, "Test.Twin");
// The manager's constructor walks the declared list newest first, so this one gets the entry and
// s_FirstTwin copies its identifier.
ProfilerMarker s_SecondTwin(kProfilerCategoryRender, "Test.Twin");

int CountMarkersNamed(ProfilerManager& manager, const char* name)
{
    int count = 0;
    // Counts registry entries rather than declared markers, so twins that share an identifier
    // count once.
    for (size_t i = 0; i < manager.GetMarkerCount(); ++i)
        count += std::string(manager.GetMarker(i)->name) == name;
    return count;
}

TEST(ProfilerManager, StaticMarkersOfOneNameShareTheirIdentifier)
{
    ProfilerManager* manager = GetProfilerManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_NE(-1, s_FirstTwin.identifier);
    EXPECT_EQ(s_FirstTwin.identifier, s_SecondTwin.identifier);
    EXPECT_EQ(1, CountMarkersNamed(*manager, "Test.Twin"));
    EXPECT_NE(nullptr, manager->FindMarker("Test.Twin"));
    EXPECT_EQ(nullptr, manager->FindMarker("Test.Nobody"));
    EXPECT_EQ(1, CountMarkersNamed(*manager, "CombineJobResults"));
}

struct Calls
{
    std::vector<int> categories;
    std::vector<std::string> markers;
};
void OnCategory(uint16_t category, void* userData)
{
    static_cast<Calls*>(userData)->categories.push_back(category);
}
void OnMarker(const ProfilerMarker* marker, void* userData)
{
    static_cast<Calls*>(userData)->markers.push_back(marker->name);
}

TEST(ProfilerManager, CallbacksHearCategoriesAndMarkersAsTheyCome)
{
    ProfilerManager* manager = GetProfilerManager();
    // Both live on this stack frame, so their callbacks have to be unregistered before the test
    // ends.
    Calls first, second;
    manager->RegisterCreateCategoryCallback(OnCategory, &first);
    EXPECT_EQ(31u, first.categories.size());
    manager->RegisterCreateCategoryCallback(OnCategory, &second);
    EXPECT_EQ(62u, first.categories.size()); // every callback hears all categories again
    EXPECT_EQ(31u, second.categories.size());

    manager->RegisterCreateMarkerCallback(OnMarker, &first);
    EXPECT_EQ(manager->GetMarkerCount(), first.markers.size());
    // Drops the replay of existing markers, leaving only what arrives later.
    first.markers.clear();
    // Static because the registry and the declared list keep its address.
    static ProfilerMarker late(kProfilerCategoryScripts, "Test.Late");
    EXPECT_EQ(std::vector<std::string>{"Test.Late"}, first.markers);
    EXPECT_EQ(62u, first.categories.size()); // a new marker is no new category

    // Same name, other category: a marker of its own.
    static ProfilerMarker other(kProfilerCategoryRender, "Test.Late");
    EXPECT_NE(late.identifier, other.identifier);

    manager->UnregisterCreateMarkerCallback(OnMarker, &first);
    manager->UnregisterCreateCategoryCallback(OnCategory, &first);
    manager->UnregisterCreateCategoryCallback(OnCategory, &second);
    static ProfilerMarker unheard(kProfilerCategoryScripts, "Test.Unheard");
    // late and other were heard, both as Test.Late; unheard came after the callback was removed.
    EXPECT_EQ(2u, first.markers.size());

    EXPECT_STREQ("Internal", GetProfilerCategoryName(kProfilerCategoryInternal));
    EXPECT_EQ(0x646464BFu, GetProfilerCategoryColor(kProfilerCategoryInternal));
    EXPECT_EQ(0x7B9E05FFu, GetProfilerCategoryColor(kProfilerCategoryRender));
    EXPECT_STREQ("Input", GetProfilerCategoryName(30));
}

ProfilerMarker s_Timed(kProfilerCategoryOther, "Test.Timed");

TEST(MarkerTimingRecord, OpenSampleCountsUpToTheFlushAndAgainAfterIt)
{
    ProfilerManager* manager = GetProfilerManager();
    MarkerTimingRecord* record = manager->CreateTimingRecord(s_Timed.callbacks);
    record->SetEnabled(true);

    s_Timed.End(); // no open sample: ignored
    record->Flush(ReadTimerTicks());
    EXPECT_EQ(0, record->GetLastFrameTotal());
    EXPECT_EQ(0u, record->GetLastFrameCount());

    uint64_t before = ReadTimerTicks();
    s_Timed.Begin();
    uint64_t after = ReadTimerTicks();
    // The begin tick lies between before and after, so a flush at a chosen later time must give a
    // total between flushAt - after and flushAt - before.
    uint64_t flushAt = after + 1000;
    record->Flush(flushAt);
    EXPECT_EQ(1u, record->GetLastFrameCount());
    EXPECT_GE(record->GetLastFrameTotal(), (int64_t)(flushAt - after));
    EXPECT_LE(record->GetLastFrameTotal(), (int64_t)(flushAt - before));

    s_Timed.End();
    uint64_t ended = ReadTimerTicks();
    // The sample carried over still counts as one. flushAt lay 1000 ticks ahead, so the rest can
    // be negative: an end 40 ticks past after gives 40 - 1000 = -960.
    record->Flush(ended + 5);
    EXPECT_EQ(1u, record->GetLastFrameCount());
    EXPECT_LE(record->GetLastFrameTotal(), (int64_t)(ended - flushAt));

    record->SetEnabled(false);
    s_Timed.Begin();
    s_Timed.End();
    manager->ReleaseTimingRecord(record);
    // The record's node was the only one in this chain, so unlinking it leaves the head null.
    EXPECT_EQ(nullptr, s_Timed.callbacks.load());
    manager->SwitchReleasedRecords();
    manager->SwitchReleasedRecords(); // freed here
}

TEST(DynamicBlockArray, ElementsStayInPlaceAcrossBlocks)
{
    dynamic_block_array<int> array(kMemProfiler);
    int* first = array.push_back(0);
    // With element 0 this makes 1025 values, enough to need a second block, while the first
    // element must keep its address.
    for (int i = 1; i <= 1024; ++i)
        array.push_back(i);
    EXPECT_EQ(2u, array.block_count());
    EXPECT_EQ(first, &array[0]);
    EXPECT_EQ(1024, array[1024]);
    EXPECT_EQ(1025u, array.size());
    array.clear();
    EXPECT_EQ(0u, array.size());
}
} // namespace
