/*
 * Checks how the persistent manager turns a path and a local identifier into an instance ID, and
 * that ID into a loaded object. A test describes a file with a SerializedFileWriter, stores it in
 * the fixture's folder and then asks the manager for IDs, objects or streams. Where reading and
 * integration are driven separately, an object is first produced and read, and becomes visible to
 * the normal lookup and awake only after integration. Objects fetched through the fixture's lookup
 * helper are destroyed at teardown, so a test that loads something has to fetch it that way or
 * destroy it itself.
 */
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoadingEngineTest.h"

namespace
{
// Fixture that keeps the IDs of loaded records and destroys them before the engine fixture goes
// down.
class PersistentManagerTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
    }
    void TearDown() override
    {
        // Runs before the base TearDown, while the engine is still up. An ID may be listed twice,
        // or its object may already be gone; destroying by ID is also used on an unloaded object
        // in a test below. The true flag drops the ID's mapping as well.
        for (InstanceID id : m_Loaded)
            DestroyObjectByInstanceID(id, true);
        LoadingEngineTest::TearDown();
    }
    void Write(const char* name, const SerializedFileWriter& writer)
    {
        const std::vector<uint8_t> bytes = writer.Write();
        // Building the string from an iterator pair keeps zero bytes, which would end a string
        // made from a plain char pointer.
        m_Folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Finds a record that is already loaded and notes its ID for teardown. It never triggers a
    // load, so a null result means that the object is not integrated or is not a TestRecord. Each
    // successful call adds the ID again.
    TestRecord* Loaded(InstanceID id)
    {
        TestRecord* record = object_cast<TestRecord>(Object::IDToPointer(id));
        if (record != nullptr)
            m_Loaded.push_back(id);
        return record;
    }

    std::vector<InstanceID> m_Loaded;
};

// Two older stored layouts of TestRecord, as two builds would have written them: one has a note before a
// renamed value and a double scale, the other a flag before a 16-bit value and no scale.
struct RecordLayoutWithNote
{
    // Its variable length comes first on purpose: it moves the members behind it.
    core::string m_Note;
    int32_t m_OldValue = 0;
    double m_Scale = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Note, "m_Note");
        transfer.Transfer(m_OldValue, "m_OldValue");
        transfer.Transfer(m_Scale, "m_Scale");
    }
};
struct RecordLayoutWithFlag
{
    uint8_t m_Flag = 0;
    uint16_t m_Value = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Flag, "m_Flag");
        // Pads after the one-byte flag so that the value starts on a 4-byte boundary. The tree
        // pass and the write pass both run this function, so the stored tree describes the same
        // padding that the bytes contain.
        transfer.Align();
        transfer.Transfer(m_Value, "m_Value");
    }
};

// A file of TestRecord objects stored in the layout's form, its tree held by the caller.
template <class Layout> SerializedFileWriter StoredLayoutFile(TypeTree& tree, const std::vector<Layout>& objects)
{
    TypeTreeBuilder builder(tree, 0);
    // The root is named TestRecord although the fields are the layout's. That makes the file look
    // like another build's form of the same class, which the loader has to match field by field.
    builder.BeginTransfer("Base", "TestRecord", nullptr, kNoTransferFlags);
    // Only the names and types of the probe's fields matter to the builder, so a default-made
    // object is enough.
    Layout probe;
    probe.Transfer(builder);
    builder.EndTransfer();
    SerializedFileWriter writer = TestRecordFile();
    // The writer keeps only a pointer, so the caller's tree has to outlive every later Write call
    // on the returned writer.
    writer.types[0].tree = &tree;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        // Transfer is not const, since the same function also serves reading, so a copy of the
        // const element is written.
        Layout object = objects[i];
        object.Transfer(write);
        // The cached writer has to finish before the bytes are copied below; until then the array
        // need not hold everything written.
        write.GetCachedWriter().FinishWriting();
        SerializedFileWriter::Object stored;
        // Identifiers start at 1 because 0 stands for a null reference. Object i of the vector is
        // therefore loaded as i + 1.
        stored.localIdentifier = (int64_t)i + 1;
        stored.bytes.assign(bytes.begin(), bytes.end());
        writer.objects.push_back(stored);
    }
    return writer;
}

