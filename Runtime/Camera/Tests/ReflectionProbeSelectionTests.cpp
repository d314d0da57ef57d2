// Which reflection probes reach a render node: the per-object candidate lists (usage off, anchored probes the
// camera kept or culled, touching boxes) and the per-draw choice of two probes with their blend (order by
// importance, weight and distance; the blend rules of each case; the default reflection where none applies).

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbeCulling.h"
#include "Runtime/Camera/ReflectionProbeCulling.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
RenderNode ProbeNode(uint32_t usage, const AABB& bounds, int16_t anchorIndex = -1, int16_t importance = -1)
{
    RenderNode node{};
    node.rendererData.flags = usage << kRendererReflectionProbeUsageShift;
    node.probeBounds = bounds;
    node.reflectionProbeIndex = anchorIndex;
    node.reflectionProbeImportance = importance;
    return node;
}

CulledReflectionProbe Probe(uint64_t index, const AABB& box, int32_t importance = 1, bool boxProjection = false)
{
    CulledReflectionProbe probe{};
    probe.data.texture = TextureID(100 + index);
    probe.data.importance = importance;
    probe.data.boxProjection = boxProjection;
    probe.box = box;
    probe.index = index;
    probe.visible = true;
    return probe;
}

std::vector<std::vector<int32_t>> Candidates(const std::vector<RenderNode>& nodes,
                                             const std::vector<CulledReflectionProbe>& probes)
{
    PerObjectCullingData data;
    CullPerObjectReflectionProbes(nodes.data(), int32_t(nodes.size()), probes.data(), int32_t(probes.size()), data);
    CompleteFence(data.probeFence);
    std::vector<std::vector<int32_t>> lists;
    for (uint32_t n = 0; n < nodes.size(); ++n)
    {
        int32_t count = 0;
        const int32_t* first = GetNodeReflectionProbes(data, n, count);
        lists.emplace_back(first, first + count);
    }
    return lists;
}

TEST(PerObjectReflectionProbeCulling, CandidatesFollowUsageAnchorsAndBoxes)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const std::vector<CulledReflectionProbe> probes = {
        Probe(4, AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2))),
        // Touches the unit box on its +x face only.
        Probe(7, AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1))),
        Probe(9, AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1))),
    };
    const std::vector<RenderNode> nodes = {
        ProbeNode(0, unit),
        ProbeNode(1, unit),
        // Anchored to manager slot 9, which the camera kept: only it, though its box is far away.
        ProbeNode(1, unit, 9, 1),
        // Anchored to slot 5, which the camera culled: the box test decides.
        ProbeNode(1, unit, 5, 1),
        ProbeNode(2, AABB(Vector3f(0, 10, 0), Vector3f(0.5f, 0.5f, 0.5f))),
    };
    const std::vector<std::vector<int32_t>> expected = {{}, {0, 1}, {2}, {0, 1}, {}};
    EXPECT_EQ(expected, Candidates(nodes, probes));
    // No probe: nothing is listed.
    PerObjectCullingData empty;
    CullPerObjectReflectionProbes(nodes.data(), int32_t(nodes.size()), nullptr, 0, empty);
    EXPECT_TRUE(empty.probeOffsets.empty());
}

TEST(PerObjectReflectionProbeCulling, ManyNodesSplitIntoJobsKeepTheirOrder)
{
    std::vector<RenderNode> nodes;
    for (int32_t i = 0; i < 3000; ++i)
        nodes.push_back(ProbeNode(1, AABB(Vector3f(float(i % 3) * 10.0f, 0, 0), Vector3f(1, 1, 1))));
    const std::vector<CulledReflectionProbe> probes = {Probe(0, AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2))),
                                                       Probe(1, AABB(Vector3f(20, 0, 0), Vector3f(2, 2, 2)))};
    const std::vector<std::vector<int32_t>> lists = Candidates(nodes, probes);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const std::vector<int32_t> expected =
            i % 3 == 0 ? std::vector<int32_t>{0} : (i % 3 == 2 ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        ASSERT_EQ(expected, lists[i]) << i;
    }
}

