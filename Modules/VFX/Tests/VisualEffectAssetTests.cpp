// Visual-effect assets: a new asset's defaults and class, and the default event attribute buffer that every read
// builds again from the first CPU buffer description.

#include "Modules/VFX/Tests/VFXTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace vfxtest;

class VisualEffectAssetDefaultsTest : public VisualEffectAssetTest
{
};

TEST_F(VisualEffectAssetDefaultsTest, ANewAssetIsEmptyWithTheSettingsDefaultsUnderTheVFXModule)
{
    VisualEffectAsset& asset = NewAsset();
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
    EXPECT_EQ(&GetVFXEmptyCPUBufferDesc(), &asset.GetEventAttributeDesc());
}

TEST_F(VisualEffectAssetDefaultsTest, WithoutCPUBuffersTheDefaultAttributeBufferIsEmpty)
{
    VisualEffectAsset& source = NewAsset();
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
    withData.GetInfos().m_CPUBuffers.push_back(CPUDesc(
        2, 3, {Element("spawnCount", kVFXValueFloat, 0), Element("color", kVFXValueFloat2, 1)}, {1, 2, 3, 4, 5, 6}));
    withData.GetInfos().m_CPUBuffers.push_back(CPUDesc(1, 1, {Element("other", kVFXValueFloat, 0)}, {9}));
    VisualEffectAsset& withoutData = NewAsset();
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

    ASSERT_TRUE(ReadObject(asset, WriteObject(withoutData)));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0}), Words(asset.GetDefaultAttributeBuffer()));
    EXPECT_EQ(1u, asset.GetDefaultAttributeBuffer().GetLayout().size());
    EXPECT_FALSE(asset.GetDefaultAttributeBuffer().FindAttribute(Name("color"), type, offset));
    EXPECT_TRUE(asset.GetDefaultAttributeBuffer().FindAttribute(Name("lifetime"), type, offset));
}
} // namespace
