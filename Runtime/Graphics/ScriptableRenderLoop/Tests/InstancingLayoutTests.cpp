// The per-draw instancing buffer check of shader loading: only "ZorvaInstancing_PerDraw0" with exactly one
// structure array of the standard matrices at their standard offsets counts as the standard layout.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tests/Support/EngineTestHarness.h"

#include <utility>
#include <vector>

namespace
{
// Needs nothing beyond the engine set-up of EngineTest, since the buffers are built by hand and no
// shader is loaded.
class InstancingLayoutTest : public EngineTest
{
};

// One row: the buffer to build and the flags and stride the check must report for it.
struct LayoutCase
{
    const char* buffer;
    // Number of identical structures put in the buffer; the rows with 0 and 2 expect the
    // non-standard flag and stride 0.
    int structCount;
    // Adds one loose value beside the structure, which alone turns an otherwise standard buffer
    // into a non-standard one with stride 0.
    bool extraValue;
    std::vector<std::pair<const char*, int32_t>> members;
    // A matrix at its offset sets its own flag, and a foreign member adds the non-standard flag to
    // it: the "_Tint" row expects both.
    uint32_t flags;
    int32_t stride;
};

TEST_F(InstancingLayoutTest, OnlyTheStandardMatricesAtTheirOffsetsMakeTheStandardLayout)
{
    const LayoutCase cases[] = {
        {"ZorvaInstancing_PerDraw0", 1, false, {{"zorva_ObjectToWorldArray", 0}}, kInstancingObjectToWorld, 128},
        {"ZorvaInstancing_PerDraw0",
         1,
         false,
         {{"zorva_ObjectToWorldArray", 0},
          {"zorva_WorldToObjectArray", 64},
          {"zorva_PreviousMatrixArray", 128},
          {"zorva_PreviousMatrixIArray", 192}},
         kInstancingObjectToWorld | kInstancingWorldToObject | kInstancingPreviousMatrix |
             kInstancingPreviousMatrixInverse,
         128},
        // The object-to-world array one vector late is not the standard layout.
        {"ZorvaInstancing_PerDraw0", 1, false, {{"zorva_ObjectToWorldArray", 16}}, kInstancingNonStandard, 128},
        {"ZorvaInstancing_PerDraw0",
         1,
         false,
         {{"zorva_ObjectToWorldArray", 0}, {"_Tint", 64}},
         kInstancingObjectToWorld | kInstancingNonStandard,
         128},
        {"ZorvaInstancing_PerDraw0", 2, false, {{"zorva_ObjectToWorldArray", 0}}, kInstancingNonStandard, 0},
        {"ZorvaInstancing_PerDraw0", 0, false, {}, kInstancingNonStandard, 0},
        {"ZorvaInstancing_PerDraw0", 1, true, {{"zorva_ObjectToWorldArray", 0}}, kInstancingNonStandard, 0},
        {"ZorvaInstancing_PerDraw1", 1, false, {{"zorva_ObjectToWorldArray", 0}}, 0, 0},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.buffer << " structs " << c.structCount << " members " << c.members.size());
        ConstantBuffer buffer;
        buffer.name = GetPropertyID(c.buffer);
        for (int s = 0; s < c.structCount; ++s)
        {
            StructParameter structure;
            // The PerDraw1 row uses this structure name too, so only the buffer's name differs
            // there, and the expected flags are 0 instead of the non-standard flag.
            structure.name = GetPropertyID("ZorvaInstancing_PerDraw0Array");
            structure.offset = 0;
            structure.stride = 128;
            structure.elementCount = 2;
            for (const auto& [name, offset] : c.members)
                structure.members.push_back(StructMember{GetPropertyID(name), offset, 0, 4, 4, 0});
            buffer.structs.push_back(structure);
        }
        if (c.extraValue)
            buffer.values.push_back(ValueParameter{});
        // Starts at -1, which no row expects, so a call that leaves the stride unwritten fails
        // even in the rows that expect 0.
        int32_t stride = -1;
        EXPECT_EQ(c.flags, GetInstancingPerDrawLayout(buffer, stride));
        EXPECT_EQ(c.stride, stride);
    }
}
} // namespace
