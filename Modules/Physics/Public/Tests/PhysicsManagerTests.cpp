// The 3D physics settings' validation and stored forms, layer and pair questions, and the module's start-up,
// shutdown, scene registry and transform interest.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "PhysX/PxPvd.h"
#include "Platform/PhysX/Loader/PhysicsKitLibrary.h"
#include "Platform/iOS/DynamicLibrary.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
using physicstest::PhysicsTest;

// An older or hand-made settings asset: only the fields the case stores.
struct StoredPhysicsSettings
{
    // The version is written along with the data and decides how the reader treats older fields,
    // such as the angular speed.
    int version = 13;
    int32_t iterations = 6;
    // Null leaves the angular speed out of the stored data, so that the reader's own default
    // shows.
    const char* angularName = nullptr;
    float angularSpeed = 0.0f;
    // A negative count leaves the matrix out altogether. Zero would be different: it stores a
    // matrix with no words.
    int matrixWords = -1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(iterations, "m_DefaultSolverIterations");
        if (matrixWords >= 0)
        {
            dynamic_array<uint32_t> matrix(kMemTempAlloc);
            matrix.resize_initialized(size_t(matrixWords), 0xFFFFFFFFu);
            transfer.Transfer(matrix, "m_LayerCollisionMatrix");
        }
        if (angularName != nullptr)
            transfer.Transfer(angularSpeed, angularName);
    }
};

TEST_F(PhysicsTest, StoredSettingsAreClampedAndOlderNamesRead)
{
    struct Case
    {
        StoredPhysicsSettings stored;
        int32_t iterations;
        float angularSpeed;
        size_t matrixWords;
    };
    // Iterations are held to 1 to 255, so 0 and -4 load as 1 and 1000 as 255. Where no speed is
    // stored the default of 50 stays, and where no matrix is stored it has 32 words. A stored
    // matrix keeps its own length, so 5 words stay 5. The version 12 case uses the misspelled key
    // on purpose.
    const Case cases[] = {
        {{13, 0}, 1, 50.0f, 32},
        {{13, -4}, 1, 50.0f, 32},
        {{13, 1000}, 255, 50.0f, 32},
        // Up to version 10 the speed is not stored: whatever the data holds, it becomes 7.
        {{10, 6, "m_DefaultMaxAngularSpeed", 99.0f}, 6, 7.0f, 32},
        {{12, 6, "m_DefaultMaxAngluarSpeed", 12.5f}, 6, 12.5f, 32},
        {{13, 6, "m_DefaultMaxAngularSpeed", 20.0f}, 6, 20.0f, 32},
        {{13, 6, nullptr, 0.0f, 5}, 6, 50.0f, 5},
    };
    for (const Case& c : cases)
    {
        // Each case gets a settings object of its own, apart from the fixture's manager, so that a
        // field a case leaves out shows the default and not what the case before it loaded.
        PhysicsManager& settings = *CreateObjectFromCode<PhysicsManager>();
        // Writing goes through the non-const Transfer, so the const case is copied.
        StoredPhysicsSettings stored = c.stored;
        ReadFromStoredLayout(stored, settings, "PhysicsManager");
        EXPECT_EQ(c.iterations, settings.GetDefaultSolverIterations()) << c.stored.iterations;
        EXPECT_FLOAT_EQ(c.angularSpeed, settings.GetDefaultMaxAngularSpeed()) << c.stored.version;
        EXPECT_EQ(c.matrixWords, settings.GetLayerCollisionMatrix().size());
        DestroyObjectHighLevel(&settings);
    }
}

