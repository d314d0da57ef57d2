// The script method cache: which methods land in which message slot, which are refused with what error,
// the kinds of unusable classes, and how holders share one cache through the scripting manager's map.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

namespace CacheTests
{
using TestCore::ZMonoBehaviour;

// MessageSlot turns the messageID of each of these into a table index. kPingMessage and
// kTooManyMessage carry kSendToScripts and kQuietMessage does not, so a script method named
// OnCacheQuiet gets no slot, however well its signature fits.
MessageIdentifier kPingMessage("OnCachePing", MessageIdentifier::kSendToScripts);
MessageIdentifier kQuietMessage("OnCacheQuiet", MessageIdentifier::kNoOptions);
MessageIdentifier kTooManyMessage("OnCacheTooMany", MessageIdentifier::kSendToScripts);
// Declared with the script language's keyword for its parameter, as the focus and pause messages are.
MessageIdentifier kFlagMessage("OnCacheFlag", MessageIdentifier::kSendToScripts, nullptr, "bool");

// One class gathers the accepted and the refused signatures, so a single Build yields most rows of
// the slot table. The bodies are empty because the cache is judged by signature alone; nothing
// here is ever called.
class Mover : public ZMonoBehaviour
{
    TARVIK_CLASS(Mover, ZMonoBehaviour)

public:
    // The parameter is what gets this method refused: its slot stays null and an error is logged.
    void Update(int32_t) {}
    void FixedUpdate() {}
    // The Enumerator return type marks a coroutine. Update-like slots refuse it with an error,
    // while Start below may be one.
    Tarvik::Enumerator LateUpdate() { co_return; }
    // A coroutine Start is filed under kSlotStart and left out of kSlotPlainStart, without a log
    // entry.
    Tarvik::Enumerator Start() { co_return; }
    void OnCachePing() {}
    void OnCacheQuiet() {}
    void OnCacheTooMany(int32_t, int32_t) {}
    void OnCacheFlag(bool) {}
    static void Awake() {}
};

// Supplies the inherited half of the lookup: Update is overridden in DerivedMover, OnDestroy is
// not.
class BaseMover : public ZMonoBehaviour
{
    TARVIK_CLASS(BaseMover, ZMonoBehaviour)

public:
    virtual void Update() {}
    void OnDestroy() {}
};

// Has the right message name with the wrong parameter type. It needs a class of its own because
// Mover already holds the accepted bool version under the same name.
class WrongFlagMover : public ZMonoBehaviour
{
    TARVIK_CLASS(WrongFlagMover, ZMonoBehaviour)

public:
    void OnCacheFlag(int32_t) {}
};

// Its cache must take Update from this class and OnDestroy from BaseMover, so the search has to go
// up through the base classes and stop at the first match.
class DerivedMover : public BaseMover
{
    TARVIK_CLASS(DerivedMover, BaseMover)

public:
    void Update() override {}
    void Start() {}
};

// The pure virtual Update makes the class impossible to instantiate, which the cache reports as
// kScriptClassAbstract with an empty method table.
class AbstractMover : public ZMonoBehaviour
{
    TARVIK_CLASS(AbstractMover, ZMonoBehaviour)

public:
    virtual void Update() = 0;
};

// A usable script class that is not a behaviour: it gets a status of its own but still has a
// method table. Its registration also carries the execution order attribute.
class Settings : public TestCore::ZScriptableObject
{
    TARVIK_CLASS(Settings, TestCore::ZScriptableObject)

public:
    void OnEnable() {}
};
} // namespace CacheTests

