// The runtime facade's own rules: UTF-8 text, method search, GC handles, value-type targets, the liveness
// walk and the playable checks.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/TextUtil.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include "Tarvik/GC.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace FacadeTests
{
// Its Do shares a name with the overloads in Finder. C++ would hide it there, but a search by name
// and parameter count goes on to the base class and can find it.
class FinderBase : public Tarvik::Object
{
    TARVIK_CLASS(FinderBase, Tarvik::Object)

public:
    void Inherited(int32_t) {}
    void Do(int32_t) {}
};

class Finder : public FinderBase
{
    TARVIK_CLASS(Finder, FinderBase)

public:
    void Do(float, float) {}
    // Has a C++ name of its own so that &Finder::Do stays unambiguous; the registration gives it
    // the script name "Do".
    static void Do3(int32_t, int32_t, int32_t) {}
};

// A holder whose second member the runtime does not know about.
class Holder : public Tarvik::Object
{
    TARVIK_CLASS(Holder, Tarvik::Object)

public:
    TestCore::ZObject* known = nullptr;
    TestCore::ZObject* unregistered = nullptr;
    Tarvik::List<Tarvik::Object*>* list = nullptr;
};
} // namespace FacadeTests

using namespace FacadeTests;

TARVIK_REGISTER(FinderBase, "BridgeTests.dll", "Tests", "FinderBase")
{
    r.Method("Inherited", &FinderBase::Inherited);
    r.Method("Do", &FinderBase::Do);
}
TARVIK_REGISTER(Finder, "BridgeTests.dll", "Tests", "Finder")
{
    // Exists as an open generic definition only, so a search for "Make" has a name to meet and
    // must still return null.
    r.GenericDefinition("Make", 1);
    // The order of these two lines matters: a search with count -1 takes the first "Do", and the
    // test expects the one with two parameters.
    r.Method("Do", &Finder::Do);
    r.Method("Do", &Finder::Do3);
}
TARVIK_REGISTER(Holder, "BridgeTests.dll", "Tests", "Holder")
{
    // The member named unregistered is left out on purpose. The liveness walk has to find its
    // object all the same.
    r.Field("known", &Holder::known);
    r.Field("list", &Holder::list);
}