TEST_F(PhysicsTest, ContactOffsetMustBePositiveAndLayersInRange)
{
    LogCapture log;
    PhysicsManager& settings = Manager();
    // Zero is refused like a negative number. A refused value changes nothing, so the offset stays
    // at 0.01 both times, and each attempt logs once.
    for (float offset : {0.0f, -0.5f})
    {
        settings.SetDefaultContactOffset(offset);
        EXPECT_FLOAT_EQ(0.01f, settings.GetDefaultContactOffset());
    }
    EXPECT_EQ(2, log.Count("The default contact offset must be greater than zero"));
    settings.SetDefaultContactOffset(0.05f);
    EXPECT_FLOAT_EQ(0.05f, settings.GetDefaultContactOffset());

    // The pairs put the bad layer in the first place, in the second place and well beyond the
    // limit. 32 is the first number past the last layer, 31. A bad question is answered with false
    // and one message.
    for (auto [a, b] : {std::pair<int, int>(-1, 0), std::pair<int, int>(0, 32), std::pair<int, int>(40, 3)})
        EXPECT_FALSE(settings.GetIgnoreLayerCollision(a, b));
    EXPECT_EQ(3, log.Count("layer numbers must be between 0 and 31"));
    // Set as (3, 8) and asked as (8, 3): the order of the layers must not matter.
    settings.IgnoreLayerCollision(3, 8, true);
    EXPECT_TRUE(settings.GetIgnoreLayerCollision(8, 3));
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 9));
}

TEST_F(PhysicsTest, IgnoredPairsStaySymmetric)
{
    PhysicsManager& settings = Manager();
    Collider* colliderA = &AddComponent<BoxCollider>(MakeObject("a"));
    Collider* colliderB = &AddComponent<BoxCollider>(MakeObject("b"));
    Collider* colliderC = &AddComponent<BoxCollider>(MakeObject("c"));
    settings.IgnoreCollision(colliderA, colliderB, true);
    // Repeated on purpose. The pair must be held once, which the count of 1 below shows; a second
    // entry could survive the single removal further down.
    settings.IgnoreCollision(colliderA, colliderB, true);
    EXPECT_TRUE(settings.GetIgnoreCollision(colliderB, colliderA));
    EXPECT_FALSE(settings.GetIgnoreCollision(colliderA, colliderC));
    EXPECT_EQ(1u, colliderA->GetIgnoredCount());
    // Removed with the colliders swapped, so the removal has to clear the pair from both sides
    // whichever one it was set from.
    settings.IgnoreCollision(colliderB, colliderA, false);
    EXPECT_FALSE(settings.GetIgnoreCollision(colliderA, colliderB));
    EXPECT_FALSE(settings.GetIgnoreCollision(colliderB, colliderA));
}

TEST_F(PhysicsTest, AnUnresolvedDefaultMaterialGivesTheKitsFirstMaterialItsDefaults)
{
    physx::PxMaterial* first = nullptr;
    ASSERT_EQ(1u, Kit().getMaterials(&first, 1, 0));
    // The kit's first material is moved away from the defaults first. Otherwise the checks would
    // pass even if Reset never touched it.
    first->setStaticFriction(0.2f);
    first->setDynamicFriction(0.1f);
    first->setRestitution(0.9f);
    // No default material resolves here, so Reset has to write 0.6, 0.6 and 0 into the existing
    // kit material. The pointer taken above is still used afterwards.
    Manager().Reset();
    EXPECT_FLOAT_EQ(0.6f, first->getStaticFriction());
    EXPECT_FLOAT_EQ(0.6f, first->getDynamicFriction());
    EXPECT_FLOAT_EQ(0.0f, first->getRestitution());
}

