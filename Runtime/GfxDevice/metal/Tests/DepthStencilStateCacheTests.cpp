/*
 * Checks how engine depth and stencil descriptions become Metal depth-stencil states, and how the
 * cache keeps them. Descriptions are interned by GfxDeviceStateCache, their pointers are combined
 * with three flags into a DepthStencilKey, and DepthStencilStateCache returns the state for that
 * key, whose descriptor the tests read back. Metal classes are looked up through a shared class
 * table, which has to be loaded before a state is asked for and is unloaded after each test. Other
 * tests cover the key's marker byte patterns, a state Metal refuses, and the release of all
 * objects when the caches go.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/DepthStencilStateCache.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Tests/Support/MetalTestDevice.h"
#include "iOS/Bundle.h"

namespace
{
typedef GfxDeviceMetalBase::DepthStencilKey DepthStencilKey;

class DepthStencilCacheTest : public testing::Test
{
protected:
    void SetUp() override { LoadMetalClassTable(ios::LoadFrameworkBundle(kMTLFrameworkPath)); }
    void TearDown() override { LoadMetalClassTable(nullptr); }

    MetalTestDevice m_Metal;
    // Keys are made from pointers to descriptions created here. The caches in the tests are
    // locals, so they are gone before this member is destroyed.
    GfxDeviceStateCache m_States;
};

TEST_F(DepthStencilCacheTest, DepthCodesAreMirroredAndStencilCodesMapDirectly)
{
    struct Case
    {
        int32_t code;
        MTLCompareFunction depth, stencil;
    };
    // Only the ordered comparisons differ between the columns: code 2 is Greater for depth but
    // Less for stencil. Equal, NotEqual, Never and Always have no direction and stay the same.
    // Codes outside 0 to 8 fall back to Always.
    const Case cases[] = {
        {0, MTLCompareFunctionAlways, MTLCompareFunctionAlways},
        {1, MTLCompareFunctionNever, MTLCompareFunctionNever},
        {2, MTLCompareFunctionGreater, MTLCompareFunctionLess},
        {3, MTLCompareFunctionEqual, MTLCompareFunctionEqual},
        {4, MTLCompareFunctionGreaterEqual, MTLCompareFunctionLessEqual},
        {5, MTLCompareFunctionLess, MTLCompareFunctionGreater},
        {6, MTLCompareFunctionNotEqual, MTLCompareFunctionNotEqual},
        {7, MTLCompareFunctionLessEqual, MTLCompareFunctionGreaterEqual},
        {8, MTLCompareFunctionAlways, MTLCompareFunctionAlways},
        {-1, MTLCompareFunctionAlways, MTLCompareFunctionAlways},
        {9, MTLCompareFunctionAlways, MTLCompareFunctionAlways},
    };
    DepthStencilStateCache cache(m_Metal.device());
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.depth, GetMetalDepthCompareFunction(c.code)) << c.code;
        EXPECT_EQ(c.stencil, GetMetalStencilCompareFunction(c.code)) << c.code;
        // The out-of-range codes are checked on the two mapping functions only; no state is built
        // from them.
        if (c.code < 0 || c.code > 8)
            continue;
        DepthStateDesc depth = DepthStateDesc::Default();
        depth.depthFunc = int8_t(c.code);
        StencilStateDesc stencil = StencilStateDesc::Default();
        // A stencil code of 0 would leave the front face out altogether, and there would be
        // nothing to read back. Code 1 takes its place, hence the Never expected for that case
        // below.
        stencil.frontFunction = uint8_t(c.code == 0 ? 1 : c.code);
        // The three operations differ, so that a mix-up between pass, stencil fail and depth fail
        // is noticed: 2 becomes Replace, 7 DecrementWrap and 5 Invert.
        stencil.frontPassOp = 2;
        stencil.frontFailOp = 7;
        stencil.frontDepthFailOp = 5;
        stencil.readMask = 0x0F;
        // After the two states come the inverted projection, the presence of a depth attachment
        // and the presence of a stencil attachment.
        const MTLDepthStencilState* state = cache.GetDepthStencilState(DepthStencilKey::Make(
            m_States.CreateDepthState(depth), m_States.CreateStencilState(stencil), false, true, true));
        ASSERT_NE(nullptr, state);
        EXPECT_EQ(c.depth, state->Descriptor().depthCompareFunction()) << c.code;
        const MTLStencilDescriptor* front = state->Descriptor().frontFaceStencil();
        ASSERT_NE(nullptr, front);
        EXPECT_EQ(c.code == 0 ? MTLCompareFunctionNever : c.stencil, front->stencilCompareFunction());
        EXPECT_EQ(MTLStencilOperationReplace, front->depthStencilPassOperation());
        EXPECT_EQ(MTLStencilOperationDecrementWrap, front->stencilFailureOperation());
        EXPECT_EQ(MTLStencilOperationInvert, front->depthFailureOperation());
        // The read mask was narrowed to 0x0F while the write mask was left at its default of 0xFF,
        // so the two can't be swapped unnoticed.
        EXPECT_EQ(0x0Fu, front->readMask());
        EXPECT_EQ(0xFFu, front->writeMask());
    }
}

TEST_F(DepthStencilCacheTest, StencilFacesNeedTheAttachmentAStateAndACompareCode)
{
    DepthStencilStateCache cache(m_Metal.device());
    StencilStateDesc stencil = StencilStateDesc::Default();
    stencil.backFunction = 0; // this face tests nothing
    const DepthStateDesc* depth = m_States.CreateDepthState(DepthStateDesc::Default());
    const StencilStateDesc* stencilState = m_States.CreateStencilState(stencil);

    const MTLDepthStencilState* both =
        cache.GetDepthStencilState(DepthStencilKey::Make(depth, stencilState, false, true, true));
    EXPECT_NE(nullptr, both->Descriptor().frontFaceStencil());
    // Each face is decided on its own: the back face is dropped for its code 0 while the front
    // face stays.
    EXPECT_EQ(nullptr, both->Descriptor().backFaceStencil());
    const MTLDepthStencilState* noAttachment =
        cache.GetDepthStencilState(DepthStencilKey::Make(depth, stencilState, false, true, false));
    EXPECT_EQ(nullptr, noAttachment->Descriptor().frontFaceStencil());
    EXPECT_EQ(nullptr, noAttachment->Descriptor().backFaceStencil());
    const MTLDepthStencilState* noState =
        cache.GetDepthStencilState(DepthStencilKey::Make(depth, nullptr, false, true, true));
    EXPECT_EQ(nullptr, noState->Descriptor().frontFaceStencil());
    // Entries are counted by key, so the three different keys above make three states.
    EXPECT_EQ(3u, cache.GetStateCount());
}

TEST_F(DepthStencilCacheTest, DepthWritesNeedADepthAttachment)
{
    DepthStencilStateCache cache(m_Metal.device());
    const DepthStateDesc* writing = m_States.CreateDepthState(DepthStateDesc::Default());
    EXPECT_TRUE(cache.GetDepthStencilState(DepthStencilKey::Make(writing, nullptr, false, true, false))
                    ->Descriptor()
                    .depthWriteEnabled());
    // The description still asks for writes; the missing attachment alone turns them off.
    EXPECT_FALSE(cache.GetDepthStencilState(DepthStencilKey::Make(writing, nullptr, false, false, false))
                     ->Descriptor()
                     .depthWriteEnabled());
    // The reverse case: the attachment is there, but the description forbids writes. Writing needs
    // both.
    DepthStateDesc readOnly = DepthStateDesc::Default();
    readOnly.depthWrite = 0;
    EXPECT_FALSE(cache
                     .GetDepthStencilState(
                         DepthStencilKey::Make(m_States.CreateDepthState(readOnly), nullptr, false, true, false))
                     ->Descriptor()
                     .depthWriteEnabled());
}

TEST_F(DepthStencilCacheTest, TheInvertProjectionFlagSeparatesEqualStatesLabelledDepthState)
{
    DepthStencilStateCache cache(m_Metal.device());
    const DepthStateDesc* depth = m_States.CreateDepthState(DepthStateDesc::Default());
    MTLDepthStencilState* upright =
        cache.GetDepthStencilState(DepthStencilKey::Make(depth, nullptr, false, true, false));
    MTLDepthStencilState* inverted =
        cache.GetDepthStencilState(DepthStencilKey::Make(depth, nullptr, true, true, false));
    ASSERT_NE(nullptr, upright);
    ASSERT_NE(upright, inverted);
    // Asking again with an equal key returns the same object, so the difference above comes from
    // the flag and not from making a state on every call.
    EXPECT_EQ(upright, cache.GetDepthStencilState(DepthStencilKey::Make(depth, nullptr, false, true, false)));
    // The flag takes part in the key only; neither the compare function nor the write setting
    // depends on it.
    EXPECT_EQ(upright->Descriptor().depthCompareFunction(), inverted->Descriptor().depthCompareFunction());
    EXPECT_EQ(upright->Descriptor().depthWriteEnabled(), inverted->Descriptor().depthWriteEnabled());
    EXPECT_EQ("DepthState", upright->Descriptor().label());
    EXPECT_EQ("DepthState", inverted->Descriptor().label());
}

TEST_F(DepthStencilCacheTest, TheKeysDeletedMarkerHasMemberBytesFFAndTheRestFE)
{
    const DepthStencilKey deleted = GfxDoubleCacheDefaultEmptyDeletedGenerator<DepthStencilKey>::DeletedKey();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&deleted);
    // The first 19 bytes fit two 64-bit pointers and three one-byte flags, 8 + 8 + 3. What follows
    // is padding, which keeps the fill value of the empty key.
    for (size_t i = 0; i < sizeof(DepthStencilKey); ++i)
        EXPECT_EQ(i < 19 ? 0xFF : 0xFE, bytes[i]) << i;
    // The empty key is FE throughout, so it differs from the deleted key in the member bytes and
    // in nothing else.
    const DepthStencilKey empty = GfxDoubleCacheDefaultEmptyDeletedGenerator<DepthStencilKey>::EmptyKey();
    for (size_t i = 0; i < sizeof(DepthStencilKey); ++i)
        EXPECT_EQ(0xFE, reinterpret_cast<const uint8_t*>(&empty)[i]) << i;
    // Made keys are zero between members.
    const DepthStencilKey made = DepthStencilKey::Make(nullptr, nullptr, true, true, true);
    // Zeroed padding makes equal keys equal byte for byte, whatever was in the memory before.
    for (size_t i = 19; i < sizeof(DepthStencilKey); ++i)
        EXPECT_EQ(0, reinterpret_cast<const uint8_t*>(&made)[i]) << i;
}

TEST_F(DepthStencilCacheTest, ARefusedStateIsKeptAsNilAndNotAskedForAgain)
{
    // Without the descriptor class Metal makes no state.
    ios::WithdrawFrameworkClass(kMTLFrameworkPath, "MTLDepthStencilDescriptor");
    // The table is loaded again because the classes are picked up at load time; withdrawing one
    // changes nothing in a table already filled.
    LoadMetalClassTable(ios::LoadFrameworkBundle(kMTLFrameworkPath));
    DepthStencilStateCache cache(m_Metal.device());
    const DepthStencilKey key =
        DepthStencilKey::Make(m_States.CreateDepthState(DepthStateDesc::Default()), nullptr, false, true, false);
    // Only the call that makes a state is recorded, so the number of calls is the number of times
    // Metal was asked.
    MetalRecording recording(MTLRecorder::Selectors({"newDepthStencilStateWithDescriptor:"}));
    EXPECT_EQ(nullptr, cache.GetDepthStencilState(key));
    // The class is back, but the key keeps its answer.
    ios::RestoreFrameworks();
    LoadMetalClassTable(ios::LoadFrameworkBundle(kMTLFrameworkPath));
    EXPECT_EQ(nullptr, cache.GetDepthStencilState(key));
    // The nil answer takes up an entry like any other state. That entry is why two lookups lead to
    // one call to Metal.
    EXPECT_EQ(1u, cache.GetStateCount());
    EXPECT_EQ(1u, MTLRecorder::Calls().size());
}

TEST_F(DepthStencilCacheTest, DestroyingTheCachesFreesEveryStateObjectOnceAndReleasesEveryDepthStencilState)
{
    // Taken before either cache exists, as the level the live object count must return to.
    const uint64_t objectsBefore = NSObject::LiveObjectCount();
    {
        // Declared before the cache, so it is destroyed after it and the descriptions outlive the
        // keys that point to them.
        GfxDeviceStateCache states;
        DepthStencilStateCache cache(m_Metal.device());
        for (int8_t code = 0; code <= 8; ++code)
        {
            DepthStateDesc depth = DepthStateDesc::Default();
            depth.depthFunc = code;
            StencilStateDesc stencil = StencilStateDesc::Default();
            // The mask varies with the code, so that each round brings a new stencil state as well
            // as a new depth state.
            stencil.readMask = uint8_t(code);
            // Nine codes with two projections each make the 18 states counted below.
            for (bool invert : {false, true})
                ASSERT_NE(nullptr,
                          cache.GetDepthStencilState(DepthStencilKey::Make(
                              states.CreateDepthState(depth), states.CreateStencilState(stencil), invert, true, true)));
        }
        // Grown past 32 buckets: the replaced table waits for the end of the next frame, holding no reference.
        EXPECT_EQ(18u, cache.GetStateCount());
        EXPECT_EQ(1u, DepthStencilStateCache::Cache::GetRetiredTableCount());
        EXPECT_GT(NSObject::LiveObjectCount(), objectsBefore);
        // Clearing has to release the states at once, even though the retired table is still
        // waiting. If that table held references of its own, the count would stay above the
        // starting level.
        cache.Clear();
        EXPECT_EQ(0u, cache.GetStateCount());
        EXPECT_EQ(objectsBefore, NSObject::LiveObjectCount());
    }
    // Two ends of frame are run because the retired table waits for the end of the next frame. The
    // count must be unchanged once the table has gone as well.
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
    EXPECT_EQ(objectsBefore, NSObject::LiveObjectCount());
}
} // namespace
