// Visual-effect assets: a new asset's defaults and class, the default event attribute buffer that every read
// builds again from the first CPU buffer description, and read assets refused for buffers or a prewarm larger
// than an effect may take.

#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace vfxtest;

// Checks what an asset holds when it is new and what a read builds or refuses. The first tests
// write a source asset, read it into another and look at the default attribute buffer, which the
// read derives from the first CPU buffer description. The size tests run a table of buffer sizes
// and prewarm lengths through the fast and the tolerant reader. Each row either loads whole or
// leaves an asset with nothing but its name and one logged message.
class VisualEffectAssetDefaultsTest : public VisualEffectAssetTest
{
};

TEST_F(VisualEffectAssetDefaultsTest, ANewAssetIsEmptyWithTheSettingsDefaultsUnderTheVFXModule)
{
    VisualEffectAsset& asset = NewAsset();
    // The type ID and the module are written as literals, so a change to either in the class's
    // registration fails here.
    EXPECT_EQ(2058629509, asset.GetType()->persistentTypeID);
    EXPECT_STREQ("VFX", asset.GetType()->module);
    EXPECT_STREQ("VisualEffectAsset", asset.GetClassName());
    const VisualEffectInfo& infos = asset.GetInfos();
    EXPECT_EQ(3, infos.m_CullingFlags);
    EXPECT_EQ(0, infos.m_UpdateMode);
    EXPECT_FLOAT_EQ(0.05f, infos.m_PreWarmDeltaTime);
    EXPECT_EQ(0u, infos.m_PreWarmStepCount);
    EXPECT_TRUE(asset.GetSystemDescs().empty());
    EXPECT_EQ(0u, asset.GetDefaultAttributeBuffer().GetStride());
    EXPECT_TRUE(asset.GetDefaultAttributeBuffer().GetLayout().empty());
    EXPECT_EQ(Name("OnPlay"), GetVFXOnPlayEventName().index);
    EXPECT_TRUE(GetVFXEmptyCPUBufferDesc().layout.empty());
    // Compares addresses, not contents: an asset without CPU buffers hands out the one shared
    // empty description.
    EXPECT_EQ(&GetVFXEmptyCPUBufferDesc(), &asset.GetEventAttributeDesc());
}

TEST_F(VisualEffectAssetDefaultsTest, WithoutCPUBuffersTheDefaultAttributeBufferIsEmpty)
{
    VisualEffectAsset& source = NewAsset();
    // A GPU buffer description is present but no CPU one, which shows that the default attribute
    // buffer takes nothing from the GPU list.
    source.GetInfos().m_Buffers.emplace_back();
    VisualEffectAsset& asset = NewAsset();
    ASSERT_TRUE(ReadObject(asset, WriteObject(source)));
    const VFXAttributeBuffer& buffer = asset.GetDefaultAttributeBuffer();
    EXPECT_EQ(0u, buffer.GetStride());
    EXPECT_EQ(0u, buffer.GetCapacity());
    EXPECT_TRUE(buffer.GetData().empty());
    EXPECT_TRUE(buffer.GetLayout().empty());
}

TEST_F(VisualEffectAssetDefaultsTest, TheFirstDescriptionGivesItsInitialWordsOrZerosAndAReadReplacesIt)
{
    VisualEffectAsset& withData = NewAsset();
    // Two elements of three words need six initial words. In an element, "spawnCount" takes word 0
    // and "color", a float2, takes words 1 and 2.
    withData.GetInfos().m_CPUBuffers.push_back(CPUDesc(
        2, 3, {Element("spawnCount", kVFXValueFloat, 0), Element("color", kVFXValueFloat2, 1)}, {1, 2, 3, 4, 5, 6}));
    withData.GetInfos().m_CPUBuffers.push_back(CPUDesc(1, 1, {Element("other", kVFXValueFloat, 0)}, {9}));
    VisualEffectAsset& withoutData = NewAsset();
    // Three elements of one word and no initial words: the buffer must still get its full 3 * 1
    // words, filled with zeros.
    withoutData.GetInfos().m_CPUBuffers.push_back(CPUDesc(3, 1, {Element("lifetime", kVFXValueFloat, 0)}));

    VisualEffectAsset& asset = NewAsset();
    ASSERT_TRUE(ReadObject(asset, WriteObject(withData)));
    const VFXAttributeBuffer& buffer = asset.GetDefaultAttributeBuffer();
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 6}), Words(buffer));
    EXPECT_EQ(3u, buffer.GetStride());
    EXPECT_EQ(2u, buffer.GetCapacity());
    int32_t type;
    uint32_t offset;
    ASSERT_TRUE(buffer.FindAttribute(Name("color"), type, offset));
    EXPECT_EQ(kVFXValueFloat2, type);
    EXPECT_EQ(1u, offset);
    EXPECT_FALSE(buffer.FindAttribute(Name("other"), type, offset)) << "only the first description counts";

    // Reads into the asset that already has a buffer. "color" must be gone and "lifetime" found,
    // so both the layout and the words are replaced and not merged with the old ones.
    ASSERT_TRUE(ReadObject(asset, WriteObject(withoutData)));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0}), Words(asset.GetDefaultAttributeBuffer()));
    EXPECT_EQ(1u, asset.GetDefaultAttributeBuffer().GetLayout().size());
    EXPECT_FALSE(asset.GetDefaultAttributeBuffer().FindAttribute(Name("color"), type, offset));
    EXPECT_TRUE(asset.GetDefaultAttributeBuffer().FindAttribute(Name("lifetime"), type, offset));
}