TEST_F(PhysicsTest, ScenesAfterTheDefaultOneCountUpAndEmptyOnesAreMadeAfreshAfterAnUnload)
{
    EXPECT_EQ(0, Manager().GetDefaultPhysicsSceneHandle());
    EXPECT_TRUE(Manager().IsDefaultPhysicsScene(0));
    const int32_t first = Manager().CreatePhysicsScene();
    const int32_t second = Manager().CreatePhysicsScene();
    // Handle 0 belongs to the default scene. The first new handle need not be exactly 1, but the
    // next one must follow it directly.
    EXPECT_GE(first, 1);
    EXPECT_EQ(first + 1, second);

    PhysicsScene& empty = DefaultScene();
    PhysicsScene& held = *PhysicsManager::GetPhysicsScene(second);
    // The static ground actor is what makes this scene count as held, so the unload must leave its
    // kit scene alone.
    Ground(held);
    // A mark on each kit scene tells a scene made afresh from the same one (a new one may take the old address).
    int emptyMark = 0, heldMark = 0;
    empty.GetKitScene()->userData = &emptyMark;
    held.GetKitScene()->userData = &heldMark;
    // The unload callback is invoked directly, without unloading a real scene. It replaces the kit
    // scene inside an empty PhysicsScene but keeps the PhysicsScene object, so handle 0 and
    // pointers to it stay good, while a kit scene pointer taken earlier does not.
    GetModuleCallbackRecord().sceneUnloaded.Invoke(nullptr);
    EXPECT_EQ(&empty, PhysicsManager::GetPhysicsScene(0));
    ASSERT_NE(nullptr, empty.GetKitScene());
    EXPECT_NE(static_cast<void*>(&emptyMark), empty.GetKitScene()->userData);
    EXPECT_EQ(static_cast<void*>(&heldMark), held.GetKitScene()->userData);

    // The ground actor is released before its scene is destroyed, and the list is emptied so that
    // it keeps no pointer to a released actor.
    m_Statics.front()->release();
    m_Statics.clear();
    Manager().DestroyPhysicsScene(first);
    Manager().DestroyPhysicsScene(second);
    EXPECT_EQ(nullptr, PhysicsManager::GetPhysicsScene(second));
}

TEST_F(PhysicsTest, ASceneWithItsOwn3DPhysicsGetsASceneReleasedAtUnload)
{
    Manager();
    RuntimeSceneManager& scenes = GetSceneManager();
    // The argument picks the scene's own physics: 0 gives it none, so it shares the default scene,
    // while 2 gives it a 3D scene and leaves the 2D handle unset.
    ZorvaScene* shared = scenes.CreateScene(0);
    EXPECT_EQ(ZorvaScene::kNoPhysicsScene, shared->GetPhysicsSceneHandle());
    ZorvaScene* local = scenes.CreateScene(2);
    const int32_t handle = local->GetPhysicsSceneHandle();
    ASSERT_NE(ZorvaScene::kNoPhysicsScene, handle);
    EXPECT_FALSE(Manager().IsDefaultPhysicsScene(handle));
    EXPECT_EQ(ZorvaScene::kNoPhysicsScene, local->GetPhysicsScene2DHandle());
    ASSERT_NE(nullptr, PhysicsManager::GetPhysicsScene(handle));
    // Remembered because the test makes its own scene active and then unloads it; the earlier one
    // is made active again at the end.
    ZorvaScene* previous = scenes.GetActiveScene();
    // A new game object goes into the active scene, so this has to come before the object is made.
    ASSERT_TRUE(scenes.SetActiveScene(*local));
    GameObject& go = NewGameObject("local");
    EXPECT_EQ(PhysicsManager::GetPhysicsScene(handle), PhysicsManager::GetPhysicsSceneOfGameObject(go));
    // Unloading releases the physics scene the handle named. The default scene must outlive it.
    EXPECT_TRUE(scenes.UnloadSceneSync(*local, 0));
    EXPECT_EQ(nullptr, PhysicsManager::GetPhysicsScene(handle));
    EXPECT_NE(nullptr, PhysicsManager::GetPhysicsScene(0));
    if (previous != nullptr)
        scenes.SetActiveScene(*previous);
    // The shared scene is not unloaded but taken down by hand: first its level managers, then its
    // entry in the scene manager.
    shared->DestroyLevelManagers();
    scenes.RemoveScene(*shared);
}

TEST_F(PhysicsTest, ColliderInterestLastsUntilTheLastColliderOfTheObjectIsDisabled)
{
    GameObject& go = MakeObject("TwoColliders");
    Transform& transform = *go.QueryComponent<Transform>();
    const PhysicsStatics& statics = GetPhysicsStatics();
    // Collider interest consists of three registrations that are switched together. A disagreement
    // fails inside the lambda, so the one value returned can stand for the three. The transform
    // access is fetched on each call and not kept between changes.
    auto interested = [&] {
        const TransformAccess access = transform.GetTransformAccess();
        const bool s = TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, statics.colliderChangeS);
        const bool tr =
            TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, statics.colliderChangeTR);
        const bool hierarchy = TransformHierarchyChangeDispatch::IsSystemInterested(*access.hierarchy, access.index,
                                                                                    statics.colliderHierarchy);
        EXPECT_EQ(s, tr);
        EXPECT_EQ(s, hierarchy);
        return s;
    };
    EXPECT_FALSE(interested());
    // Interest is counted, as for an object with two colliders: two calls on and one off leave a
    // count of one, so the transform is still watched. The second call off ends it.
    SetColliderTransformInterest(transform, true);
    SetColliderTransformInterest(transform, true);
    SetColliderTransformInterest(transform, false);
    EXPECT_TRUE(interested());
    SetColliderTransformInterest(transform, false);
    EXPECT_FALSE(interested());
    // A call past the last is only a count.
    SetColliderTransformInterest(transform, false);
    EXPECT_FALSE(interested());
}