// Each file's objects are read through the plan made for its own stored tree, also when the objects of the
// two files are loaded in turns: renamed, converted and missing fields come out as each layout stored them.
TEST_F(PersistentManagerTest, TwoFilesWithTwoStoredLayoutsOfOneClassAreEachReadThroughTheirOwnLayout)
{
    // Allows the stored m_OldValue to fill m_Value. Only the noted file depends on it, as the
    // flagged one already stores the current name.
    RegisterAllowNameConversion("TestRecord", "m_OldValue", "m_Value");
    std::vector<RecordLayoutWithNote> noted;
    std::vector<RecordLayoutWithFlag> flagged;
    for (int i = 0; i < 4; ++i)
    {
        RecordLayoutWithNote note;
        // Notes of different lengths: the members after them lie at other offsets in every object.
        note.m_Note = std::string((size_t)(i * 5), 'n').c_str();
        // The noted values run from 10 to 13 and the flagged ones from 1000 to 1003, so a record
        // read from the wrong file or through the wrong layout cannot pass by chance.
        note.m_OldValue = 10 + i;
        // Halves such as 0.5 and 3.5 are exact in double and in float, so the narrowed result can
        // be compared exactly.
        note.m_Scale = 0.5 + i;
        noted.push_back(note);
        RecordLayoutWithFlag flag;
        flag.m_Flag = (uint8_t)i;
        flag.m_Value = (uint16_t)(1000 + i);
        flagged.push_back(flag);
    }
    // Declared ahead of the Write calls because the writers point to these trees while they
    // produce their bytes.
    TypeTree notedTree, flaggedTree;
    Write("noted.assets", StoredLayoutFile(notedTree, noted));
    Write("flagged.assets", StoredLayoutFile(flaggedTree, flagged));

    PersistentManager& manager = GetPersistentManager();
    LogCapture log;
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const InstanceID notedID = manager.InstanceIDForPathAndLocalID("noted.assets", i + 1);
        const InstanceID flaggedID = manager.InstanceIDForPathAndLocalID("flagged.assets", i + 1);
        // The loads alternate between the files. A read plan kept per class instead of per stored
        // tree would already fail on the second load.
        manager.LoadByInstanceID(notedID);
        manager.LoadByInstanceID(flaggedID);
        TestRecord* fromNoted = Loaded(notedID);
        TestRecord* fromFlagged = Loaded(flaggedID);
        ASSERT_NE(nullptr, fromNoted);
        ASSERT_NE(nullptr, fromFlagged);
        EXPECT_EQ(10 + i, fromNoted->m_Value);
        EXPECT_EQ(0.5f + (float)i, fromNoted->m_Scale);
        EXPECT_EQ(kInstanceIDNone, fromNoted->m_Other);
        EXPECT_EQ(1000 + i, fromFlagged->m_Value);
        // The flagged layout stores no scale, so -1 cannot have come from the file.
        EXPECT_EQ(-1.0f, fromFlagged->m_Scale);
        EXPECT_EQ(kInstanceIDNone, fromFlagged->m_Other);
    }
    // Renaming, narrowing and skipping fields are normal here, so none of the eight loads may log
    // a message.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PersistentManagerTest, PathsAreFoldedForLookupAndKeptAsFirstGiven)
{
    PersistentManager& manager = GetPersistentManager();
    // True registers an unknown path, while false only looks it up and gives -1 when it is not
    // known, as in the last check.
    const int32_t index = manager.PathToFileIndex("Assets/Level.assets", true);
    EXPECT_EQ(index, manager.PathToFileIndex("assets/LEVEL.assets", true));
    // The lookup with other letter case must not replace the spelling that was stored first.
    EXPECT_EQ("Assets/Level.assets", manager.FileIndexToPath(index));
    EXPECT_EQ(-1, manager.PathToFileIndex("other.assets", false));
}