// One read asset's sizes: its CPU buffers (capacity, stride), GPU buffers (size, stride) and prewarm steps, and
// the buffer or setting its refusal names; empty when it plays.
struct SizeCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts in a name.
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> cpu;
    std::vector<std::pair<uint32_t, uint32_t>> gpu;
    uint32_t preWarmSteps;
    // Searched for as part of the logged message, so a row may give just its beginning where the
    // rest depends on a limit's value.
    const char* refusal;
};

constexpr uint32_t kCPUWords = uint32_t(VisualEffectAsset::kMaxCPUBufferWords);
constexpr uint32_t kGPUBytes = uint32_t(VisualEffectAsset::kMaxGPUBufferBytes);
constexpr uint32_t kPreWarmSteps = VisualEffectAsset::kMaxPreWarmStepCount;

// Rows come in pairs around a limit. CPU words add up over the buffers: 1 + (kCPUWords - 1) just
// fits, and 2 + (kCPUWords - 1) is one too many. GPU bytes do the same: two buffers of kGPUBytes /
// 8 * 4 fill the limit, and one more byte passes it. The message names the buffer at which the
// running sum goes over, hence buffer 1 in those rows. 0x80000000 * 2 is 2^32, which a 32-bit
// product would turn into 0 and let through.
const SizeCase kSizeCases[] = {
    // The sample's spawn-count buffer, 1 by 1, changed to 0x3FFFFFFF elements of 4 words: 16 GiB of zeros.
    {"DamagedSpawnCountBuffer",
     {{0x3FFFFFFF, 4}, {1, 1}},
     {{1024, 4}},
     0,
     "CPU buffer 0 of 1073741823 elements of 4 words"},
    {"CPUBuffersFillTheirWords", {{1, 1}, {1, kCPUWords - 1}}, {}, 0, ""},
    {"CPUBuffersPassTheirWordsTogether", {{1, 2}, {1, kCPUWords - 1}}, {}, 0, "CPU buffer 1 of 1 elements of"},
    // 2^32 + 1 words: a 32-bit product would wrap to one word.
    {"CPUWordsPast32Bits", {{0x10001, 0x10001}}, {}, 0, "CPU buffer 0 of 65537 elements of 65537 words"},
    {"GPUBuffersFillTheirBytes", {{1, 1}}, {{kGPUBytes / 8, 4}, {kGPUBytes / 8, 4}}, 0, ""},
    {"GPUBuffersPassTheirBytesTogether", {}, {{kGPUBytes / 4, 4}, {1, 1}}, 0, "GPU buffer 1 of 1 elements of 1 bytes"},
    {"GPUBytesPast32Bits", {}, {{0x80000000u, 2}}, 0, "GPU buffer 0 of 2147483648 elements of 2 bytes"},
    {"LongestPrewarm", {{1, 1}}, {}, kPreWarmSteps, ""},
    {"PrewarmTooLong", {{1, 1}}, {}, kPreWarmSteps + 1, "prewarm of 1025 steps"},
};

