// The XR module's value types: equality and hashes as scripts key dictionaries by them, and the text form of a
// trackable id.

#include "ScriptAPI/XR/XRRecords.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/Invoke.h"

#include <gtest/gtest.h>

namespace
{
using namespace ZorvaEngine::Experimental::XR;
using ZorvaEngine::XR::Bone;
using ZorvaEngine::XR::Hand;
using ZorvaEngine::XR::InputFeatureUsage;

class XRRecordsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { scriptingtest::StartScriptRuntime(); }
};

TEST_F(XRRecordsTest, TrackableIdsHashTheirFoldedHalvesAndPrintBothIds)
{
    struct Case
    {
        uint64_t first, second;
        int32_t hash;
    };
    // In the third case 0x0000000100000002 folds to 1 ^ 2 = 3 and the second id to 3, so the ids
    // cancel to 0. In the fourth, both ids fold to 0xFFFFFFFF and cancel as well. The last keeps
    // only the top bit, which makes the hash negative.
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 1},
        // The halves of each id fold first, then the ids.
        {0x0000000100000002ull, 3, 0},
        {0xFFFFFFFF00000000ull, 0x00000000FFFFFFFFull, 0},
        {0x8000000000000000ull, 0, int32_t(0x80000000u)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, TrackableId(c.first, c.second).GetHashCode()) << c.first << " " << c.second;
    EXPECT_TRUE(TrackableId::get_invalidId().Equals(TrackableId(0, 0)));
    // Both ids hash to 1 ^ 2 = 3, so equality has to tell apart what the hash does not.
    EXPECT_FALSE(TrackableId(1, 2).Equals(TrackableId(2, 1)));
    EXPECT_TRUE(TrackableId(1, 2).Equals(Tarvik::Box(TrackableId(1, 2))));
    // The boxed Bone holds the same two numbers, so only its class can make the comparison false.
    EXPECT_FALSE(TrackableId(1, 2).Equals(Tarvik::Box(Bone{1, 2})));
    EXPECT_FALSE(TrackableId(1, 2).Equals(static_cast<Tarvik::Object*>(nullptr)));
    // Each half is printed as 16 upper-case hex digits, padded with zeros.
    EXPECT_EQ("00000000000000AB-FFFFFFFFFFFFFFFF", TrackableId(0xAB, ~0ull).ToString()->ToUtf8());
}

TEST_F(XRRecordsTest, MeshResultsCombineEveryFieldsHashSoOneEnumerationFieldChangesIt)
{
    // The formula is the first hash times 486187739 plus the second: 3 and 4 give 1458563221.
    EXPECT_EQ(int32_t(3u * 486187739u + 4u), HashCombine(3, 4));
    MeshGenerationResult a;
    a.m_MeshId = TrackableId(7, 9);
    a.m_Status = MeshGenerationStatus::Success;
    a.m_Attributes = MeshVertexAttributes::Normals;
    // The id contributes 7 ^ 9 = 14, the null mesh and the null collider 0 each, Success 0 and
    // Normals 1, combined in that order.
    const int32_t expected = HashCombine(HashCombine(HashCombine(HashCombine(7 ^ 9, 0), 0), 0), 1);
    EXPECT_EQ(expected, a.GetHashCode());

    MeshGenerationResult status = a;
    status.m_Status = MeshGenerationStatus::Canceled;
    MeshGenerationResult attributes = a;
    attributes.m_Attributes = MeshVertexAttributes::Colors;
    for (const MeshGenerationResult* other : {&status, &attributes})
    {
        EXPECT_NE(a.GetHashCode(), other->GetHashCode());
        EXPECT_FALSE(a.Equals(*other));
    }
    // References compare by their own equality; a null one equals only null.
    Tarvik::Object* mesh = Tarvik::String::New("mesh");
    // The two meshes are separate strings with the same text, so they must count as equal and hash
    // alike. Against the null mesh in a, the result is false from either side.
    MeshGenerationResult withMesh = a;
    withMesh.m_Mesh = mesh;
    MeshGenerationResult sameText = a;
    sameText.m_Mesh = Tarvik::String::New("mesh");
    EXPECT_FALSE(a.Equals(withMesh));
    EXPECT_FALSE(withMesh.Equals(a));
    EXPECT_TRUE(withMesh.Equals(sameText));
    EXPECT_EQ(withMesh.GetHashCode(), sameText.GetHashCode());
    EXPECT_TRUE(a.Equals(Tarvik::Box(a)));
}

TEST_F(XRRecordsTest, DeviceFeaturesNeedBothFieldsAndTheirOwnKind)
{
    const Bone bone{5, 2};
    EXPECT_TRUE(bone.Equals(Bone{5, 2}));
    EXPECT_FALSE(bone.Equals(Bone{5, 3}));
    EXPECT_FALSE(bone.Equals(Bone{6, 2}));
    EXPECT_TRUE(bone.Equals(Tarvik::Box(Bone{5, 2})));
    EXPECT_FALSE(bone.Equals(Tarvik::Box(Hand{5, 2})));
    EXPECT_EQ(5 ^ (2 << 1), bone.GetHashCode());
    // The device id folds to 2 ^ 1 = 3 and the index shifted left by one is 0x80000000, which
    // together give 0x80000003.
    EXPECT_EQ(int32_t(1u ^ 2u ^ 0x80000000u), (Hand{0x0000000200000001ull, 0x40000000u}.GetHashCode()));
}

TEST_F(XRRecordsTest, FeatureUsagesCompareNamesAsTextAndTheirTypes)
{
    const InputFeatureUsage trigger{Tarvik::String::New("Trigger"), 1};
    const InputFeatureUsage sameText{Tarvik::String::New("Trigger"), 1};
    // The equality checks that follow prove a comparison of text only if the two names are
    // different objects.
    ASSERT_NE(trigger.m_Name, sameText.m_Name);
    EXPECT_TRUE(trigger.Equals(sameText));
    EXPECT_EQ(trigger.GetHashCode(), sameText.GetHashCode());
    // Type 1 shifted left by one is the 2 mixed into the name's hash.
    EXPECT_EQ(trigger.m_Name->GetHashCode() ^ 2, trigger.GetHashCode());
    EXPECT_FALSE(trigger.Equals(InputFeatureUsage{Tarvik::String::New("Trigger"), 2}));
    EXPECT_FALSE(trigger.Equals(InputFeatureUsage{Tarvik::String::New("Grip"), 1}));
    EXPECT_FALSE(trigger.Equals(InputFeatureUsage{nullptr, 1}));
    EXPECT_TRUE((InputFeatureUsage{nullptr, 1}.Equals(InputFeatureUsage{nullptr, 1})));
    EXPECT_TRUE(trigger.Equals(Tarvik::Box(sameText)));
}
} // namespace