TEST_F(PersistentManagerTest, LoadingAnObjectLoadsAndAwakesWhatItReferencesInAnotherFile)
{
    SerializedFileWriter b = TestRecordFile();
    b.objects.push_back(TestRecordObject(7, 70, 7.5f));
    Write("b.assets", b);
    SerializedFileWriter a = TestRecordFile();
    SerializedFileWriter::External external;
    external.path = "b.assets";
    a.externals.push_back(external);
    // The last two arguments are the reference: file number 1, the first entry of the externals,
    // and local identifier 7 in it. File number 0 would mean the file itself.
    a.objects.push_back(TestRecordObject(1, 10, 1.5f, 1, 7));
    Write("a.assets", a);

    PersistentManager& manager = GetPersistentManager();
    const InstanceID aID = manager.InstanceIDForPathAndLocalID("a.assets", 1);
    // Capturing starts before the load so that a message about either file is caught.
    LogCapture log;
    Object* loaded = manager.LoadByInstanceID(aID);
    EXPECT_TRUE(log.Entries().empty());
    TestRecord* recordA = Loaded(aID);
    ASSERT_NE(nullptr, recordA);
    EXPECT_EQ(loaded, recordA);
    EXPECT_EQ(10, recordA->m_Value);
    // The stored pair (1, 7) has become the same instance ID that a direct request for b.assets
    // and 7 gives.
    EXPECT_EQ(manager.InstanceIDForPathAndLocalID("b.assets", 7), recordA->m_Other);
    // The helper does not load, so finding the second record proves that loading the first one
    // brought it in.
    TestRecord* recordB = Loaded(recordA->m_Other);
    ASSERT_NE(nullptr, recordB);
    EXPECT_EQ(recordB, recordA->m_OtherObject);
    EXPECT_EQ(70, recordB->m_Value);
    // Exactly one awake each: being reached through a reference must not awake a record a second
    // time.
    EXPECT_EQ(1, recordA->m_AwakeCount);
    EXPECT_EQ(1, recordB->m_AwakeCount);
    EXPECT_TRUE(recordA->IsPersistent());
    EXPECT_TRUE(recordB->IsPersistent());
    // No object is left waiting for integration once LoadByInstanceID returns.
    EXPECT_EQ(0u, manager.GetIntegrationCount());
}

TEST_F(PersistentManagerTest, WholeFileWithPreallocatedIDsUsesFirstPlusTwiceTheLocalIdentifier)
{
    SerializedFileWriter file = TestRecordFile();
    // The gap between 2 and 5 shows that IDs follow the local identifier and not the position in
    // the file.
    for (int64_t id : {1, 2, 5})
        file.objects.push_back(TestRecordObject(id, static_cast<int32_t>(id * 10), 1.0f));
    Write("whole.assets", file);

    PersistentManager& manager = GetPersistentManager();
    // An ID handed out earlier: the range lies above it.
    const InstanceID earlier = manager.InstanceIDForPathAndLocalID("other.assets", 3);
    std::vector<Object*> read;
    LoadProgress progress;
    float shown = 0.0f;
    progress.progressOut = &shown;
    // The callback is a plain function with a user pointer, so the lambda captures nothing and the
    // vector is passed through that pointer. The vector has to live as long as the progress object
    // is in use.
    progress.objectLoadedCallbacks.push_back(
        {[](Object* object, void* user) { static_cast<std::vector<Object*>*>(user)->push_back(object); }, &read});
    ASSERT_EQ(0, manager.ReadWholeFile("whole.assets", nullptr, nullptr, -1, 1, progress, kLockFlagNone));
    ASSERT_EQ(3u, read.size());
    // IDs advance in steps of two, so the range starts two above the earlier one. If that were 2,
    // first would be 4 and the objects would get 4 + 2*1 = 6, 4 + 2*2 = 8 and 4 + 2*5 = 14.
    const InstanceID first = earlier + 2;
    EXPECT_EQ(first + 2, read[0]->GetInstanceID());
    EXPECT_EQ(first + 4, read[1]->GetInstanceID());
    EXPECT_EQ(first + 10, read[2]->GetInstanceID());
    // Reading alone brings the progress to 0.9; integration has not run yet.
    EXPECT_FLOAT_EQ(0.9f, shown);
    SerializedObjectIdentifier identifier;
    for (Object* object : read)
    {
        // Once the read is over, an ID from the range no longer names a place in a file, and for
        // the same reason the object does not count as persistent.
        EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), identifier));
        EXPECT_FALSE(object->IsPersistent());
        EXPECT_EQ(nullptr, Object::IDToPointer(object->GetInstanceID())); // not yet integrated
    }
    // From here on the normal lookup finds the objects, each of them awakened once.
    manager.IntegrateAll();
    for (InstanceID id : {first + 2, first + 4, first + 10})
    {
        TestRecord* record = Loaded(id);
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(1, record->m_AwakeCount);
    }
    EXPECT_EQ(50, Loaded(first + 10)->m_Value);
}