TEST_F(PhysicsTest, TheVisualDebuggerHostPicksTheTransportWithoutCaseAndNeverConnects)
{
    PhysicsStatics& statics = GetPhysicsStatics();
    PhysicsSDK& sdk = GetPhysicsSDK();
    struct Case
    {
        const char* host;
        physx::PxPvdTransportKind::Enum kind;
    };
    // A host that starts with "file:" in either case selects the file transport; one without that
    // prefix is taken as a network host and selects the socket.
    for (const Case& c : {Case{"FILE:capture.pxd2", physx::PxPvdTransportKind::eFILE},
                          Case{"file:capture.pxd2", physx::PxPvdTransportKind::eFILE},
                          Case{"127.0.0.1", physx::PxPvdTransportKind::eSOCKET}})
    {
        // The transport of the previous case is dropped first, so that connecting has to choose
        // one from the host set just below.
        DisconnectVisualDebugger();
        statics.visualDebuggerHost = c.host;
        ConnectVisualDebugger();
        // The transport exists although nothing is connected, and the next checks dereference it.
        ASSERT_NE(nullptr, sdk.transport) << c.host;
        EXPECT_EQ(c.kind, sdk.transport->getKind()) << c.host;
        EXPECT_FALSE(sdk.transport->isConnected());
        // No visual debugger in this build: the scene is never told to send anything.
        EXPECT_EQ(nullptr, sdk.visualDebugger);
        EXPECT_EQ(0u, DefaultScene().GetKitScene()->getScenePvdClient()->getScenePvdFlags().bits());
    }
    // The statics are shared beyond this test, so the host of the last case is written back
    // explicitly and does not depend on the order of the cases.
    statics.visualDebuggerHost = "127.0.0.1";
}

TEST_F(PhysicsTest, AFailedFoundationLogsAndLeavesEveryKitOperationDoingNothing)
{
    // PhysX allows one foundation per process. The module has to give up its own before the test
    // can take the place, and with the place taken the module's own attempt must fail.
    StopPhysicsModule();
    // The allocator and the error stream are handed to the foundation by reference, so they are
    // declared before it and must live until it is released.
    NovodexAllocator allocator;
    ErrorStream errors;
    physx::PxFoundation* taken = PxCreateFoundation(physx::PX_FOUNDATION_VERSION, allocator, errors);
    ASSERT_NE(nullptr, taken);
    {
        LogCapture log;
        StartPhysicsModule();
        // The kit comes up with its first use, and says then that it could not.
        EXPECT_EQ(0, log.Count("Couldn't load physics"));
        // This first use is what makes the attempt. The message count goes from 0 to 1 here, and
        // the default handle stays at -1 because no default scene could be made.
        EXPECT_EQ(nullptr, GetPhysicsKit());
        EXPECT_EQ(1, log.Count("Couldn't load physics"));
        EXPECT_EQ(-1, GetPhysicsStatics().defaultHandle);
        PhysicsManager& settings = Manager();
        // Without a kit the setters change nothing: 0.5 and 40 are valid values, yet the getters
        // still answer 0.01 and 6.
        settings.SetDefaultContactOffset(0.5f);
        settings.SetDefaultSolverIterations(40);
        EXPECT_FLOAT_EQ(0.01f, settings.GetDefaultContactOffset());
        EXPECT_EQ(6, settings.GetDefaultSolverIterations());
        // A scene made now has no kit scene and is never stepped.
        const int32_t handle = settings.CreatePhysicsScene();
        ASSERT_NE(nullptr, PhysicsManager::GetPhysicsScene(handle));
        EXPECT_EQ(nullptr, PhysicsManager::GetPhysicsScene(handle)->GetKitScene());
        // A scene without a kit scene does not answer as empty, so "not empty" alone does not mean
        // that it holds actors.
        EXPECT_FALSE(PhysicsManager::GetPhysicsScene(handle)->IsEmpty());
        // Stepping must return before it records a step, which the unchanged length of 0 shows.
        settings.Simulate(handle, 0.02f);
        EXPECT_EQ(0.0f, PhysicsManager::GetPhysicsScene(handle)->m_LastStepLength);
        settings.DestroyPhysicsScene(handle);
        // The failed module is stopped while the foundation is still taken. The foundation is then
        // released, so the start below finds the place free.
        StopPhysicsModule();
    }
    taken->release();
    StartPhysicsModule();
    // The kit has to be asked for before the default handle is read, because starting the module
    // does not bring the kit up.
    ASSERT_NE(nullptr, GetPhysicsKit());
    EXPECT_EQ(0, GetPhysicsStatics().defaultHandle);
}

