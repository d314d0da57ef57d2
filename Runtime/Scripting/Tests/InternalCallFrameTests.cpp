// The frame of internal-call native ends: reference slots and peers, the string holder, in-place array views,
// engine-object arrays, results, and the exception slot raised only after the call's holders have ended.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"

#include "Tarvik/Array.h"

#include <exception>
#include <string>
#include <thread>

namespace InternalCallFrameTests
{
ScriptingObjectPtr Obj(Tarvik::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
Tarvik::Exception* AsException(ScriptingExceptionPtr exception)
{
    return reinterpret_cast<Tarvik::Exception*>(exception);
}

// Repeats one UTF-16 unit, so the length in units is exact. The units used in these tests are
// ASCII, which makes the UTF-8 size the same number: Units(499, u'a') reads back as 499 bytes.
ScriptingStringPtr Units(size_t count, char16_t unit)
{
    std::u16string text(count, unit);
    return ScriptingStringNewUTF16(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(count));
}

// What a string holder did on a fresh thread, whose temporary allocator starts unused.
struct HolderRun
{
    std::string text;
    bool isNull = false;
    bool cStringIsNull = false;
    size_t peakTempBytes = 0;
    size_t leftTempBytes = 0;
};

// Runs the whole life of a holder on a new thread, so that the peak counter measures this one
// conversion and not what earlier code did on the test's thread. The lambda writes to run by
// reference, so the join has to come before run is returned.
HolderRun ConvertWithHolder(ScriptingStringPtr string)
{
    HolderRun run;
    std::thread worker(
        [&]
        {
            // Sets up this thread's allocators first, since the next line asks for the thread's
            // stack allocator. The 65536 bytes leave ample room for the largest peak expected
            // here, 2000 bytes.
            GetMemoryManager().ThreadInitialize(64 * 1024);
            BaseAllocator* temp = GetMemoryManager().GetCurrentThreadStackAllocator();
            {
                // The inner block ends the holder before the counters are read, so leftTempBytes
                // shows what remains after its destructor.
                ScriptingStringArgument holder(string);
                run.isNull = holder.IsNull();
                run.cStringIsNull = holder.ToCStringOrNull() == nullptr;
                // Copied into a std::string because the text belongs to the holder, which ends
                // with this block, while run is read later.
                run.text = holder.ToUtf8().c_str();
            }
            run.peakTempBytes = temp->GetPeakUsedBytes();
            run.leftTempBytes = temp->GetUsedBytes();
            GetMemoryManager().ThreadCleanup();
        });
    worker.join();
    return run;
}

// Records whether it ended while an exception was on its way (it must not: the frame raises afterwards).
struct EndWitness
{
    // A pointer, because the value is written in the destructor, when the witness itself can no
    // longer be asked.
    int* uncaughtAtEnd;
    // Counts the exceptions in flight on this thread: 0 when the scope is left by a plain return,
    // 1 when it is left by a throw from otherwise normal code.
    ~EndWitness() { *uncaughtAtEnd = std::uncaught_exceptions(); }
};

class InternalCallFrameTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        m_Manager->RebuildEngineClassMaps();
    }
    void TearDown() override
    {
        // Works from instance IDs because a test may already have destroyed some objects, as
        // DestroyedWrapper does. Such an ID finds no object and is skipped, where a kept pointer
        // would dangle and lead to a second destroy.
        for (InstanceID id : m_GameObjects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectHighLevel(gameObject);
        ScriptingBridgeTest::TearDown();
    }
    GameObject& MakeGameObject(const char* name)
    {
        GameObject& gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    // A wrapper whose native object is gone.
    ScriptingObjectPtr DestroyedWrapper()
    {
        // The wrapper has to be made while the object lives. The object is then destroyed through
        // the wrapper's cached pointer, which leaves a reference that is not null but has no
        // native object behind it.
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&MakeGameObject("Gone"));
        DestroyObjectHighLevel(static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper)));
        return wrapper;
    }

    std::vector<InstanceID> m_GameObjects;
};
} // namespace InternalCallFrameTests

