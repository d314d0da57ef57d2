// A class's command lists are built on their first find: each must be the list that building every list
// when the entry was made would have given, whichever thread finds it first.
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

using namespace FieldTests;
using namespace fieldtest;

namespace
{
// The keys a class entry holds after Get, in the order the tests index them: 0 and 1 are the fast
// read and write, and 3 is the remap, the one key whose second part is true.
const CommandListKey kBuiltInKeys[] = {
    MakeCommandListKey(kTransferFastBinaryRead, false), MakeCommandListKey(kTransferFastBinaryWrite, false),
    MakeCommandListKey(kTransferTypeTreeBuilder, false), MakeCommandListKey(kTransferReferenceRemap, true),
    MakeCommandListKey(kTransferSafeBinaryRead, false)};

// A tuple lets two commands be compared member by member with ==; a member missing here could
// differ without failing a test.
auto Fields(const SerializationCommand& command)
{
    const SerializationCommandData& d = command.data;
    return std::make_tuple(command.callback, d.field, d.fieldName, d.typeName, d.fieldClass, d.fieldTypeCode,
                           d.fieldOffset, d.managedReference, d.metaFlags, d.elementClass, d.elementTypeCode,
                           d.elementTypeName, d.elementCallback, d.nestedCount, d.valueType, d.callbackMethod, d.before,
                           d.after);
}

// The list as building it outright gives it.
void ExpectBuiltOutright(CommandListKey key, ScriptingClassPtr klass, const SerializationCommandList* list)
{
    ASSERT_NE(nullptr, list) << key;
    SerializationCommandList outright;
    // Built apart from the cache, so the comparison itself does not make a slot of the entry count
    // as built.
    SerializationCache::BuildStandaloneCommandList(key, klass, outright);
    // The sizes have to agree before the loop indexes both lists.
    ASSERT_EQ(outright.commands.size(), list->commands.size()) << key;
    for (size_t i = 0; i < outright.commands.size(); ++i)
        EXPECT_TRUE(Fields(outright.commands[i]) == Fields(list->commands[i])) << key << " command " << i;
}

int BuiltCount(const ClassSerializationCommands& entry)
{
    int built = 0;
    for (int32_t i = 0; i < entry.count; ++i)
        built += entry.slots[i].built.load() ? 1 : 0;
    return built;
}

class CommandListFirstFindTest : public ScriptFieldTest
{
protected:
    void TearDown() override
    {
        // Tests that destroyed the routine tables leave them made again for the fixture's clean-up.
        if (GetTransferFunctionScriptingTraits(kTransferFastBinaryRead) == nullptr)
            CreateTransferFunctionScriptingTraits();
        ScriptFieldTest::TearDown();
    }
};

// Get enters the five keys without building, so the count starts at 0 and rises by one for each
// list found: 1 after key 4, 5 after key 0.
TEST_F(CommandListFirstFindTest, EachListFoundFirstIsTheListTheEntryWouldHaveBuiltAtOnce)
{
    const ScriptingClassPtr classes[] = {K<Leaf>(),      K<Rules>(), K<Everything>(), K<Owner>(),
                                         K<Callbacks>(), K<Text>(),  K<ListHolder>(), K<SharedOwner>()};
    for (ScriptingClassPtr klass : classes)
    {
        ClassSerializationCommands* entry = SerializationCache::Get(klass);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(5, entry->count);
        EXPECT_EQ(0, BuiltCount(*entry)) << "nothing is built before it is asked for";
        // Found in an order of their own, not the order they were entered in.
        for (int i = 4; i >= 0; --i)
        {
            ExpectBuiltOutright(kBuiltInKeys[i], klass, SerializationCache::FindCommandList(entry, kBuiltInKeys[i]));
            EXPECT_EQ(5 - i, BuiltCount(*entry));
        }
        // A second find hands out the same list.
        EXPECT_EQ(SerializationCache::FindCommandList(entry, kBuiltInKeys[1]),
                  SerializationCache::FindCommandList(entry, kBuiltInKeys[1]));
    }
    // The remap list was entered with true as its second part, so the same pass with false matches
    // no slot and gives null.
    EXPECT_EQ(nullptr, SerializationCache::FindCommandList(SerializationCache::Get(K<Leaf>()),
                                                           MakeCommandListKey(kTransferReferenceRemap, false)))
        << "both bytes of the key count";
}

// Clearing before each key gives a new entry, so the four threads meet a list that is still
// unbuilt.
TEST_F(CommandListFirstFindTest, ThreadsFindingAFreshListAtOnceShareOneList)
{
    for (CommandListKey key : kBuiltInKeys)
    {
        SerializationCache::Clear();
        ClassSerializationCommands* entry = SerializationCache::Get(K<Everything>());
        ASSERT_EQ(0, BuiltCount(*entry));
        // Each thread writes its own element and the array is read only after the joins, so it
        // needs no lock.
        const SerializationCommandList* seen[4] = {};
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(
                [&, i]
                {
                    ready.fetch_add(1);
                    // Holds the threads until all four have started, so that their finds overlap
                    // as far as possible.
                    while (ready.load() < 4)
                        std::this_thread::yield();
                    seen[i] = SerializationCache::FindCommandList(entry, key);
                });
        for (std::thread& thread : threads)
            thread.join();
        for (const SerializationCommandList* list : seen)
            EXPECT_EQ(seen[0], list) << key;
        ExpectBuiltOutright(key, K<Everything>(), seen[0]);
        // One slot was built although four threads asked for it; the other four keys stay unbuilt.
        EXPECT_EQ(1, BuiltCount(*entry)) << key;
    }
}

// Making the entry posts nothing, so the warning first appears when a list is built. The later
// lists of the same entry stay silent, as the refusal is remembered for the entry as a whole and
// not for each list.
TEST_F(CommandListFirstFindTest, TheDepthWarningIsPostedOncePerEntryWhicheverListIsFoundFirst)
{
    SerializationCache::Clear();
    ClassSerializationCommands* entry = SerializationCache::Get(K<CycleA>());
    EXPECT_EQ(0, m_Log->Count("Serialization depth limit"));
    for (int i = 4; i >= 0; --i)
        ASSERT_NE(nullptr, SerializationCache::FindCommandList(entry, kBuiltInKeys[i]));
    EXPECT_EQ(1, m_Log->Count("Serialization depth limit"));
    // A new entry after a clear warns again, once.
    SerializationCache::Clear();
    entry = SerializationCache::Get(K<CycleA>());
    ASSERT_NE(nullptr, SerializationCache::FindCommandList(entry, kBuiltInKeys[2]));
    ASSERT_NE(nullptr, SerializationCache::FindCommandList(entry, kBuiltInKeys[0]));
    // The log is not cleared between the entries: one warning from the first and one from the
    // second make 2.
    EXPECT_EQ(2, m_Log->Count("Serialization depth limit"));
}

// Without tables nothing is put off, so Get marks the five lists as built while they are empty.
// Making the tables later does not fill them; only an entry made after the next clear gets
// commands.
TEST_F(CommandListFirstFindTest, AListEnteredWhileItsPassHadNoTableStaysEmpty)
{
    SerializationCache::Clear();
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
    DestroyTransferFunctionScriptingTraits();
    ClassSerializationCommands* early = SerializationCache::Get(K<Leaf>());
    EXPECT_EQ(5, BuiltCount(*early)) << "an entry made without tables has its (empty) lists at once";
    CreateTransferFunctionScriptingTraits();
    for (CommandListKey key : kBuiltInKeys)
    {
        const SerializationCommandList* list = SerializationCache::FindCommandList(early, key);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(0u, list->commands.size()) << key;
    }
    SerializationCache::Clear();
    const SerializationCommandList* later =
        SerializationCache::FindCommandList(SerializationCache::Get(K<Leaf>()), kBuiltInKeys[1]);
    ASSERT_NE(nullptr, later);
    EXPECT_FALSE(later->commands.empty());
}

// Compares an entry retired by a clear with a live one when the tables are replaced. The live
// entry has one list built and four pending; the replacement builds those four, while the retired
// entry is left at 0.
TEST_F(CommandListFirstFindTest, ReplacingAPassTableFirstBuildsWhatLiveEntriesEnteredUnderTheOldOne)
{
    SerializationCache::Clear();
    ClassSerializationCommands* retired = SerializationCache::Get(K<Rules>());
    SerializationCache::Clear();
    ClassSerializationCommands* live = SerializationCache::Get(K<Everything>());
    // One list found before: the rest are still to be built.
    const SerializationCommandList* found = SerializationCache::FindCommandList(live, kBuiltInKeys[0]);
    ASSERT_EQ(1, BuiltCount(*live));
    CreateTransferFunctionScriptingTraits();
    EXPECT_EQ(5, BuiltCount(*live)) << "every pass's table was replaced";
    // The list found earlier is not made anew, so a pointer handed out before the replacement
    // still names the entry's list.
    EXPECT_EQ(found, SerializationCache::FindCommandList(live, kBuiltInKeys[0]));
    for (CommandListKey key : kBuiltInKeys)
        ExpectBuiltOutright(key, K<Everything>(), SerializationCache::FindCommandList(live, key));
    EXPECT_EQ(0, BuiltCount(*retired)) << "a cleared entry is no pass's any more";
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
}
} // namespace