// Run in a fresh process whose kit library has not been opened: the library named missing, the module's start,
// then its first use. The exit code says which check failed.
[[noreturn]] void StartPhysicsWithoutTheKitLibrary()
{
    // Has to come before anything opens the kit library; the replacement is of no use once the
    // real one is loaded.
    ios::ReplaceDynamicLibraryForTests(PhysicsKitLibraryPath().c_str(), "libzorva-absent.so.0");
    StopPhysicsModule();
    StartPhysicsModule();
    LogCapture log;
    // std::_Exit leaves at once, without running static destructors or exit handlers, so the exit
    // code is the one chosen here and teardown cannot change it.
    if (GetPhysicsKit() != nullptr)
        std::_Exit(2);
    if (log.Count("Couldn't load physics") != 1 || GetPhysicsStatics().defaultHandle != -1)
        std::_Exit(3);
    // The module goes on as one without a kit: no default scene, and a new scene has no kit scene.
    if (PhysicsManager::GetPhysicsScene(0) != nullptr)
        std::_Exit(4);
    // The scene is registered and gets a handle even without a kit. Codes 4 and 5 tell a default
    // scene that should not exist from a new scene that came out wrong.
    const PhysicsSceneHandle handle = CreateRegisteredPhysicsScene();
    PhysicsScene* scene = PhysicsManager::GetPhysicsScene(handle);
    if (scene == nullptr || scene->GetKitScene() != nullptr)
        std::_Exit(5);
    DestroyRegisteredPhysicsScene(handle);
    std::_Exit(0);
}

TEST_F(PhysicsTest, AMissingKitLibraryIsReportedAsAMissingKitAtTheFirstUseAndSaysWhy)
{
    // The threadsafe style starts the test binary again for the child and does not merely fork, so
    // the child does not inherit a kit library this process has already opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two things must hold: the child exits with 0, meaning its own checks passed, and its error
    // output names the library that could not be opened.
    EXPECT_EXIT(StartPhysicsWithoutTheKitLibrary(), ::testing::ExitedWithCode(0),
                "The physics kit could not be opened: .*libzorva-absent\\.so\\.0");
}