namespace
{
class ScriptingFacadeTest : public ScriptingBridgeTest
{
protected:
    static ScriptingClassPtr Class(Tarvik::Class* klass) { return reinterpret_cast<ScriptingClassPtr>(klass); }
    static ScriptingObjectPtr Obj(Tarvik::Object* object) { return reinterpret_cast<ScriptingObjectPtr>(object); }
};

// Runs the conversion on a fresh thread, whose temporary allocator starts unused, and reports how many
// temporary bytes it took at most and how many it left behind.
struct ConversionRun
{
    std::string text;
    size_t peakTempBytes = 0;
    size_t leftTempBytes = 0;
};

ConversionRun ConvertOnFreshThread(ScriptingStringPtr string)
{
    ConversionRun run;
    std::thread worker(
        [&]
        {
            // Gives the new thread its temporary allocator of 64 KiB. It has to come before the
            // allocator is asked for on the next line.
            GetMemoryManager().ThreadInitialize(64 * 1024);
            BaseAllocator* temp = GetMemoryManager().GetCurrentThreadStackAllocator();
            core::string utf8 = ScriptingStringToUtf8(string);
            // Copied out with its length, as the converted text belongs to the worker's scope
            // while the result is read after the join.
            run.text.assign(utf8.c_str(), utf8.size());
            // Both figures are read while the converted string is still alive and before
            // ThreadCleanup, so temporary memory still held by the result would show up as left
            // behind.
            run.peakTempBytes = temp->GetPeakUsedBytes();
            run.leftTempBytes = temp->GetUsedBytes();
            GetMemoryManager().ThreadCleanup();
        });
    // The worker writes run by reference, so run may only be returned once the thread has ended.
    worker.join();
    return run;
}

TEST_F(ScriptingFacadeTest, StringsConvertToUtf8OnTheStackUpTo499Units)
{
    struct Case
    {
        const char* name;
        std::u16string units;
        // Separate from the text, since a null string and an empty one both have no units but are
        // not the same input.
        bool isNull;
        std::string expected;
        size_t tempBytes;
    };
    // The limit lies between 499 and 500 units: from 500 on the conversion takes four temporary
    // bytes a unit, 500 * 4 = 2000. The pair D83D DE00 is one code point, U+1F600, and gives four
    // bytes. A high surrogate with nothing after it becomes U+FFFD, the bytes EF BF BD.
    const Case cases[] = {
        {"null", u"", true, "", 0},
        {"499 units", std::u16string(499, u'a'), false, std::string(499, 'a'), 0},
        {"500 units", std::u16string(500, u'b'), false, std::string(500, 'b'), 2000},
        {"surrogate pair", u"\xD83D\xDE00", false, "\xF0\x9F\x98\x80", 0},
        {"trailing high surrogate", u"x\xD83D", false, "x\xEF\xBF\xBD", 0},
    };
    for (const Case& c : cases)
    {
        ScriptingStringPtr string = c.isNull
                                        ? nullptr
                                        : ScriptingStringNewUTF16(reinterpret_cast<const uint16_t*>(c.units.data()),
                                                                  static_cast<int>(c.units.size()));
        ConversionRun run = ConvertOnFreshThread(string);
        EXPECT_EQ(c.expected, run.text) << c.name;
        EXPECT_EQ(c.tempBytes, run.peakTempBytes) << c.name;
        EXPECT_EQ(0u, run.leftTempBytes) << c.name;
    }
}

TEST_F(ScriptingFacadeTest, ScriptStringsRoundTripAndAreBorrowedWithoutCopies)
{
    ScriptingStringPtr string = ScriptingStringNew("h\xC3\xA9llo");
    // Length is counted in UTF-16 units: the six bytes of this text make five units, as the two
    // bytes C3 A9 are one character.
    EXPECT_EQ(5, ScriptingStringGetLength(string));
    EXPECT_STREQ("h\xC3\xA9llo", ScriptingStringToUtf8Inline(&string).c_str());

    UTF16String text;
    BorrowScriptString(text, string);
    // The same address, not merely the same text: the string object points into the script string
    // and does not own what it shows, so it may be used only while that string lives.
    EXPECT_EQ(ScriptingStringGetChars(string), text.GetText());
    EXPECT_EQ(5, text.GetLength());
    EXPECT_FALSE(text.OwnsText());
    // Borrowing null also drops the earlier text, so no pointer to the first string remains in
    // use.
    BorrowScriptString(text, nullptr);
    EXPECT_EQ(0, text.GetLength());
}

TEST_F(ScriptingFacadeTest, FindMethodFollowsTheSearchRules)
{
    ScriptingClassPtr finder = Class(Finder::StaticClass());
    ScriptingClassPtr base = Class(FinderBase::StaticClass());
    ScriptingTypePtr floatType = ScriptingClassGetType(Class(Tarvik::ClassOf<float>()));
    ScriptingTypePtr intType = ScriptingClassGetType(Class(Tarvik::ClassOf<int32_t>()));
    const ScriptingTypePtr floats[] = {floatType, floatType};
    const ScriptingTypePtr oneFloat[] = {floatType};

    struct Case
    {
        const char* what;
        const char* name;
        int count;
        int flags;
        const ScriptingTypePtr* types;
        ScriptingClassPtr owner; // null: no method
        int paramCount;
    };
    // Each search starts at Finder. For example, "Do" with count 3 finds the static overload, but
    // with the instance-only flag it finds nothing, because the only other candidates take two
    // parameters or one.
    const Case cases[] = {
        {"count -1 takes the first of the name", "Do", -1, 0, nullptr, finder, 2},
        {"a count picks the overload", "Do", 3, 0, nullptr, finder, 3},
        {"parameter types compared in the class", "Do", 2, 0, floats, finder, 2},
        {"flag 8 keeps to the class", "Inherited", 1, kScriptingMethodThisClassOnly, nullptr, nullptr, 0},
        {"a base-class match ignores parameter types", "Inherited", 1, 0, oneFloat, base, 1},
        {"instance only skips the static overload", "Do", 3, kScriptingMethodInstance, nullptr, nullptr, 0},
        {"static only", "Do", 3, kScriptingMethodStatic, nullptr, finder, 3},
        {"an open generic is never returned", "Make", -1, 0, nullptr, nullptr, 0},
        {"an open generic is never returned by count", "Make", 1, 0, nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        bool isInstance = false;
        ScriptingMethodPtr m = ScriptingClassFindMethod(finder, c.name, c.count, c.flags, c.types, &isInstance);
        // A row without an owner expects no method, so there is no class or parameter count to
        // compare.
        if (c.owner == nullptr)
        {
            EXPECT_EQ(nullptr, m) << c.what;
            continue;
        }
        ASSERT_NE(nullptr, m) << c.what;
        EXPECT_EQ(c.owner, ScriptingMethodGetClass(m)) << c.what;
        EXPECT_EQ(c.paramCount, ScriptingMethodGetParamCount(m)) << c.what;
    }
    const ScriptingTypePtr oneInt[] = {intType};
    // Finder has no "Do" with one parameter, so the search passes on to FinderBase. The last
    // argument may be null when the caller does not ask whether the method is an instance one.
    EXPECT_EQ(base, ScriptingMethodGetClass(ScriptingClassFindMethod(finder, "Do", 1, 0, oneInt, nullptr)));
}

TEST_F(ScriptingFacadeTest, HandlesOfNullObjectsAreEmptyAndReacquiringReleasesFirst)
{
    ScriptingGCHandle handle;
    handle.Acquire(nullptr, kGCHandleWeak);
    EXPECT_TRUE(handle.IsEmpty());
    // The kind is remembered even though there is no target, so an empty handle can still tell how
    // it was acquired. Release is what sets it back to none.
    EXPECT_EQ(kGCHandleWeak, handle.GetKind());
    EXPECT_EQ(nullptr, handle.Resolve());
    handle.Release();
    EXPECT_EQ(kGCHandleNone, handle.GetKind());

    ScriptingObjectPtr first = scriptingtest::NewWrapper(nullptr);
    ScriptingObjectPtr second = scriptingtest::NewWrapper(nullptr);
    handle.AcquireStrong(first);
    EXPECT_EQ(first, handle.Resolve());
    // A weak target is never cached: no stale pointer of the old strong target stays behind.
    handle.AcquireWeak(second);
    EXPECT_EQ(nullptr, handle.GetCachedObject());
    EXPECT_EQ(second, handle.Resolve());
    handle.AcquireStrong(first);
    // Acquiring null over a strong target still lets go of the old one: both the handle and its
    // cached pointer have to be empty afterwards.
    handle.Acquire(nullptr, kGCHandleStrongPinned);
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(nullptr, handle.GetCachedObject());
    EXPECT_EQ(nullptr, handle.Resolve());
    handle.Release();
}

// Kept out of line so that the wrapper pointers live in a frame that is gone before the
// collection. Inlined, they could stay in the test's own frame and keep the weak targets alive.
[[gnu::noinline]] void MakeWrappers(ScriptingGCHandle* weak, ScriptingGCHandle* strong, int count)
{
    for (int i = 0; i < count; ++i)
    {
        weak[i].AcquireWeak(scriptingtest::NewWrapper(nullptr));
        strong[i].AcquireStrong(scriptingtest::NewWrapper(nullptr));
    }
}

// Called straight after MakeWrappers from the same caller, so its frame falls on the same stretch
// of stack, where leftover words can still look like wrapper pointers to a conservative collector.
[[gnu::noinline]] void WipeStack()
{
    volatile char scratch[16384];
    for (char& c : const_cast<char(&)[16384]>(scratch))
        c = 0;
}

TEST_F(ScriptingFacadeTest, WeakHandlesReadNullAfterCollectionStrongOnesKeepTheirObjects)
{
    constexpr int kCount = 200;
    std::vector<ScriptingGCHandle> weak(kCount);
    std::vector<ScriptingGCHandle> strong(kCount);
    MakeWrappers(weak.data(), strong.data(), kCount);
    WipeStack();
    ScriptingGCCollect();
    int alive = 0;
    for (int i = 0; i < kCount; ++i)
    {
        alive += weak[i].Resolve() != nullptr ? 1 : 0;
        EXPECT_NE(nullptr, strong[i].Resolve());
        // The cached pointer is a shortcut for strong handles, and it has to agree with what the
        // raw handle itself resolves to after the collection.
        EXPECT_EQ(strong[i].GetCachedObject(), ScriptingGCHandle::ResolveTarget(strong[i].GetRawHandle()));
    }
    // The collector is conservative: a stray word may keep a few alive.
    EXPECT_LE(alive, kCount / 10);
    for (int i = 0; i < kCount; ++i)
    {
        weak[i].Release();
        strong[i].Release();
    }
}

TEST_F(ScriptingFacadeTest, ValueTypeMethodsRunOnABoxedValue)
{
    TestCore::Point point = {3, 4};
    ScriptingObjectPtr boxed = ScriptingObjectBox(Class(TestCore::Point::StaticClass()), &point);
    ScriptingMethodPtr method = ScriptingClassFindMethod(Class(TestCore::Point::StaticClass()), "LengthSquared", 0);
    ScriptingArguments none;
    ScriptingExceptionPtr exception = nullptr;
    // The target is the value inside the box, not the box itself. A method of a value type is
    // called on the unboxed address.
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, ScriptingObjectUnbox(boxed), none, &exception, false);
    // Fatal, because the result is unboxed next and means nothing after an exception.
    ASSERT_EQ(nullptr, exception);
    // The return value arrives boxed as well: 3 * 3 + 4 * 4 = 25.
    EXPECT_EQ(25, *static_cast<int32_t*>(ScriptingObjectUnbox(result)));
}

// Handed to the walk as its user pointer. The callbacks are plain function pointers whose lambdas
// capture nothing, so this is their only way to the results.
struct WalkLog
{
    std::vector<ScriptingObjectPtr> objects;
    int begins = 0;
    int ends = 0;
};

TEST_F(ScriptingFacadeTest, LivenessWalkFindsObjectsOfTheFilterClassThroughAnyMember)
{
    Holder* holder = Tarvik::New<Holder>();
    holder->known = Tarvik::New<TestCore::ZObject>();
    holder->unregistered = Tarvik::New<TestCore::ZBehaviour>();
    holder->list = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
    holder->list->Add(Tarvik::New<TestCore::ZComponent>());
    // Reached through the list but not of the filter class, so it must be missing from the result,
    // as must the root holder.
    holder->list->Add(Tarvik::New<Holder>());

    WalkLog log;
    ScriptingLivenessState* walk = ScriptingLivenessBegin(
        Class(TestCore::ZObject::StaticClass()), 10,
        [](ScriptingObjectPtr* objects, int count, void* user)
        {
            // Objects come as an array with a count, so they are appended, and more than one call
            // adds up to a single result.
            for (int i = 0; i < count; ++i)
                static_cast<WalkLog*>(user)->objects.push_back(objects[i]);
        },
        &log, [](void* user) { ++static_cast<WalkLog*>(user)->ends; },
        [](void* user) { ++static_cast<WalkLog*>(user)->begins; });
    // The begin callback has already run when ScriptingLivenessBegin returns; the end callback
    // runs in ScriptingLivenessEnd.
    EXPECT_EQ(1, log.begins);
    ScriptingLivenessFromRoot(Obj(holder), walk);
    ScriptingLivenessEnd(walk);
    EXPECT_EQ(1, log.ends);

    std::vector<ScriptingObjectPtr> expected = {Obj(holder->known), Obj(holder->unregistered), Obj((*holder->list)[0])};
    // The order of the walk is not part of the test, so both sides are sorted by address. The
    // comparison stays exact: an object reported twice would fail it. ZBehaviour and ZComponent
    // count because classes derived from the filter class match too.
    std::sort(expected.begin(), expected.end());
    std::sort(log.objects.begin(), log.objects.end());
    EXPECT_EQ(expected, log.objects);
}

TEST_F(ScriptingFacadeTest, PlayableHandlesAreValidWhileTheirVersionMatchesIgnoringBitZero)
{
    int playable = 0;
    // The node is at version 4. A handle with version 5 differs from it in bit 0 alone and is
    // valid; one with version 2 differs in higher bits and is not.
    HandleNode node = {nullptr, 4, &playable};
    struct Case
    {
        const char* what;
        HPlayable handle;
        bool valid;
        bool validNotNull;
    };
    const Case cases[] = {
        {"same version", {&node, 4}, true, true},
        {"version differing in bit 0", {&node, 5}, true, true},
        {"older version", {&node, 2}, false, false},
        {"null handle", {nullptr, 0}, true, false},
    };
    for (const Case& c : cases)
    {
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(c.valid, ValidatePlayableHandle(c.handle, &exception)) << c.what;
        EXPECT_EQ(c.valid, exception == nullptr) << c.what;
        // Cleared between the two checks, or an exception from the first would be taken for one
        // from the second.
        exception = nullptr;
        EXPECT_EQ(c.validNotNull, ValidatePlayableHandleNotNull(c.handle, &exception)) << c.what;
        EXPECT_EQ(c.validNotNull, exception == nullptr) << c.what;
    }
    ScriptingExceptionPtr exception = nullptr;
    ValidatePlayableHandle(HPlayable{&node, 2}, &exception);
    EXPECT_STREQ("The Playable is invalid. It has either been Disposed or was never created.",
                 ScriptingStringToUtf8(ScriptingExceptionGetMessage(exception)).c_str());
    EXPECT_STREQ("ArgumentException", ScriptingClassGetName(ScriptingObjectGetClass(exception)));
    // The variable still holds the ArgumentException from above. Finding ArgumentNullException
    // next shows that a failed check overwrites what the caller passes in.
    ValidatePlayableHandleNotNull(HPlayable{nullptr, 0}, &exception);
    EXPECT_STREQ("ArgumentNullException", ScriptingClassGetName(ScriptingObjectGetClass(exception)));
    // A caller that wants only the answer may pass null in place of the exception.
    EXPECT_FALSE(ValidatePlayableHandle(HPlayable{&node, 2}, nullptr));
}
} // namespace
