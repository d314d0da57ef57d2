#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/Camera/SharedLightData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A light record with the given main light and additive lights, laid out as the loop's buffer holds it.
struct RecordBytes
{
    std::vector<uint8_t> bytes;
    RecordBytes(const VisibleLight* main, std::vector<const VisibleLight*> additive)
    {
        bytes.resize(sizeof(ForwardLightRecord) + additive.size() * (sizeof(void*) + sizeof(float)) + 16);
        ForwardLightRecord& record = *reinterpret_cast<ForwardLightRecord*>(bytes.data());
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.mainLight = main;
        record.pixelLightCount = int32_t(additive.size());
        if (!additive.empty())
            std::memcpy(bytes.data() + sizeof(ForwardLightRecord), additive.data(), additive.size() * sizeof(void*));
    }
    const ForwardLightRecord& Get() const { return *reinterpret_cast<const ForwardLightRecord*>(bytes.data()); }
};

struct TestLight
{
    SharedLightData data;
    VisibleLight visible;
    TestLight(int32_t type, const Vector3f& position, float range, int32_t shadows, int32_t slot) : data(kMemCamera)
    {
        data.type = type;
        data.range = data.areaRange = range;
        data.shadows.m_Type = shadows;
        data.localToWorld.SetTranslate(position);
        visible.light = &data;
        visible.lightType = type;
        visible.shadowSlot = slot;
    }
};

MinMaxAABB Box(float x)
{
    return MinMaxAABB(Vector3f(x, 0, 10), Vector3f(x + 1, 1, 11));
}
} // namespace

// A camera at the origin looking along +z (view z = -world z), shadow distance 20. The sun is the main shadow
// light of the objects whose base pass it lights; the additive lights get records of their own when they cast
// shadows, reach into the shadow distance and are not area lights; a second shadowed main light joins the others.
TEST(ForwardShadowReceivers, MainLightOthersAndLightsBeyondTheShadowDistance)
{
    Matrix4x4f worldToCamera;
    worldToCamera.SetScale(Vector3f(1, 1, -1));
    TestLight sun(kLightDirectional, Vector3f(0, 0, 0), 0, 1, 0);
    TestLight moon(kLightDirectional, Vector3f(0, 0, 0), 0, 2, 1);
    TestLight nearPoint(kLightPoint, Vector3f(0, 0, 25), 6, 1, 2);
    TestLight farPoint(kLightPoint, Vector3f(0, 0, 30), 6, 1, 3);
    TestLight farBehind(kLightSpot, Vector3f(0, 0, -40), 50, 1, 4);
    TestLight area(kLightRectangle, Vector3f(0, 0, 5), 6, 1, 5);
    TestLight unshadowed(kLightPoint, Vector3f(0, 0, 5), 6, 0, -1);

    ForwardShadowMaps maps;
    const RecordBytes first(
        &sun.visible, {&nearPoint.visible, &farPoint.visible, &farBehind.visible, &area.visible, &unshadowed.visible});
    AddForwardShadowReceivers(maps, Box(0), first.Get(), true, worldToCamera, 20);
    const RecordBytes second(&sun.visible, {&nearPoint.visible});
    AddForwardShadowReceivers(maps, Box(4), second.Get(), true, worldToCamera, 20);
    // Its additive passes take no shadows: only the main light counts.
    const RecordBytes third(&sun.visible, {&farBehind.visible});
    AddForwardShadowReceivers(maps, Box(-3), third.Get(), false, worldToCamera, 20);
    const RecordBytes fourth(&moon.visible, {});
    AddForwardShadowReceivers(maps, Box(8), fourth.Get(), true, worldToCamera, 20);

    EXPECT_EQ(&sun.visible, maps.mainLight);
    EXPECT_EQ(Vector3f(-3, 0, 10), maps.mainBounds.m_Min);
    EXPECT_EQ(Vector3f(5, 1, 11), maps.mainBounds.m_Max);
    // The near point light reaches 19 < 20; the far one starts at 24; the spot behind reaches 10 in front.
    ASSERT_EQ(3u, maps.others.size());
    EXPECT_EQ(&nearPoint.visible, maps.others[0].light);
    EXPECT_EQ(Vector3f(0, 0, 10), maps.others[0].bounds.m_Min);
    EXPECT_EQ(Vector3f(5, 1, 11), maps.others[0].bounds.m_Max);
    EXPECT_EQ(&farBehind.visible, maps.others[1].light);
    EXPECT_EQ(Vector3f(1, 1, 11), maps.others[1].bounds.m_Max) << "the third object's additive passes took none";
    EXPECT_EQ(&moon.visible, maps.others[2].light);
    EXPECT_EQ(Vector3f(8, 0, 10), maps.others[2].bounds.m_Min);
}
