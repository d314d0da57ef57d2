#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

// An asset that may refer to another object, and a scene component that refers to an asset.
class UnloadTestAsset : public Object
{
    ZORVA_DECLARE_OBJECT(UnloadTestAsset, Object)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    UnloadTestAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    PPtr<Object> m_Other;
};
class UnloadTestUser : public Component
{
    ZORVA_DECLARE_OBJECT(UnloadTestUser, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    UnloadTestUser(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    PPtr<Object> m_Asset;
};

template <class TransferFunction> void UnloadTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Other, "m_Other");
}
template <class TransferFunction> void UnloadTestUser::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Asset, "m_Asset");
}
ZORVA_IMPLEMENT_OBJECT(UnloadTestAsset, 915001, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(UnloadTestUser, 915002, kTypeNoFlags)
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(UnloadTestAsset)
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(UnloadTestUser)
ZORVA_REGISTER_TEST_CLASS(UnloadTestAsset)
ZORVA_REGISTER_TEST_CLASS(UnloadTestUser)

namespace
{
class UnloadUnusedAssetsTest : public EngineTest
{
protected:
    // An asset as if loaded from a file.
    UnloadTestAsset& NewAsset()
    {
        UnloadTestAsset* asset = CreateObjectFromCode<UnloadTestAsset>();
        asset->SetIsPersistent(true);
        return *asset;
    }
    static bool Alive(InstanceID id) { return Object::IDToPointer(id) != nullptr; }
};

TEST_F(UnloadUnusedAssetsTest, FreesWhatNothingReachesAndKeepsWhatLiveObjectsReference)
{
    UnloadTestAsset& used = NewAsset();
    UnloadTestAsset& reachedThroughAsset = NewAsset();
    used.m_Other = &reachedThroughAsset;
    UnloadTestAsset& unused = NewAsset();
    UnloadTestAsset& pinned = NewAsset();
    pinned.SetHideFlags(kDontUnloadUnusedAsset);
    const InstanceID usedID = used.GetInstanceID(), reachedID = reachedThroughAsset.GetInstanceID();
    const InstanceID unusedID = unused.GetInstanceID(), pinnedID = pinned.GetInstanceID();

    GameObject& holder = NewGameObject("Holder");
    AddComponent<UnloadTestUser>(holder).m_Asset = &used;

    LogCapture log;
    EXPECT_EQ(1, UnloadUnusedAssetsImmediate(true, false));
    EXPECT_TRUE(Alive(usedID));
    EXPECT_TRUE(Alive(reachedID));
    EXPECT_TRUE(Alive(pinnedID));
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_NE(std::string::npos, log.Console().find("Unloading 1 unused Assets to reduce memory usage."));

    // Once the user is gone, the chain it held goes too.
    DestroyGameObject(holder);
    EXPECT_EQ(2, UnloadUnusedAssetsImmediate(true, false));
    EXPECT_FALSE(Alive(usedID));
    EXPECT_FALSE(Alive(reachedID));
    EXPECT_TRUE(Alive(pinnedID));
    DeleteObjectAndUnregister(&pinned);
}

TEST_F(UnloadUnusedAssetsTest, NonPersistentObjectsAreRootsOnlyWhenAsked)
{
    UnloadTestAsset* made = CreateObjectFromCode<UnloadTestAsset>();
    UnloadTestAsset& held = NewAsset();
    made->m_Other = &held;
    const InstanceID madeID = made->GetInstanceID(), heldID = held.GetInstanceID();
    EXPECT_EQ(0, UnloadUnusedAssetsImmediate(true, true));
    EXPECT_TRUE(Alive(madeID) && Alive(heldID));
    EXPECT_EQ(2, UnloadUnusedAssetsImmediate(true, false));
    EXPECT_FALSE(Alive(madeID) || Alive(heldID));
}

TEST_F(UnloadUnusedAssetsTest, BatchDeletionSplitsIntoBatchesOfAtMost256OnTheDeleteThread)
{
    EXPECT_EQ(256u, BeginBatchDelete(600).capacity);
    EXPECT_EQ(88u, BeginBatchDelete(88).capacity);

    StartBatchDeleteThread();
    std::vector<InstanceID> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back(NewAsset().GetInstanceID());
    ids.push_back(123456789); // unknown: skipped
    EXPECT_EQ(3u, BatchDeleteObjects(ids.data(), 600));
    for (int i = 0; i < 600; ++i)
        EXPECT_FALSE(Alive(ids[i])) << i; // unregistered at once
    EXPECT_EQ(1u, BatchDeleteObjects(ids.data() + 600, 1));
    WaitForBatchDeletes();
    StopBatchDeleteThread();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    EXPECT_EQ(0u, GetBatchDeleteStreamSize());
}

TEST_F(UnloadUnusedAssetsTest, TheDeleteRingIsSizedByDeviceMemoryAndOutlastsBatchesThatFillItManyTimes)
{
    const std::pair<int, size_t> cases[] = {{1024, 256u * 1024}, {2047, 256u * 1024}, {2048, 1024u * 1024}};
    for (const auto& c : cases)
    {
        SetPhysicalMemoryMBOverride(c.first);
        StartBatchDeleteThread();
        EXPECT_EQ(c.second, GetBatchDeleteStreamSize()) << c.first;
        StopBatchDeleteThread();
    }
    // 256 KiB holds about 127 full batches: 300 of them wrap the ring twice.
    SetPhysicalMemoryMBOverride(1024);
    StartBatchDeleteThread();
    std::vector<InstanceID> ids;
    for (int i = 0; i < 300 * kMaxBatchDeleteObjects; ++i)
        ids.push_back(NewAsset().GetInstanceID());
    EXPECT_EQ(300u, BatchDeleteObjects(ids.data(), ids.size()));
    WaitForBatchDeletes();
    StopBatchDeleteThread();
    SetPhysicalMemoryMBOverride(0);
}
} // namespace
