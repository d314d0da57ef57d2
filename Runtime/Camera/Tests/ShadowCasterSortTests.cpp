#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/ShadowMapJobHeader.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
RenderNode MakeCasterNode(float z, uint32_t castingMode, bool mirrored)
{
    RenderNode node;
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    node.transformInfo.worldAABB = AABB(Vector3f(0, 0, z), Vector3f(0.5f, 0.5f, 0.5f));
    node.transformInfo.transformType = mirrored ? 4u : 1u;
    node.rendererData.flags = kRendererMesh | (castingMode << kRendererShadowCastingShift);
    return node;
}
} // namespace

// Casters of two materials, one-sided and two-sided, mirrored or not, near and far from the camera (whose
// clip depth here is z / 10): two-sided ones sort after every one-sided one, whatever their material; within
// that, material, then winding, then nearer first.
TEST(ShadowCasterSort, TwoSidedCastersLastThenMaterialWindingAndDepth)
{
    SharedMaterialData first(kMemTempAlloc), second(kMemTempAlloc);
    first.m_ShadowCasterHash = 1;
    second.m_ShadowCasterHash = 2;
    Matrix4x4f culling;
    culling.SetScale(Vector3f(1, 1, 0.1f));

    struct Case
    {
        const char* name;
        float z;
        uint32_t castingMode;
        bool mirrored;
        const SharedMaterialData* material;
    };
    const Case cases[] = {
        {"two-sided, first material", 2, 2, false, &first},   {"far, second material", 9, 1, false, &second},
        {"mirrored, first material", 1, 1, true, &first},     {"far, first material", 8, 1, false, &first},
        {"near, first material", 3, 1, false, &first},        {"behind the camera, second", -4, 1, false, &second},
        {"two-sided, second material", 1, 2, false, &second},
    };
    const char* expected[] = {"near, first material",      "far, first material",  "mirrored, first material",
                              "behind the camera, second", "far, second material", "two-sided, first material",
                              "two-sided, second material"};
    std::vector<std::pair<uint64_t, const char*>> keys;
    for (const Case& c : cases)
    {
        const RenderNode node = MakeCasterNode(c.z, c.castingMode, c.mirrored);
        const ShadowCasterPass pass{0, 0, nullptr, c.material};
        keys.push_back({MakeShadowCasterSortKey(node, pass, culling), c.name});
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_STREQ(expected[i], keys[i].second) << i;

    // Depth is clamped to the map's range: behind the camera counts as 0, beyond the far plane as 1.
    const ShadowCasterPass pass{3, 0, nullptr, &first};
    EXPECT_EQ(0u, MakeShadowCasterSortKey(MakeCasterNode(-5, 1, false), pass, culling) & 0x3FFFu);
    EXPECT_EQ(16383u, MakeShadowCasterSortKey(MakeCasterNode(50, 1, false), pass, culling) & 0x3FFFu);
    // A node without a sub-mesh range keys its pass's sub-mesh; a statically batched one its first sub-mesh.
    EXPECT_EQ(3u, (MakeShadowCasterSortKey(MakeCasterNode(5, 1, false), pass, culling) >> 16) & 0xFFu);
    RenderNode batched = MakeCasterNode(5, 1, false);
    batched.rendererData.staticBatchInfo = StaticBatchInfo{7, 2};
    EXPECT_EQ(7u, MakeShadowCasterSortKey(batched, pass, culling) & 0xFFFFFFu);
}