TEST_F(PersistentManagerTest, MissingStreamIsRetriedAndGivesNothing)
{
    PersistentManager& manager = GetPersistentManager();
    LoadProgress progress;
    // A result of 1 reports the absent file; a successful whole-file read returns 0.
    EXPECT_EQ(1, manager.ReadWholeFile("late.assets", nullptr, nullptr, -1, 0, progress, kLockFlagNone));
    // An ID is handed out for a file that does not exist yet, and it stays valid until the file
    // appears.
    const InstanceID id = manager.InstanceIDForPathAndLocalID("late.assets", 1);
    EXPECT_EQ(nullptr, manager.LoadByInstanceID(id));
    EXPECT_FALSE(manager.CanLoadObject(id));

    SerializedFileWriter file = TestRecordFile();
    file.objects.push_back(TestRecordObject(1, 3, 1.0f));
    Write("late.assets", file);
    // The failed attempts above must not be remembered: the same ID works as soon as the file is
    // there.
    EXPECT_TRUE(manager.CanLoadObject(id));
    ASSERT_NE(nullptr, manager.LoadByInstanceID(id));
    EXPECT_EQ(3, Loaded(id)->m_Value);
}

TEST_F(PersistentManagerTest, DetachedObjectIsNeverListedOrLoadedAgain)
{
    SerializedFileWriter file = TestRecordFile();
    file.objects.push_back(TestRecordObject(1, 1, 1.0f));
    file.objects.push_back(TestRecordObject(2, 2, 1.0f));
    Write("d.assets", file);
    PersistentManager& manager = GetPersistentManager();
    const InstanceID id = manager.InstanceIDForPathAndLocalID("d.assets", 2);
    ASSERT_NE(nullptr, manager.LoadByInstanceID(id));
    // The object outlives the detaching under its old ID, so it is noted for teardown here.
    Loaded(id);
    // Cuts the link between object and file: the object stays in memory but stops being
    // persistent.
    manager.DetachObject(id, 1);
    EXPECT_FALSE(Object::IDToPointer(id)->IsPersistent());

    dynamic_array<int64_t> listed(kMemTempAlloc);
    manager.ListLocalIDs("d.assets", listed);
    ASSERT_EQ(1u, listed.size());
    EXPECT_EQ(1, listed[0]);
    // The pair has lost its old mapping, so asking again creates a new ID. That ID cannot be
    // loaded, although the file on disk still stores the object.
    const InstanceID again = manager.InstanceIDForPathAndLocalID("d.assets", 2);
    EXPECT_NE(id, again);
    EXPECT_FALSE(manager.CanLoadObject(again));
}