TEST_F(PhysicsTest, TheKitComesUpOnceWhenItsFirstUsesComeFromSeveralThreads)
{
    // The restart puts the kit back to not yet up; otherwise the threads would find it ready and
    // nothing would be raced.
    StopPhysicsModule();
    StartPhysicsModule();
    LogCapture log;
    constexpr int kThreads = 6;
    // Sized before the threads start, so each thread writes to its own slot and the results need
    // no lock. They are read after the joins.
    std::vector<physx::PxPhysics*> kits(kThreads, nullptr);
    std::vector<PhysicsScene*> defaults(kThreads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            // Each thread waits until the six have arrived, so that their first uses overlap as
            // closely as possible.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            // Half ask for the kit, half for the default scene: both bring it up.
            if (i % 2 == 0)
                kits[i] = GetPhysicsKit();
            defaults[i] = PhysicsManager::GetPhysicsScene(GetPhysicsStatics().defaultHandle);
            kits[i] = GetPhysicsKit();
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(nullptr, kits[0]);
    for (int i = 0; i < kThreads; ++i)
    {
        EXPECT_EQ(kits[0], kits[i]) << i;
        ASSERT_NE(nullptr, defaults[i]) << i;
        EXPECT_EQ(defaults[0], defaults[i]) << i;
    }
    EXPECT_EQ(0, log.Count("Couldn't load physics"));
    // Two threads that both brought the kit up could leave two default scenes behind. Exactly one
    // may be registered.
    EXPECT_EQ(1u, GetPhysicsStatics().registry.size());
    EXPECT_NE(nullptr, defaults[0]->GetKitScene());
}

// Counts the blocks of one label that are alive; everything else goes to the allocator the label had.
class CountingAllocator final : public BaseAllocator
{
public:
    // Keeps a reference to the inner allocator without owning it, so that one must outlive this
    // object.
    explicit CountingAllocator(BaseAllocator& inner) : BaseAllocator("PhysicsCount", false, 77), m_Inner(inner) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        void* p = m_Inner.Allocate(size, alignment);
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (p != nullptr)
        {
            m_Live.insert(p);
            ++m_Made;
        }
        return p;
    }
    void* Reallocate(void* p, size_t size, size_t alignment) override
    {
        void* q = m_Inner.Reallocate(p, size, alignment);
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A failed reallocation returns null and leaves the old block alive, so the set is not
        // touched. A block the set does not know, such as one made before counting began, stays
        // uncounted after it moves.
        if (q != nullptr && m_Live.erase(p) != 0)
            m_Live.insert(q);
        return q;
    }
    void Deallocate(void* p) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Taken out of the set before the memory is given back. The other way round, another
            // thread could be handed the same address and record it, and this erase would then
            // remove a live block.
            m_Live.erase(p);
        }
        m_Inner.Deallocate(p);
    }
    bool Contains(const void* p) const override { return m_Inner.Contains(p); }
    size_t GetAllocationSize(const void* p) const override { return m_Inner.GetAllocationSize(p); }
    size_t Live()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Live.size();
    }
    size_t Made() const { return m_Made; }

private:
    BaseAllocator& m_Inner;
    std::mutex m_Mutex;
    std::set<void*> m_Live;
    // Counts successful calls to Allocate and never goes down; a block that is reallocated is not
    // counted again.
    size_t m_Made = 0;
};

TEST_F(PhysicsTest, AfterShutdownThePhysicsLabelHoldsNoAllocation)
{
    // The module is stopped before the label is rebound, so that what it allocated through the
    // original allocator is also returned there and does not reach the counter.
    StopPhysicsModule();
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* original = memory.GetAllocator(kMemPhysics);
    ASSERT_NE(nullptr, original);
    CountingAllocator counting(*original);
    memory.BindLabel(kMemPhysics, &counting);
    StartPhysicsModule();
    {
        // The test never destroys this scene itself, so the shutdown has to free it together with
        // its kit scene.
        PhysicsScene& own = *PhysicsManager::GetPhysicsScene(Manager().CreatePhysicsScene());
        GameObject& go = MakeObject("Box");
        Ground(own);
        Body(go, own);
        Manager().Simulate(own.GetHandle(), 0.02f);
        m_Bodies.clear();
        m_Statics.front()->release();
        m_Statics.clear();
    }
    // The settings object goes before the module stops, and the slot and the fixture's pointer are
    // cleared with it so that neither is left pointing at a destroyed object.
    SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
    DestroyObjectHighLevel(m_Manager);
    m_Manager = nullptr;
    StopPhysicsModule();
    // Guards the next check: with nothing routed through the counter, zero live blocks would prove
    // nothing.
    EXPECT_GT(counting.Made(), 10u);
    EXPECT_EQ(0u, counting.Live());
    // The counter is a local of this test, so the label must point back to the original allocator
    // before the module starts and allocates again.
    memory.BindLabel(kMemPhysics, original);
    StartPhysicsModule();
}
} // namespace
