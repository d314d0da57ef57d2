/*
 * Checks how engine objects are numbered, registered, found, flagged, named and destroyed. The
 * usual path is to create an object from code or through Produce, look it up by instance ID or
 * class, and delete it so that the lookup fails. Run-time IDs are negative and even, while the
 * positive IDs are passed in by hand to stand for loaded objects. Later cases cover event
 * callbacks, a second thread that creates objects, and script wrappers.
 */
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/TestClasses.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptingTestSupport.h"

namespace
{
class ObjectTest : public EngineTest
{
protected:
    template <class T> T* Create() { return CreateObjectFromCode<T>(); }
};

TEST_F(ObjectTest, FirstRunTimeIDIsMinusTwelveAndIDsAreNeverReused)
{
    // A fresh process, so that this is the first object created at run time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in a child process and the parent checks only its exit code. IDs go down by
    // two: after -12 and -14 come -16 and -18. The first object is deleted before the third is
    // made, so -20 instead of -16 shows that a freed ID is not handed out again.
    EXPECT_EXIT(
        {
            // The class set-up made the renderers' identity transform first: its game object took -12 and
            // its transform -14.
            Object* first = CreateObjectFromCode<TestNamedObject>();
            Object* second = CreateObjectFromCode<TestNamedObject>();
            const bool ok = Object::IDToPointer(-12) != nullptr && Object::IDToPointer(-14) != nullptr &&
                            first->GetInstanceID() == -16 && second->GetInstanceID() == -18;
            DeleteObjectAndUnregister(first);
            Object* third = CreateObjectFromCode<TestNamedObject>();
            std::exit(ok && third->GetInstanceID() == -20 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectTest, DestroyedObjectsAreNoLongerFound)
{
    TestNamedObject* object = Create<TestNamedObject>();
    const InstanceID id = object->GetInstanceID();
    EXPECT_LT(id, 0);
    EXPECT_EQ(0, id % 2);
    EXPECT_EQ(object, Object::IDToPointer(id));
    EXPECT_EQ(object, Object::IDToPointerLocked(id));
    EXPECT_TRUE(object->Is<NamedObject>());
    EXPECT_FALSE(object->Is<GameManager>());

    DeleteObjectAndUnregister(object);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    FindObjectIDsOfType(TypeOf<TestNamedObject>(), ids, false);
    for (InstanceID found : ids)
        EXPECT_NE(id, found);

    // Deleting null and destroying an ID that no longer has an object must both do nothing.
    DeleteObjectAndUnregister(nullptr);
    DestroyObjectByInstanceID(id, false);
}

TEST_F(ObjectTest, ProduceRefusesAnObjectOutsideTheTargetRangeAndLeavesNoEntry)
{
    // A refused object must not stay behind as a registry entry, so the count is compared around
    // the first call, which fails because TestNamedObject does not derive from GameManager. The
    // later two ask for any Object and are refused for the type itself: NamedObject cannot be
    // produced directly, and null names no class.
    const size_t before = Object::GetLoadedObjectCount();
    EXPECT_EQ(nullptr, Object::Produce(TypeOf<GameManager>(), TypeOf<TestNamedObject>(), kInstanceIDNone,
                                       kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(before, Object::GetLoadedObjectCount());
    EXPECT_EQ(nullptr, Object::Produce(TypeOf<Object>(), TypeOf<NamedObject>(), kInstanceIDNone, kMemBaseObject,
                                       kCreateObjectDefault));
    EXPECT_EQ(nullptr,
              Object::Produce(TypeOf<Object>(), nullptr, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

TEST_F(ObjectTest, FindObjectsOfTypeSortedListsRunTimeIDsBeforeLoadedOnes)
{
    Object* loaded =
        Object::Produce(TypeOf<Object>(), TypeOf<TestSiblingAlpha>(), 100, kMemBaseObject, kCreateObjectDefault);
    Object* runtime = Create<TestSiblingZeta>();
    Object* other = Create<TestNamedObject>();

    dynamic_array<Object*> found(kMemTempAlloc);
    // The search covers TestSiblingBase and what derives from it, so the TestNamedObject is left
    // out. Sorting is by ascending ID, which puts the negative run-time ID ahead of 100.
    FindObjectsOfType(TypeOf<TestSiblingBase>(), found, true);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(runtime, found[0]);
    EXPECT_EQ(loaded, found[1]);
    EXPECT_EQ(loaded, Object::IDToPointer(100));

    // Loading threads register later: no entry until then.
    Object* deferred = Object::Produce(TypeOf<Object>(), TypeOf<TestSiblingAlpha>(), 102, kMemBaseObject,
                                       kCreateObjectFromNonMainThread);
    EXPECT_EQ(nullptr, Object::IDToPointer(102));
    // An ID that has a registered object is set to zero in place: 100 becomes 0, while 102 stays
    // because its object exists but is not registered yet.
    InstanceID pending[] = {100, 102, 0};
    Object::ClearLoadedInstanceIDs(pending, 3);
    EXPECT_EQ(0, pending[0]);
    EXPECT_EQ(102, pending[1]);
    LockObjectRegistry();
    Object::RegisterInstanceIDNoLock(deferred);
    UnlockObjectRegistry();
    EXPECT_EQ(deferred, Object::IDToPointer(102));

    for (Object* object : {loaded, runtime, other, deferred})
        DeleteObjectAndUnregister(object);
}

// A batch this large goes into the tables in their own order instead of the batch's: every object must
// still be found by its ID and in its own class's set, and only there.
TEST_F(ObjectTest, ALargeRegisteredBatchIsFoundByIDAndByClass)
{
    const int kCount = 3000;
    dynamic_array<Object*> batch(kMemTempAlloc);
    for (int i = 0; i < kCount; ++i)
    {
        const RuntimeType* type = i % 3 == 0 ? TypeOf<TestSiblingZeta>() : TypeOf<TestSiblingAlpha>();
        batch.push_back(
            Object::Produce(TypeOf<Object>(), type, 200000 + 2 * i, kMemBaseObject, kCreateObjectFromNonMainThread));
        ASSERT_NE(nullptr, batch.back());
    }
    LockObjectRegistry();
    Object::RegisterInstanceIDsNoLock(batch.data(), batch.size());
    UnlockObjectRegistry();

    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(batch[i], Object::IDToPointer(200000 + 2 * i)) << i;
    dynamic_array<InstanceID> zeta(kMemTempAlloc), alpha(kMemTempAlloc);
    FindObjectIDsOfType(TypeOf<TestSiblingZeta>(), zeta, true);
    FindObjectIDsOfType(TypeOf<TestSiblingAlpha>(), alpha, true);
    ASSERT_EQ(size_t(kCount / 3), zeta.size());
    ASSERT_EQ(size_t(kCount - kCount / 3), alpha.size());
    // Every third object is a Zeta, so the k-th one was made at i = 3k. For k = 2 that is i = 6
    // and ID 200012. Comparing by position needs the sorted search above.
    for (size_t k = 0; k < zeta.size(); ++k)
        EXPECT_EQ(200000 + 6 * (InstanceID)k, zeta[k]);

    for (Object* object : batch)
        DeleteObjectAndUnregister(object);
    EXPECT_EQ(nullptr, Object::IDToPointer(200000));
}

TEST_F(ObjectTest, HideFlagsKeepToTheirSevenBits)
{
    TestNamedObject* object = Create<TestNamedObject>();
    object->SetIsPersistent(true);
    object->SetTemporaryFlag(true);
    // Eight bits go in and seven are kept. The dropped bit must not spill into neighbouring state,
    // which is why the persistent and temporary flags, the memory label and the type index are
    // read again afterwards.
    object->SetHideFlags(0xFF);
    EXPECT_EQ(0x7Fu, object->GetHideFlags());
    EXPECT_TRUE(object->IsDontSaveFlagSet());
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_TRUE(object->GetTemporaryFlag());
    EXPECT_EQ(kMemBaseObject, object->GetMemoryLabel());
    EXPECT_EQ(TypeOf<TestNamedObject>()->runtimeTypeIndex, object->GetRuntimeTypeIndex());
    object->SetHideFlags(0);
    EXPECT_FALSE(object->IsDontSaveFlagSet());
    object->SetIsPersistent(false);
    DeleteObjectAndUnregister(object);
}

TEST_F(ObjectTest, SettingTheSameNameKeepsTheStoredText)
{
    TestNamedObject* object = Create<TestNamedObject>();
    EXPECT_STREQ("", object->GetName());
    object->SetName("A name longer than any common string");
    // The pointer is kept to compare addresses, not text. SetName gets a separate copy with equal
    // characters, so an unchanged address shows that the old text was left in place.
    const char* stored = object->GetName();
    std::string copy = stored;
    object->SetName(copy.c_str());
    EXPECT_EQ(stored, object->GetName());
    object->SetName("Other");
    EXPECT_STREQ("Other", object->GetName());
    DeleteObjectAndUnregister(object);
}

// Event callbacks --------------------------------------------------------------------------------------------

struct EventProbe
{
    Object* target = nullptr;
    std::vector<int> calls;
    EventProbe* removeOnCall = nullptr;
};

// One function serves all the probes, so a registration is told apart by its userData pointer. The
// call is recorded before any removal, so a probe that removes itself still shows the event.
void ProbeCallback(void* userData, Object* sender, int kind)
{
    EventProbe* probe = static_cast<EventProbe*>(userData);
    probe->calls.push_back(kind);
    EXPECT_EQ(probe->target, sender);
    if (probe->removeOnCall != nullptr)
        Object::RemoveEvent(sender, &ProbeCallback, probe->removeOnCall);
}

TEST_F(ObjectTest, EventCallbacksTolerateRemovalDuringInvocationAndHearDestruction)
{
    TestNamedObject* object = Create<TestNamedObject>();
    EventProbe first, second, third;
    first.target = second.target = third.target = object;
    // New nodes go in front: the list reads third, second, first.
    Object::AddEvent(object, &ProbeCallback, &first);
    Object::AddEvent(object, &ProbeCallback, &second);
    Object::AddEvent(object, &ProbeCallback, &third);
    EXPECT_TRUE(Object::HasEvent(object, &ProbeCallback, &second));

    // Third removes first (later in the walk, so it is not called); second removes itself.
    third.removeOnCall = &first;
    second.removeOnCall = &second;
    // Third runs and unlinks first, then second runs and unlinks itself. The walk must cope with
    // losing both its current entry and a later one.
    Object::InvokeEvent(object, 7);
    EXPECT_EQ(std::vector<int>{7}, third.calls);
    EXPECT_EQ(std::vector<int>{7}, second.calls);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_FALSE(Object::HasEvent(object, &ProbeCallback, &first));
    EXPECT_FALSE(Object::HasEvent(object, &ProbeCallback, &second));

    // Without this, third would ask for the removal of first again when the destroy event arrives.
    // Deletion must still notify the listener that is left.
    third.removeOnCall = nullptr;
    DeleteObjectAndUnregister(object);
    EXPECT_EQ((std::vector<int>{7, kObjectWillDestroyEvent}), third.calls);
}

// Lookups on the main thread while another thread assigns run-time IDs, which grows the ID map.
TEST_F(ObjectTest, LookupsStayValidWhileAnotherThreadRegistersObjects)
{
    TestNamedObject* watched = Create<TestNamedObject>();
    const InstanceID watchedID = watched->GetInstanceID();
    std::atomic<bool> done{false};
    std::thread producer(
        [&]
        {
            std::vector<Object*> made;
            for (int i = 0; i < 20000; ++i)
                made.push_back(Object::Produce(TypeOf<Object>(), TypeOf<TestNamedObject>(), kInstanceIDNone,
                                               kMemBaseObject, kCreateObjectDefault));
            // The thread deletes its objects too, so entries are both added and removed during the
            // lookups. The flag is set last to keep the main loop running through all of it.
            for (Object* object : made)
                DeleteObjectAndUnregister(object);
            done = true;
        });
    int mismatches = 0;
    while (!done)
        mismatches += Object::IDToPointer(watchedID) != watched;
    producer.join();
    EXPECT_EQ(0, mismatches);
    DeleteObjectAndUnregister(watched);
}

// Script wrappers ------------------------------------------------------------------------------------------

TEST_F(ObjectTest, DestroyingAnObjectDetachesItsScriptWrapperWhileScriptingIsUp)
{
    scriptingtest::StartScriptRuntime();
    TestGlobalManager* scriptingManager = Create<TestGlobalManager>();
    // The slot is filled before the object gets its wrapper and stays filled until the object is
    // gone, so the deletion runs with a scripting manager in place.
    SetManagerInSlot(ManagerContext::kMonoManager, scriptingManager);
    TestNamedObject* object = Create<TestNamedObject>();
    ScriptingObjectPtr wrapper = scriptingtest::NewWrapper(object);
    object->SetCachedScriptingObject(wrapper);
    EXPECT_EQ(kGCHandleStrongPinned, object->GetScriptingHandle().GetKind());
    EXPECT_EQ(wrapper, object->GetScriptingHandle().GetCachedObject());
    EXPECT_EQ(object, ScriptingObjectGetCachedPtr(wrapper));

    // Scripts then see the object as destroyed.
    DeleteObjectAndUnregister(object);
    EXPECT_EQ(nullptr, ScriptingObjectGetCachedPtr(wrapper));
    DeleteObjectAndUnregister(scriptingManager);
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kMonoManager));
}

TEST_F(ObjectTest, ScriptCallRestrictionsAreRestoredByTheirScope)
{
    // The setter returns the mask that was in force, so a scope can save it and hand it back at
    // its end, as the second call does.
    const uint32_t previous = SetScriptCallRestrictions(kForbidSendMessage);
    EXPECT_EQ(static_cast<uint32_t>(kForbidSendMessage), GetScriptCallRestrictions());
    EXPECT_EQ(static_cast<uint32_t>(kForbidSendMessage), SetScriptCallRestrictions(previous));
    EXPECT_EQ(previous, GetScriptCallRestrictions());
}
} // namespace