// The object base's lookups and destruction paths go through the manager.
TEST_F(PersistentManagerTest, ObjectLookupsLoadThroughTheManagerAndDestructionForgetsTheMapping)
{
    SerializedFileWriter file = TestRecordFile();
    for (int64_t id : {1, 2, 3})
        file.objects.push_back(TestRecordObject(id, static_cast<int32_t>(id), 1.0f));
    Write("o.assets", file);
    PersistentManager& manager = GetPersistentManager();
    const InstanceID first = manager.InstanceIDForPathAndLocalID("o.assets", 1);
    const InstanceID second = manager.InstanceIDForPathAndLocalID("o.assets", 2);
    const InstanceID third = manager.InstanceIDForPathAndLocalID("o.assets", 3);
    // The file holds no object 9. An ID is given all the same, because handing one out does not
    // look into the file.
    const InstanceID unknown = manager.InstanceIDForPathAndLocalID("o.assets", 9);

    // Null and negative IDs have to end in a null result instead of a search for a file.
    for (InstanceID id : {0, -5, -12})
        EXPECT_EQ(nullptr, LoadObjectByInstanceID(id)) << id;
    EXPECT_TRUE(Object::IsInstanceIDAvailable(first)); // loadable, not loaded
    EXPECT_FALSE(Object::IsInstanceIDAvailable(unknown));
    EXPECT_EQ(nullptr, Object::IDToPointer(first));
    Object* loaded = LoadObjectByInstanceID(first);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(loaded, Loaded(first));
    // A second request returns the object already in memory and does not make another one.
    EXPECT_EQ(loaded, LoadObjectByInstanceID(first));

    // Produced for a reference but not yet integrated: only the locked lookup finds it.
    Object* pending = manager.ProduceForReference(second, kLockFlagNone);
    ASSERT_NE(nullptr, pending);
    EXPECT_EQ(nullptr, Object::IDToPointer(second));
    EXPECT_EQ(pending, Object::IDToPointerLocked(second));
    // The order counts: the object is produced first, its data is read next, and integration then
    // publishes it. The pointer stays the same throughout, which the check below relies on.
    manager.ReadRequestedReferences(kLockFlagNone);
    manager.IntegrateAll();
    ASSERT_EQ(pending, Loaded(second));

    // Destroying a loaded object drops its mapping; the file still has it under a new ID.
    DeleteObjectAndUnregister(loaded);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(first, identifier));
    EXPECT_FALSE(Object::IsInstanceIDAvailable(first));
    // Asking again for the destroyed object's pair creates a new mapping, unlike after detaching,
    // where the new ID cannot be loaded.
    const InstanceID reloaded = manager.InstanceIDForPathAndLocalID("o.assets", 1);
    EXPECT_NE(first, reloaded);
    EXPECT_TRUE(manager.CanLoadObject(reloaded));

    // By ID: the flag decides, whether or not an object is loaded under it.
    DestroyObjectByInstanceID(second, false);
    EXPECT_TRUE(manager.InstanceIDToSerializedObjectIdentifier(second, identifier));
    // This one was never loaded, and true still removes its mapping, after which it can no longer
    // be loaded by that ID.
    DestroyObjectByInstanceID(third, true);
    EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(third, identifier));
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(third));
}

