#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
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
// An object that counts its destructions (on the delete thread) and, when asked, records at its unregistering
// how many had already run once the thread finished what it had been given.
class UnloadTestProbe : public Object
{
    ZORVA_DECLARE_OBJECT(UnloadTestProbe, Object)
public:
    UnloadTestProbe(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    ~UnloadTestProbe() override { s_Destroyed.fetch_add(1); }
    void PrepareDestroy() override
    {
        Super::PrepareDestroy();
        if (m_WaitForThread)
        {
            WaitForBatchDeletes();
            s_DestroyedBeforeLast = s_Destroyed.load();
        }
    }
    bool m_WaitForThread = false;
    static std::atomic<int> s_Destroyed;
    static int s_DestroyedBeforeLast;
};
std::atomic<int> UnloadTestProbe::s_Destroyed{0};
int UnloadTestProbe::s_DestroyedBeforeLast = -1;

ZORVA_IMPLEMENT_OBJECT(UnloadTestAsset, 915001, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(UnloadTestProbe, 915003, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(UnloadTestUser, 915002, kTypeNoFlags)
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(UnloadTestAsset)
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(UnloadTestUser)
ZORVA_REGISTER_TEST_CLASS(UnloadTestAsset)
ZORVA_REGISTER_TEST_CLASS(UnloadTestUser)
ZORVA_REGISTER_TEST_CLASS(UnloadTestProbe)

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

// Unregistering an object runs its PrepareDestroy, which may reach any other object of the deletion (a
// transform reaches its parent and the parent's game object): nothing of the call is freed before the last of
// its objects is unregistered, though the first batch is long on the thread by then.
TEST_F(UnloadUnusedAssetsTest, NoObjectOfADeletionIsFreedBeforeTheLastIsUnregistered)
{
    StartBatchDeleteThread();
    std::vector<InstanceID> ids;
    for (int i = 0; i < kMaxBatchDeleteObjects + 1; ++i)
        ids.push_back(CreateObjectFromCode<UnloadTestProbe>()->GetInstanceID());
    static_cast<UnloadTestProbe*>(Object::IDToPointer(ids.back()))->m_WaitForThread = true;
    UnloadTestProbe::s_Destroyed = 0;
    UnloadTestProbe::s_DestroyedBeforeLast = -1;
    EXPECT_EQ(2u, BatchDeleteObjects(ids.data(), ids.size()));
    EXPECT_EQ(0, UnloadTestProbe::s_DestroyedBeforeLast);
    WaitForBatchDeletes();
    EXPECT_EQ(kMaxBatchDeleteObjects + 1, UnloadTestProbe::s_Destroyed.load());
    StopBatchDeleteThread();
}

// The same on the committing thread: a child transform in the second batch tells its parent's game object,
// deleted with the first batch, that its children changed.
TEST_F(UnloadUnusedAssetsTest, AChildTransformInALaterBatchFindsItsParentsGameObjectAlive)
{
    ASSERT_FALSE(IsBatchDeleteThreadRunning());
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child");
    SetParent(child, &parent);
    std::vector<InstanceID> ids = {parent.GetInstanceID()};
    while (ids.size() < kMaxBatchDeleteObjects)
        ids.push_back(NewAsset().GetInstanceID());
    ids.push_back(child.GetTransformPtr()->GetInstanceID());
    ids.push_back(parent.GetTransformPtr()->GetInstanceID());
    ids.push_back(child.GetInstanceID());
    EXPECT_EQ(2u, BatchDeleteObjects(ids.data(), ids.size()));
    for (InstanceID id : ids)
        EXPECT_FALSE(Alive(id));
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
