/*
 * Covers the registered-module getters, the hand-over of analytics events to the module, and the
 * test of four boxes at once against a box list. The registered pointers are shared by the whole
 * process, so each test that sets one puts it back to null before it ends.
 */
#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <string>

#include <gtest/gtest.h>

namespace
{
TEST(ModuleInterfaces, AbsentModulesReadAsNull)
{
    EXPECT_EQ(nullptr, GetIVRDevice());
    EXPECT_EQ(nullptr, GetIPhysics());
    // This test only compares the pointer, so a made-up address does and no device has to be
    // built.
    IVRDevice* device = reinterpret_cast<IVRDevice*>(static_cast<uintptr_t>(0x40));
    SetIVRDevice(device);
    EXPECT_EQ(device, GetIVRDevice());
    SetIVRDevice(nullptr);
    EXPECT_EQ(nullptr, GetIVRDevice());
}

class RecordingAnalytics : public IAnalytics
{
public:
    int SendApiUsage(const core::string&) override { return 0; }
    int SendCustomEventVersioned(const core::string&, JSONWrite&, uint32_t, const char*) override { return 0; }
    int SendCustomEvent(const core::string& eventName, JSONWrite& eventData) override
    {
        // Copied, because the test passes a temporary name that is gone by the time it checks this
        // field.
        lastName = eventName.c_str();
        lastData = &eventData;
        return 1;
    }
    bool RegisterEvent(const core::string&, uint32_t, uint32_t, const core::string&, uint32_t, const char*,
                       const core::string&, bool) override
    {
        return false;
    }
    std::string lastName;
    JSONWrite* lastData = nullptr;
};

TEST(ModuleInterfaces, AnalyticsEventsReachOnlyARegisteredModule)
{
    JSONWrite* data = reinterpret_cast<JSONWrite*>(static_cast<uintptr_t>(0x80));
    SendAnalyticsEvent(core::string("deviceStatus"), *data);

    RecordingAnalytics analytics;
    SetIAnalytics(&analytics);
    SendAnalyticsEvent(core::string("deviceStatus"), *data);
    // Unregistered before the checks, as the module is a local of this test and the global pointer
    // must not outlive it.
    SetIAnalytics(nullptr);
    EXPECT_EQ("deviceStatus", analytics.lastName);
    EXPECT_EQ(data, analytics.lastData);
}

struct OverlapCase
{
    BoxCentreExtent box;
    bool overlaps;
};

class BoxOverlap : public ::testing::TestWithParam<OverlapCase>
{
};

// Four unit boxes (extent 1) centred at x = 0, 10, 20 and 30.
TEST_P(BoxOverlap, AgainstFourBoxes)
{
    // One vector per axis: lane i of all three belongs to box i.
    const Vector4f centres[3] = {Vector4f(0, 10, 20, 30), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    const Vector4f extents[3] = {Vector4f(1, 1, 1, 1), Vector4f(1, 1, 1, 1), Vector4f(1, 1, 1, 1)};
    const OverlapCase& test = GetParam();
    // The first entry is far from all four boxes, so a hit has to come from the second one.
    const BoxCentreExtent list[] = {{Vector3f(100, 100, 100), Vector3f(1, 1, 1)}, test.box};
    EXPECT_EQ(test.overlaps, AnyBoxOverlapsBoxList(centres, extents, list, 2));
    EXPECT_FALSE(AnyBoxOverlapsBoxList(centres, extents, list, 0));
}

// Boxes overlap when, on every axis, the centres are no further apart than the sum of the extents.
// Against the box at x = 30, 32 gives 2 <= 1 + 1, while 32.01 misses. The last case also touches
// exactly on y: 1.5 <= 1 + 0.5.
INSTANTIATE_TEST_SUITE_P(Cases, BoxOverlap,
                         ::testing::Values(OverlapCase{{Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)}, true},
                                           // Touching exactly on x counts as overlapping.
                                           OverlapCase{{Vector3f(32, 0, 0), Vector3f(1, 1, 1)}, true},
                                           OverlapCase{{Vector3f(32.01f, 0, 0), Vector3f(1, 1, 1)}, false},
                                           // Between two boxes.
                                           OverlapCase{{Vector3f(5, 0, 0), Vector3f(1, 1, 1)}, false},
                                           // Overlapping on x and y but not z.
                                           OverlapCase{{Vector3f(10, 1, 3), Vector3f(1, 1, 0.5f)}, false},
                                           OverlapCase{{Vector3f(21, -1.5f, 0.2f), Vector3f(0.1f, 0.5f, 0.1f)}, true}));

} // namespace