TARVIK_REGISTER(CacheTests::Mover, TestCore::kTestImage, "Tests", "Mover")
{
    r.Method("Update", &CacheTests::Mover::Update);
    r.Method("FixedUpdate", &CacheTests::Mover::FixedUpdate);
    r.Method("LateUpdate", &CacheTests::Mover::LateUpdate);
    r.Method("Start", &CacheTests::Mover::Start);
    r.Method("OnCachePing", &CacheTests::Mover::OnCachePing);
    r.Method("OnCacheQuiet", &CacheTests::Mover::OnCacheQuiet);
    r.Method("OnCacheTooMany", &CacheTests::Mover::OnCacheTooMany);
    r.Method("OnCacheFlag", &CacheTests::Mover::OnCacheFlag);
    r.Method("Awake", &CacheTests::Mover::Awake); // static: never a message method
}
TARVIK_REGISTER(CacheTests::BaseMover, TestCore::kTestImage, "Tests", "BaseMover")
{
    r.Method("Update", &CacheTests::BaseMover::Update);
    // The C++ member is public; only this flag makes it private to the runtime. The slot test then
    // shows that a private method of a base class is still found for a derived class.
    r.Method("OnDestroy", &CacheTests::BaseMover::OnDestroy).Flags(Tarvik::MethodAttributes::Private);
}
TARVIK_REGISTER(CacheTests::WrongFlagMover, TestCore::kTestImage, "Tests", "WrongFlagMover")
{
    r.Method("OnCacheFlag", &CacheTests::WrongFlagMover::OnCacheFlag);
}
TARVIK_REGISTER(CacheTests::DerivedMover, TestCore::kTestImage, "Tests", "DerivedMover")
{
    r.Method("Update", &CacheTests::DerivedMover::Update);
    r.Method("Start", &CacheTests::DerivedMover::Start);
}
TARVIK_REGISTER(CacheTests::AbstractMover, TestCore::kTestImage, "Tests", "AbstractMover") {}
TARVIK_REGISTER(CacheTests::Settings, TestCore::kTestImage, "Tests", "Settings")
{
    // The unary plus turns the captureless lambda into a plain function pointer. The attribute
    // object it makes carries order 7, which a cache takes over only when Build is given order 0.
    r.Attribute<TestCore::DefaultExecutionOrder>(+[]() -> Tarvik::Object*
                                                 {
                                                     auto* order = Tarvik::New<TestCore::DefaultExecutionOrder>();
                                                     order->m_Order = 7;
                                                     return order;
                                                 });
    r.Method("OnEnable", &CacheTests::Settings::OnEnable);
}

using CacheTests::kPingMessage;
using CacheTests::kQuietMessage;
using CacheTests::kTooManyMessage;
using CacheTests::kFlagMessage;