namespace InternalCallFrameTests
{

TEST_F(InternalCallFrameTest, StringHolderConvertsOnceOnTheStackUpTo499Units)
{
    struct Case
    {
        const char* name;
        ScriptingStringPtr string;
        std::string expected;
        bool isNull;
        // The temporary allocator's expected peak on the worker thread. It is 0 up to 499 units
        // and 2000 at 500 units, which is four bytes for each unit.
        size_t tempBytes;
    };
    const Case cases[] = {
        {"null", nullptr, "", true, 0},
        {"empty", ScriptingStringNew(""), "", false, 0},
        {"499 units", Units(499, u'a'), std::string(499, 'a'), false, 0},
        {"500 units", Units(500, u'b'), std::string(500, 'b'), false, 2000},
    };
    for (const Case& c : cases)
    {
        HolderRun run = ConvertWithHolder(c.string);
        // Null and empty strings both read as "", so the text alone cannot tell them apart; the
        // two null checks below do that.
        EXPECT_EQ(c.expected, run.text) << c.name;
        EXPECT_EQ(c.isNull, run.isNull) << c.name;
        EXPECT_EQ(c.isNull, run.cStringIsNull) << c.name;
        EXPECT_EQ(c.tempBytes, run.peakTempBytes) << c.name;
        EXPECT_EQ(0u, run.leftTempBytes) << c.name;
    }

    // Converted once: a change of the script string after the first use does not reach the holder's text.
    ScriptingStringPtr string = ScriptingStringNew("abc");
    ScriptingStringArgument holder(string);
    const core::string& first = holder.ToUtf8();
    // Writes straight into the script string's own characters. A holder that converted again would
    // now give "zbc", so "abc" below shows that the first conversion was kept.
    const_cast<uint16_t*>(ScriptingStringGetChars(string))[0] = u'z';
    EXPECT_EQ(&first, &holder.ToUtf8());
    EXPECT_STREQ("abc", holder.ToUtf8().c_str());
}

TEST_F(InternalCallFrameTest, TheExceptionSlotIsRaisedOnlyAfterTheCallsHoldersEnded)
{
    // Starts at a value that uncaught_exceptions cannot return, so the 0 expected at the end also
    // proves that the witness was destroyed.
    int uncaughtAtEnd = -1;
    try
    {
        RunInternalCall(
            [&](ScriptingExceptionPtr& exception) -> int
            {
                // Declared before the string holder and therefore destroyed after it. When the
                // witness records the count, the holder has already ended.
                EndWitness witness{&uncaughtAtEnd};
                // 600 units lie past the 499 that convert without temporary memory, so this holder
                // is one with real clean-up to do before the raise.
                ScriptingStringArgument text(Units(600, u'x'));
                EXPECT_EQ(600u, text.ToUtf8().size());
                // Storing the exception does not leave the body: it runs on to its return, and the
                // 7 is lost because RunInternalCall throws in place of returning it.
                exception = CreateArgumentException("bad %s", "value");
                return 7;
            });
        ADD_FAILURE() << "the stored exception was not raised";
    }
    catch (const Tarvik::ThrownException& thrown)
    {
        ASSERT_NE(nullptr, thrown.As<Tarvik::ArgumentException>());
        EXPECT_EQ("bad value", thrown.Get()->GetMessage()->ToUtf8());
    }
    EXPECT_EQ(0, uncaughtAtEnd);

    // Without an exception the body's result comes back, for results and for nothing.
    EXPECT_EQ(7, RunInternalCall([](ScriptingExceptionPtr&) { return 7; }));
    bool ran = false;
    RunInternalCall([&](ScriptingExceptionPtr&) { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(InternalCallFrameTest, PeersOfNullAndDestroyedObjectsRaiseNullReferenceWithAnEmptyMessage)
{
    GameObject& live = MakeGameObject("Live");
    ScriptingReferenceSlot liveSlot(GetOrCreateScriptingWrapper(&live));
    ScriptingExceptionPtr exception = nullptr;
    // CheckedPeer gives a pointer and reports failure through the slot, while PeerOrRaise gives a
    // reference and so can report failure by throwing alone. For a live object both reach the same
    // native and the slot stays null.
    EXPECT_EQ(&live, CheckedPeer<GameObject>(liveSlot, exception));
    EXPECT_EQ(&live, &PeerOrRaise<GameObject>(liveSlot));
    EXPECT_EQ(nullptr, exception);

    const ScriptingObjectPtr missing[] = {nullptr, DestroyedWrapper()};
    for (ScriptingObjectPtr object : missing)
    {
        ScriptingReferenceSlot slot(object);
        // Cleared for each object, so that the second round cannot pass on the exception left by
        // the first.
        exception = nullptr;
        EXPECT_EQ(nullptr, CheckedPeer<GameObject>(slot, exception));
        ASSERT_NE(nullptr, Tarvik::As<Tarvik::NullReferenceException>(AsException(exception)));
        EXPECT_EQ("", AsException(exception)->GetMessage()->ToUtf8());
        try
        {
            PeerOrRaise<GameObject>(slot);
            ADD_FAILURE() << "no exception raised";
        }
        catch (const Tarvik::ThrownException& thrown)
        {
            ASSERT_NE(nullptr, thrown.As<Tarvik::NullReferenceException>());
            EXPECT_EQ("", thrown.Get()->GetMessage()->ToUtf8());
        }
    }

    // A native record's owner: a null object or a zero address names "_zorva_self".
    ScriptingReferenceSlot noRecord(DestroyedWrapper());
    exception = nullptr;
    EXPECT_EQ(nullptr, CheckedNativeRecord<int>(noRecord, exception));
    // The failure differs from that of a peer: CheckedNativeRecord stores an ArgumentNullException
    // with a parameter name, where CheckedPeer stores a NullReferenceException with an empty
    // message.
    auto* argumentNull = Tarvik::As<Tarvik::ArgumentNullException>(AsException(exception));
    ASSERT_NE(nullptr, argumentNull);
    EXPECT_EQ("_zorva_self", argumentNull->GetParamName()->ToUtf8());
}

TEST_F(InternalCallFrameTest, PlainArraysAreViewedInPlaceAndMissingOnesAreEmpty)
{
    auto* bytes = Tarvik::Array<uint8_t>::New(3);
    (*bytes)[2] = 9;
    dynamic_array<uint8_t> view(kMemTempAlloc);
    view.push_back(1); // its own block is freed when the view replaces it
    ScriptingArrayArgument<uint8_t>(Obj(bytes)).ViewInto(view);
    // The same address proves that nothing was copied. The view does not own the block, so it must
    // not be used once the script array is gone.
    EXPECT_EQ(bytes->Items(), view.data());
    EXPECT_EQ(3u, view.size());
    EXPECT_FALSE(view.owns_data());
    EXPECT_EQ(9, view[2]);

    // The view still shows the three bytes when the loop starts, so the null array has to reset it
    // and not merely leave it alone. An existing array of length 0 also gives a null data pointer.
    const ScriptingArrayPtr empties[] = {nullptr, Obj(Tarvik::Array<uint8_t>::New(0))};
    for (ScriptingArrayPtr array : empties)
    {
        ScriptingArrayArgument<uint8_t>(array).ViewInto(view);
        EXPECT_EQ(nullptr, view.data());
        EXPECT_EQ(0u, view.size());
    }

    ScriptingExceptionPtr exception = nullptr;
    EXPECT_TRUE(ScriptingArrayArgument<uint8_t>(Obj(bytes)).Require("points", exception));
    // A false result tells the native end to stop, with the slot already filled; the name passed
    // in becomes the exception's parameter name.
    EXPECT_FALSE(ScriptingArrayArgument<uint8_t>(nullptr).Require("points", exception));
    auto* argumentNull = Tarvik::As<Tarvik::ArgumentNullException>(AsException(exception));
    ASSERT_NE(nullptr, argumentNull);
    EXPECT_EQ("points", argumentNull->GetParamName()->ToUtf8());
}

TEST_F(InternalCallFrameTest, EngineObjectArraysGoThroughTheirNativesAndBack)
{
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    ScriptingObjectPtr wrapperA = GetOrCreateScriptingWrapper(&a);
    ScriptingObjectPtr elements[] = {wrapperA, nullptr, DestroyedWrapper()};
    ScriptingArrayPtr array = ScriptingArrayFromRefs(elements, 3, ScriptingObjectGetClass(wrapperA));

    ScriptingObjectArrayArgument holder(array);
    // Asserted because the lines below index up to 2. Null and destroyed elements keep their
    // places as null natives, so index i in the list matches index i in the script array.
    ASSERT_EQ(3u, holder.Natives().size());
    EXPECT_EQ(&a, holder.Natives()[0]);
    EXPECT_EQ(nullptr, holder.Natives()[1]);
    EXPECT_EQ(nullptr, holder.Natives()[2]);

    holder.Natives()[0] = nullptr;
    holder.Natives()[1] = &b;
    // Changes to the native list reach the script array through this call: element 0 goes from A
    // to null and element 1 from null to B's wrapper.
    holder.WriteBack();
    EXPECT_EQ(nullptr, ScriptingArrayGetRef(array, 0));
    EXPECT_EQ(GetOrCreateScriptingWrapper(&b), ScriptingArrayGetRef(array, 1));

    // Results: wrappers and strings element by element; an empty result is an array, never null.
    Object* objects[] = {&b, nullptr};
    ScriptingArrayPtr wrappers = ScriptingWrapperArrayResult(objects, 2, ScriptingObjectGetClass(wrapperA));
    ASSERT_EQ(2, ScriptingArrayLength(wrappers));
    EXPECT_EQ(GetOrCreateScriptingWrapper(&b), ScriptingArrayGetRef(wrappers, 0));
    EXPECT_EQ(nullptr, ScriptingArrayGetRef(wrappers, 1));
    const core::string texts[] = {core::string("one"), core::string("")};
    ScriptingArrayPtr strings = ScriptingStringArrayResult(texts, 2);
    ASSERT_EQ(2, ScriptingArrayLength(strings));
    EXPECT_EQ("one", ScriptingStringToUtf8(ScriptingArrayGetRef(strings, 0)));
    EXPECT_NE(nullptr, ScriptingWrapperArrayResult(nullptr, 0, ScriptingObjectGetClass(wrapperA)));
}

TEST_F(InternalCallFrameTest, ValueArrayResultsCopyTheirElementsOrReportAMissingClass)
{
    const float values[] = {1, 2, 3, 4, 5, 6};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingArrayPtr vectors = ScriptingValueArrayResult("ZorvaEngine", "Vector3", values, 12, 2, exception);
    ASSERT_NE(nullptr, vectors);
    EXPECT_EQ(nullptr, exception);
    ASSERT_EQ(2, ScriptingArrayLength(vectors));
    // The six floats make two elements of 12 bytes, three floats each. Element 1 starts at
    // values[3], so its third float is values[5], which is 6.
    EXPECT_EQ(6.0f, static_cast<const float*>(ScriptingArrayElementPtr(vectors, 12, 1))[2]);
    // A null source is accepted when the count is 0, and the result is an empty array and not
    // null.
    ScriptingArrayPtr none = ScriptingValueArrayResult("ZorvaEngine", "Vector3", nullptr, 12, 0, exception);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, ScriptingArrayLength(none));

    EXPECT_EQ(nullptr, ScriptingValueArrayResult("ZorvaEngine", "NoSuchValue", values, 12, 2, exception));
    ASSERT_NE(nullptr, Tarvik::As<Tarvik::ArgumentException>(AsException(exception)));
    EXPECT_EQ("Cannot unmarshal. No scripting class type for element!", AsException(exception)->GetMessage()->ToUtf8());
    m_Log->Clear(); // the lookup's own "Unable to find type" entry
}
} // namespace InternalCallFrameTests