TEST_F(PersistentManagerTest, ExternalStreamsAreOpenedOnceAndKeptByIdleClosing)
{
    SerializedFileWriter file = TestRecordFile();
    file.objects.push_back(TestRecordObject(1, 1, 1.0f));
    Write("x.assets", file);
    Write("y.assets", file);
    Write("z.assets", file);
    PersistentManager& manager = GetPersistentManager();
    EXPECT_TRUE(manager.OpenExternalStream("ext", m_Folder.Path("x.assets").c_str(), 0, 0, 0xFFFFFFFFu));
    {
        // The inner scope ends this capture before the one for the idle closing begins, so the two
        // do not overlap.
        LogCapture log;
        EXPECT_FALSE(manager.OpenExternalStream("ext", m_Folder.Path("x.assets").c_str(), 0, 0, 0xFFFFFFFFu));
        EXPECT_EQ(1, log.Count("Trying to load a stream which is already loaded."));
    }
    // Asking for a file by path opens it, which gives the closing call two ordinary streams to
    // close.
    ASSERT_NE(nullptr, manager.FileAtPath("y.assets"));
    ASSERT_NE(nullptr, manager.FileAtPath("z.assets"));
    LogCapture log;
    manager.CloseIdleStreams();
    // The two closed files are y.assets and z.assets. The one that remains is the external stream,
    // which is kept although no object of it is loaded.
    EXPECT_NE(std::string::npos, log.Console().find("Unloading 2 Unused Serialized files (Serialized files now loaded: 1)"));
    EXPECT_TRUE(manager.IsStreamOpen("ext"));
    EXPECT_FALSE(manager.IsStreamOpen("y.assets"));
    EXPECT_TRUE(manager.IsExternalStreamPath("ext"));
}

TEST_F(PersistentManagerTest, ObjectListsReadFileByFileForwardAndSkipWhatIsLoaded)
{
    SerializedFileWriter first = TestRecordFile();
    SerializedFileWriter second = TestRecordFile();
    for (int64_t id : {1, 2})
    {
        // Values tell file and identifier apart: 11 and 12 belong to the first file, 21 and 22 to
        // the second.
        first.objects.push_back(TestRecordObject(id, static_cast<int32_t>(10 + id), 1.0f));
        second.objects.push_back(TestRecordObject(id, static_cast<int32_t>(20 + id), 1.0f));
    }
    Write("first.assets", first);
    Write("second.assets", second);
    PersistentManager& manager = GetPersistentManager();
    const InstanceID loaded = manager.InstanceIDForPathAndLocalID("first.assets", 1);
    ASSERT_NE(nullptr, manager.LoadByInstanceID(loaded));
    // The file stores 11, so a repeated read of this object would overwrite 99 and be noticed at
    // the end.
    Loaded(loaded)->m_Value = 99;
    // IDs of the second file are handed out first, so sorting by file puts the first file first.
    const InstanceID ids[] = {manager.InstanceIDForPathAndLocalID("second.assets", 2),
                              manager.InstanceIDForPathAndLocalID("second.assets", 1),
                              manager.InstanceIDForPathAndLocalID("first.assets", 2), loaded, 12345};
    std::vector<int32_t> order;
    LoadProgress progress;
    // Counts all five requested IDs, including the two that will not be read.
    progress.total = 5;
    progress.objectLoadedCallbacks.push_back({[](Object* object, void* user)
                                              { static_cast<std::vector<int32_t>*>(user)->push_back(
                                                    static_cast<TestRecord*>(object)->m_Value); },
                                              &order});
    manager.ReadObjectList(ids, 5, progress, true, kLockFlagNone);
    // The request order was 22, 21, 12. The read goes file by file and upward within a file, and
    // skips the loaded object and the unknown ID 12345.
    EXPECT_EQ((std::vector<int32_t>{12, 21, 22}), order);
    // Skipped entries count as done too; otherwise the progress would stop at 3 of 5.
    EXPECT_EQ(5.0f, progress.loaded);
    manager.IntegrateAll();
    EXPECT_EQ(99, Loaded(loaded)->m_Value); // not read again
    // The first three IDs are the objects just read, and fetching them notes them for teardown.
    // The loaded one was noted before, and the last one has no object.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(nullptr, Loaded(ids[i]));
}