namespace
{
class MonoScriptCacheTest : public ScriptingBridgeTest
{
protected:
    static ScriptingClassPtr Class(const char* name)
    {
        return ScriptingClassFromName(ScriptingImageFromFileName(TestCore::kTestImage), "Tests", name);
    }
    // Looks the method up directly, apart from the cache, to get the pointer a slot should hold.
    // With -1 in place of a parameter count, the same helper serves Start with no parameter and
    // OnCacheFlag with one.
    static ScriptingMethodPtr Own(ScriptingClassPtr klass, const char* name)
    {
        return ScriptingClassFindMethod(klass, name, -1);
    }
    // Message slots come after the fixed slots in the same table: a message with ID 3 sits at
    // kScriptMessageSlotCount + 3.
    static int MessageSlot(const MessageIdentifier& message) { return kScriptMessageSlotCount + message.messageID; }
};

// Builds the caches directly, without the manager's map, so each Build here is paired with one
// Release at the end.
TEST_F(MonoScriptCacheTest, SlotsAndRefusals)
{
    ScriptingClassPtr mover = Class("Mover");
    ScriptingClassPtr derived = Class("DerivedMover");
    ScriptingClassPtr base = Class("BaseMover");
    MonoScriptCache* moverCache = MonoScriptCache::Build(mover, nullptr, 0);
    MonoScriptCache* derivedCache = MonoScriptCache::Build(derived, nullptr, 0);
    MonoScriptCache* wrongFlagCache = MonoScriptCache::Build(Class("WrongFlagMover"), nullptr, 0);

    // A null expected method means the slot must stay empty, either because the method was refused
    // or because the class has none. The text in what names the failing row.
    struct Case
    {
        const char* what;
        MonoScriptCache* cache;
        int slot;
        ScriptingMethodPtr expected;
    } cases[] = {
        {"Update with a parameter", moverCache, kSlotUpdate, nullptr},
        {"plain FixedUpdate", moverCache, kSlotFixedUpdate, Own(mover, "FixedUpdate")},
        {"LateUpdate as a coroutine", moverCache, kSlotLateUpdate, nullptr},
        {"coroutine Start: no plain slot", moverCache, kSlotPlainStart, nullptr},
        {"coroutine Start: start step", moverCache, kSlotStart, Own(mover, "Start")},
        {"static Awake", moverCache, kSlotAwake, nullptr},
        {"scripted message", moverCache, MessageSlot(kPingMessage), Own(mover, "OnCachePing")},
        {"message without the script option", moverCache, MessageSlot(kQuietMessage), nullptr},
        {"message method with two parameters", moverCache, MessageSlot(kTooManyMessage), nullptr},
        {"bool parameter of a bool message", moverCache, MessageSlot(kFlagMessage), Own(mover, "OnCacheFlag")},
        {"int parameter of a bool message", wrongFlagCache, MessageSlot(kFlagMessage), nullptr},
        {"derived Update wins", derivedCache, kSlotUpdate, Own(derived, "Update")},
        {"plain Start: plain slot", derivedCache, kSlotPlainStart, Own(derived, "Start")},
        {"plain Start: start step", derivedCache, kSlotStart, Own(derived, "Start")},
        {"private base method", derivedCache, kSlotOnDestroy, Own(base, "OnDestroy")},
        {"absent method", derivedCache, kSlotOnEnable, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.cache->GetMethod(c.slot)) << c.what;
    // Guards the "derived Update wins" row: if both lookups gave the same method, that row could
    // not tell the override from the base version.
    EXPECT_NE(Own(derived, "Update"), Own(base, "Update"));
    EXPECT_EQ(kScriptClassMonoBehaviour, moverCache->scriptStatus);
    // The table has one entry for each fixed slot and one for each known message, even where the
    // class has no such method. That is what makes the sum in MessageSlot a valid index.
    EXPECT_EQ(kScriptMessageSlotCount + GetMessageList().size(), moverCache->methods.size());

    EXPECT_EQ(1, m_Log->Count("Script error (Mover): Update() can not take parameters."));
    EXPECT_EQ(1, m_Log->Count("Script error (Mover): LateUpdate() can not be a coroutine."));
    EXPECT_EQ(1, m_Log->Count("Script error: OnCacheTooMany\nThe message must have 0 or 1 parameters.\n"
                              "The message will be ignored."));
    EXPECT_EQ(1, m_Log->Count("Script error: OnCacheFlag\nThis message parameter has to be of type: bool\n"
                              "The message will be ignored."));
    // A coroutine Start and a message without the script option are normal cases, so neither
    // leaves a log entry.
    EXPECT_EQ(0, m_Log->Count("Start()"));
    EXPECT_EQ(0, m_Log->Count("OnCacheQuiet"));
    // The total closes the gap left by the single counts: two refused Mover slots, one message
    // with too many parameters and one with the wrong type make four. The static Awake and the
    // absent OnEnable must therefore be silent.
    EXPECT_EQ(4, static_cast<int>(m_Log->Entries().size()));
    for (const LogCapture::Entry& entry : m_Log->Entries())
        EXPECT_EQ("Runtime/Mono/MonoScriptCache", entry.file);

    MonoScriptCache::Release(moverCache);
    MonoScriptCache::Release(derivedCache);
    MonoScriptCache::Release(wrongFlagCache);
}

// Build returns a cache object for unusable classes too, even for a null class. Callers learn the
// reason from scriptStatus, and the method table is filled only for the two usable kinds.
TEST_F(MonoScriptCacheTest, KindsOfClasses)
{
    // The backtick and 1 in the name follow the .NET convention for a generic type with one type
    // parameter. An open definition like this cannot be instantiated, though its base class is
    // right.
    ScriptingClassPtr generic = reinterpret_cast<ScriptingClassPtr>(Tarvik::GenericDefinition(
        TestCore::kTestImage, "Tests", "GenericMover`1", TestCore::ZMonoBehaviour::StaticClass()));
    struct Case
    {
        ScriptingClassPtr klass;
        int32_t status;
        bool hasMethods;
    } cases[] = {
        {nullptr, kScriptClassMissing, false},
        {generic, kScriptClassGeneric, false},
        {Class("AbstractMover"), kScriptClassAbstract, false},
        {Class("Walker"), kScriptClassWrongBase, false},
        {Class("Settings"), kScriptClassScriptableObject, true},
        {Class("BaseMover"), kScriptClassMonoBehaviour, true},
    };
    for (const Case& c : cases)
    {
        MonoScriptCache* cache = MonoScriptCache::Build(c.klass, nullptr, 0);
        // The null row has no class to ask for a name, so it is labelled by hand.
        EXPECT_EQ(c.status, cache->scriptStatus) << (c.klass ? ScriptingClassGetName(c.klass) : "null");
        EXPECT_EQ(c.hasMethods, !cache->methods.empty());
        MonoScriptCache::Release(cache);
    }
    // An unusable class is reported through its status alone; logging is left to whoever reads it.
    EXPECT_EQ(0, static_cast<int>(m_Log->Entries().size()));
}

// The count runs 1 after creation, 2 after the first Retain, 3 after the second and 2 after the
// first Release. The next Release removes the last holder. GetOrCreateScriptCache adds no
// reference for its caller, so each holder must call Retain itself.
TEST_F(MonoScriptCacheTest, HoldersShareOneCacheThroughTheManager)
{
    ScriptingClassPtr klass = Class("DerivedMover");
    MonoScriptCache* first = GetOrCreateScriptCache(klass, nullptr, 0);
    MonoScriptCache::Retain(first);
    EXPECT_EQ(2, first->referenceCount.load());
    // The class is already in the map, so the same cache comes back, but its execution order
    // changes from 0 to 25 for every holder.
    MonoScriptCache* second = GetOrCreateScriptCache(klass, nullptr, 25);
    MonoScriptCache::Retain(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(25, first->executionOrder);
    EXPECT_EQ(3, first->referenceCount.load());

    MonoScriptCache::Release(second);
    EXPECT_EQ(first, m_Manager->FindScriptCache(ScriptCacheKey(klass)));
    MonoScriptCache::Release(first); // the last holder: the map lets go and the cache is freed
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(ScriptCacheKey(klass)));

    // Order 0 instead of 25 shows that this cache was built anew and took nothing from the freed
    // one.
    MonoScriptCache* fresh = GetOrCreateScriptCache(klass, nullptr, 0);
    EXPECT_EQ(0, fresh->executionOrder);
    MonoScriptCache::Retain(fresh);
    MonoScriptCache::Release(fresh);
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(ScriptCacheKey(klass)));
}

// An order of 0 counts as none given. For Settings, -5 is kept over the attribute's 7, while 0
// lets the 7 through; BaseMover has no attribute and stays at 0.
TEST_F(MonoScriptCacheTest, DefaultExecutionOrderOnlyWhenNoneGiven)
{
    MonoScriptCache* given = MonoScriptCache::Build(Class("Settings"), nullptr, -5);
    MonoScriptCache* fromAttribute = MonoScriptCache::Build(Class("Settings"), nullptr, 0);
    MonoScriptCache* without = MonoScriptCache::Build(Class("BaseMover"), nullptr, 0);
    EXPECT_EQ(-5, given->executionOrder);
    EXPECT_EQ(7, fromAttribute->executionOrder);
    EXPECT_EQ(0, without->executionOrder);
    for (MonoScriptCache* cache : {given, fromAttribute, without})
        MonoScriptCache::Release(cache);
}

TEST_F(MonoScriptCacheTest, ModuleSlotsHoldWhatTheModulesRegistered)
{
    // The animation module's start-up names its state machine behaviour messages.
    const char* const behaviourMessages[] = {"OnStateEnter",  "OnStateExit",         "OnStateUpdate",     "OnStateMove",
                                             "OnStateIK",     "OnStateMachineEnter", "OnStateMachineExit"};
    // Slot minus kFirstModuleMessageSlot indexes the array, so a slot added to this range needs
    // its name added above, in slot order.
    for (int slot = kFirstModuleMessageSlot; slot < kScriptMessageSlotCount; ++slot)
        EXPECT_STREQ(behaviourMessages[slot - kFirstModuleMessageSlot], GetScriptMessageSlotName(slot));
    EXPECT_STREQ("Start", GetScriptMessageSlotName(kSlotStart));
    // Valid slots end at kScriptMessageSlotCount - 1. The refused registration must store nothing,
    // so asking for the name gives an empty string and not "Outside".
    RegisterScriptMessageSlot(kScriptMessageSlotCount, nullptr, "Outside");
    EXPECT_STREQ("", GetScriptMessageSlotName(kScriptMessageSlotCount)) << "a slot past the table is refused";
}
} // namespace