struct SampleCase
{
    const char* name;
    RenderNode node;
    std::vector<CulledReflectionProbe> probes;
    std::vector<int32_t> candidates;
    // Textures of entries 0 and 1 (1 is the default's second slot) and the blend.
    TextureID first;
    TextureID second;
    float blend;
};

TEST(SamplePerObjectReflectionProbes, ChoosesTwoProbesAndTheirBlend)
{
    DefaultReflectionData defaults[2];
    const float infinity = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 2; ++i)
    {
        defaults[i].box = AABB(Vector3f(0, 0, 0), Vector3f(infinity, infinity, infinity));
        defaults[i].data.texture = TextureID(1 + i);
    }
    const AABB unit(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    // Both hold the whole node; the left centre is nearer.
    const AABB left(Vector3f(-0.8f, 0, 0), Vector3f(1.5f, 1, 1));
    const AABB right(Vector3f(1.0f, 0, 0), Vector3f(1.5f, 1, 1));
    // Covers x from 0 to 0.5 of the unit node: half its volume.
    const AABB half(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    const AABB big(Vector3f(0, 0, 0), Vector3f(5, 5, 5));
    const SampleCase cases[] = {
        {"usage off", ProbeNode(0, unit), {Probe(0, big)}, {0}, 1, 2, 1.0f},
        {"no candidate list", ProbeNode(1, unit), {Probe(0, big)}, {}, 1, 2, 1.0f},
        {"no box meets the node",
         ProbeNode(1, unit),
         {Probe(0, AABB(Vector3f(9, 0, 0), Vector3f(1, 1, 1)))},
         {0},
         1,
         2,
         1.0f},
        // Equal importance and weights: the nearer centre first; neither box in the other: w0 / (w0 + w1).
        {"nearer first", ProbeNode(1, unit), {Probe(0, right), Probe(1, left)}, {0, 1}, 101, 100, 0.5f},
        // Importance wins over weight: w0 / V with the smaller weight first.
        {"importance first", ProbeNode(1, unit), {Probe(0, big), Probe(1, half, 2)}, {0, 1}, 101, 100, 0.5f},
        {"blend with the sky", ProbeNode(2, unit), {Probe(0, half)}, {0}, 100, 2, 0.5f},
        {"one probe without the sky", ProbeNode(1, unit), {Probe(0, half)}, {0}, 100, 2, 1.0f},
        // Probe 1's box inside probe 0's: 1 - w1 / V; the heavier first.
        {"inner box second", ProbeNode(1, unit), {Probe(0, big), Probe(1, half)}, {0, 1}, 100, 101, 0.5f},
        {"anchored", ProbeNode(2, unit, 3, 1), {Probe(3, half)}, {0}, 103, 2, 1.0f},
    };
    for (const SampleCase& c : cases)
    {
        ReflectionProbeBlendData out;
        SamplePerObjectReflectionProbes(c.node, c.probes.data(), c.candidates.empty() ? nullptr : c.candidates.data(),
                                        int32_t(c.candidates.size()), defaults, out);
        EXPECT_EQ(c.first, out.entries[0].texture) << c.name;
        EXPECT_EQ(c.second, out.entries[1].texture) << c.name;
        EXPECT_NEAR(c.blend, out.blend, 1e-5f) << c.name;
    }
}

TEST(SamplePerObjectReflectionProbes, BoxProjectedBoxesGrowOverTheNode)
{
    DefaultReflectionData defaults[2];
    const RenderNode node = ProbeNode(1, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)));
    const std::vector<CulledReflectionProbe> probes = {Probe(0, AABB(Vector3f(0, 0, 0), Vector3f(2, 1, 1)), 1, true)};
    const int32_t candidates[] = {0};
    ReflectionProbeBlendData out;
    SamplePerObjectReflectionProbes(node, probes.data(), candidates, 1, defaults, out);
    EXPECT_EQ(1.0f, out.entries[0].boxProjection);
    // From x -2..2 to -2..3.
    EXPECT_FLOAT_EQ(0.5f, out.entries[0].boxCentre.x);
    EXPECT_FLOAT_EQ(2.5f, out.entries[0].boxExtents.x);
    EXPECT_FLOAT_EQ(1.0f, out.entries[0].boxExtents.y);
}
} // namespace