TEST_F(PersistentManagerTest, ReloadReadsTheFileAgainOrExplainsWhyNot)
{
    SerializedFileWriter file = TestRecordFile();
    file.objects.push_back(TestRecordObject(1, 7, 1.0f));
    Write("r.assets", file);
    PersistentManager& manager = GetPersistentManager();
    const InstanceID id = manager.InstanceIDForPathAndLocalID("r.assets", 1);
    ASSERT_NE(nullptr, manager.LoadByInstanceID(id));
    TestRecord* record = Loaded(id);
    // Spoils the value in memory so that the 7 seen after the reload can only come from the file.
    record->m_Value = 0;
    EXPECT_TRUE(manager.ReloadObject(*record));
    EXPECT_EQ(7, record->m_Value);
    // One awake came from the load and the second from the reload, which refills the same object.
    EXPECT_EQ(2, record->m_AwakeCount);

    // Made in code, this record has no place in any file, so it gets the first of the two
    // messages.
    TestRecord* fresh = CreateObjectFromCode<TestRecord>();
    LogCapture log;
    EXPECT_FALSE(manager.ReloadObject(*fresh));
    EXPECT_EQ(1, log.Count("Trying to reload asset from disk that is not stored on disk"));
    DeleteObjectAndUnregister(fresh);
    // The record is still in memory, but its entry in the file now counts as gone. The reload
    // therefore fails with the other message, and the record itself survives.
    manager.MarkLocalIDDestroyed(id);
    EXPECT_FALSE(manager.ReloadObject(*record));
    EXPECT_EQ(1, log.Count("Trying to reload asset but can't find object on disk"));
}

TEST_F(PersistentManagerTest, BuiltinResourcesNameOpensWithItsOptionAndRedirectsAreFollowed)
{
    SerializedFileWriter file = TestRecordFile(false, false);
    file.objects.push_back(TestRecordObject(1, 1, 1.0f));
    // The folder has to exist before a file is written into it.
    std::filesystem::create_directory(m_Folder.Path("LIBRARY"));
    Write("LIBRARY/ZORVA DEFAULT RESOURCES", file);
    Write("plain.assets", file);
    Write("real.assets", file);
    PersistentManager& manager = GetPersistentManager();
    SerializedFile* builtin = manager.FileAtPath("LIBRARY/ZORVA DEFAULT RESOURCES");
    ASSERT_NE(nullptr, builtin);
    // Both files hold the same bytes, so the option can only come from the path under which the
    // file is opened.
    EXPECT_NE(0u, builtin->GetOptions() & TransferBuiltinResources);
    SerializedFile* plain = manager.FileAtPath("plain.assets");
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(0u, plain->GetOptions() & TransferBuiltinResources);

    // No file and no redirect exist yet, so the lookup gives null. That result must not stick,
    // because the same path is asked for again below.
    EXPECT_EQ(nullptr, manager.FileAtPath("virtual.assets"));
    // Registered with a capital letter and looked up without one: redirect names ignore case, as
    // other paths do.
    manager.SetPathRedirect("Virtual.assets", m_Folder.Path("real.assets").c_str());
    EXPECT_NE(nullptr, manager.FileAtPath("virtual.assets"));
    manager.SetPathRedirect("VIRTUAL.assets", "");
    // The name resolves into the test folder again and no longer to real.assets.
    EXPECT_EQ(core::string(m_Folder.Path("virtual.assets").c_str()), manager.ResolvePath("virtual.assets"));
}

TEST_F(PersistentManagerTest, UnknownFileNumberOrZeroIdentifierIsNull)
{
    PersistentManager& manager = GetPersistentManager();
    const int32_t index = manager.PathToFileIndex("n.assets", true);
    // Identifier 0 is null whatever the file number is.
    EXPECT_EQ(0, manager.LocalIdentifierToInstanceID(index, 0, 0));
    // The file has no externals, so number 4 names no file and the reference becomes null.
    EXPECT_EQ(0, manager.LocalIdentifierToInstanceID(index, 4, 10));
    // This overload takes its context from the file being read, and there is none at this point.
    EXPECT_EQ(0, manager.LocalIdentifierToInstanceID(3, 10)); // no file is being read
    // Number 0 is the file itself. An ID is created from the path index alone, although no
    // n.assets was written.
    EXPECT_NE(0, manager.LocalIdentifierToInstanceID(index, 0, 10));
}
} // namespace