class VisualEffectAssetSizeTest : public VisualEffectAssetTest, public ::testing::WithParamInterface<SizeCase>
{
protected:
    // The asset of the case, with a system and an event, named "Damaged".
    VisualEffectAsset& Source(const SizeCase& c)
    {
        VisualEffectAsset& asset = NewAsset();
        asset.SetName("Damaged");
        VisualEffectInfo& infos = asset.GetInfos();
        // The descriptions carry sizes but no initial words, so the written file stays small even
        // when a row asks for gigabytes. The cost would come only from building the buffers after
        // the read.
        for (const auto& [capacity, stride] : c.cpu)
            infos.m_CPUBuffers.push_back(CPUDesc(capacity, stride, {Element("spawnCount", kVFXValueFloat, 0)}));
        for (const auto& [size, stride] : c.gpu)
        {
            VFXGPUBufferDesc& desc = infos.m_Buffers.emplace_back();
            desc.size = size;
            desc.stride = stride;
        }
        infos.m_PreWarmStepCount = c.preWarmSteps;
        // The event and the system are there to be lost: a refusal must clear them too, and
        // without them the checks for empty lists would prove nothing.
        infos.m_Events.emplace_back().name.Init("OnPlay");
        VFXSystemDesc& system = asset.GetSystemDescs().emplace_back();
        system.type = 0;
        return asset;
    }
};

// Both readers check what the read asset asks for before anything is built from it: one past the limits is
// refused in one message naming what passed them and keeps only its name, so that nothing is allocated for it;
// one at the limits is read whole.
TEST_P(VisualEffectAssetSizeTest, AReadAssetAskingMoreThanAnEffectMayTakeIsRefusedInOneMessage)
{
    const SizeCase& c = GetParam();
    const std::vector<uint8_t> bytes = WriteObject(Source(c));
    // Both readers get the same bytes but a new asset and a new log capture, so neither the
    // contents nor the messages of the first pass can affect the second.
    for (const bool tolerant : {false, true})
    {
        SCOPED_TRACE(tolerant ? "tolerant read" : "fast read");
        VisualEffectAsset& asset = NewAsset();
        LogCapture log;
        if (tolerant)
        {
            TypeTree tree;
            // The tree is made from the still empty target. It describes the layout and not the
            // contents, so it fits the bytes of the source as well.
            GenerateTypeTree(asset, tree, 0);
            dynamic_array<uint8_t> data(kMemTempAlloc);
            data.assign(bytes.data(), bytes.data() + bytes.size());
            MemoryCacheReader cache(data);
            // The reader reports all bytes as read even for a refused asset: the refusal comes
            // from the read contents and does not cut the read short.
            EXPECT_EQ(bytes.size(),
                      ReadObjectWithTypeTree(asset, cache, 0, data.size(), tree.Root(), kNoTransferInstructionFlags));
        }
        else
            ASSERT_TRUE(ReadObject(asset, bytes));
        // Checked before the two outcomes part, as the name survives in both.
        EXPECT_STREQ("Damaged", asset.GetName());
        const VisualEffectInfo& infos = asset.GetInfos();
        if (*c.refusal == '\0')
        {
            EXPECT_EQ("", log.Console());
            EXPECT_EQ(c.cpu.size(), infos.m_CPUBuffers.size());
            EXPECT_EQ(c.gpu.size(), infos.m_Buffers.size());
            EXPECT_EQ(c.preWarmSteps, infos.m_PreWarmStepCount);
            EXPECT_EQ(1u, asset.GetSystemDescs().size());
            // The words of the first description only, 1 * 1 in the rows that are accepted with
            // CPU buffers. A row with no CPU buffers would expect 0.
            EXPECT_EQ(c.cpu.empty() ? 0u : c.cpu[0].first * c.cpu[0].second,
                      uint32_t(asset.GetDefaultAttributeBuffer().GetData().size()));
            continue;
        }
        // Three counts together pin the single message: the prefix with the asset's name once, the
        // reason once, and one log entry in total, so the two texts must be in the same entry.
        EXPECT_EQ(1, log.Count("The visual effect asset \"Damaged\" is refused: ")) << log.Console();
        EXPECT_EQ(1, log.Count(c.refusal)) << log.Console();
        EXPECT_EQ(1u, log.Entries().size()) << log.Console();
        // From here on the asset must look like a new one apart from its name, including the
        // derived attribute buffer, which must have no capacity, words or layout.
        EXPECT_TRUE(infos.m_CPUBuffers.empty());
        EXPECT_TRUE(infos.m_Buffers.empty());
        EXPECT_TRUE(infos.m_Events.empty());
        EXPECT_EQ(0u, infos.m_PreWarmStepCount);
        EXPECT_TRUE(asset.GetSystemDescs().empty());
        EXPECT_EQ(0u, asset.GetDefaultAttributeBuffer().GetCapacity());
        EXPECT_TRUE(asset.GetDefaultAttributeBuffer().GetData().empty());
        EXPECT_TRUE(asset.GetDefaultAttributeBuffer().GetLayout().empty());
    }
}

// Names the instances after the table's rows, so a failure shows which case broke and a single row
// can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Sizes, VisualEffectAssetSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });
} // namespace
