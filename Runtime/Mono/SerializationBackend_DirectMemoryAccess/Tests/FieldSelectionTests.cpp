#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ScriptFieldTestSupport.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include <gtest/gtest.h>

#include <thread>

using namespace FieldTests;
using namespace fieldtest;

namespace
{
class FieldSelectionTest : public ScriptFieldTest
{
};

TEST_F(FieldSelectionTest, FieldRulesKeepPublicAndMarkedFieldsOnly)
{
    // Kept: public, private with SerializeField, private with only SerializeReference, a class-typed field
    // of a serializable class. Skipped: private without attribute, static, read-only, not-serialized,
    // delegate, Dictionary, a compiler name with '.', and a field of the declaring plain class itself.
    const std::vector<std::string> expected = {"publicInt", "privateSerializeField", "privateReference", "leaf",
                                               "value"};
    EXPECT_EQ(expected, CommandNames(K<Rules>()));
    // Every non-public field of a class that carries SerializePrivateVariables.
    EXPECT_EQ(std::vector<std::string>{"hidden"}, CommandNames(K<PrivateRules>()));
    EXPECT_EQ(0, m_Log->Count("Serialization depth limit"));
}

TEST_F(FieldSelectionTest, DepthLimitRefusesClassFieldsAtEightWithOneWarningNamingTheCycle)
{
    // A.b (class) is accepted at depths 0, 2, 4 and 6 and refused at 8; B.a at 1, 3, 5, 7. A's int and
    // struct fields stay at depth 8.
    const std::vector<std::string> names = CommandNames(K<CycleA>());
    std::vector<std::string> expected;
    for (int level = 0; level < 4; ++level)
    {
        expected.push_back("b");
        expected.push_back("a");
    }
    for (int level = 0; level < 5; ++level)
    {
        for (const char* name : {"n", "s", "a", "b"})
            expected.push_back(name);
    }
    // Inner's own fields are "a" and "b" as well.
    EXPECT_EQ(expected, names);

    ASSERT_EQ(1, m_Log->Count("Serialization depth limit")) << "one warning for the whole entry";
    const std::vector<LogCapture::Entry> entries = m_Log->Entries();
    std::string message;
    for (const LogCapture::Entry& entry : entries)
        if (entry.message.find("Serialization depth limit") != std::string::npos)
        {
            message = entry.message;
            EXPECT_EQ(0x200u, entry.mode & 0x200u);
            EXPECT_EQ(128, entry.line);
        }
    std::string hierarchy;
    for (int number = 8; number >= 0; --number)
        hierarchy += std::to_string(number) + ": " + (number % 2 == 0 ? "A.b" : "B.a") + "\n";
    EXPECT_EQ("Serialization depth limit 7 exceeded at 'A.b'. There may be an object composition cycle in one or "
              "more of your serialized classes.\n\nSerialization hierarchy:\n" +
                  hierarchy,
              message);
}

TEST_F(FieldSelectionTest, OneEntryPerClassAcrossThreadsAndAClearRetiresIt)
{
    ClassSerializationCommands* fromThread[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&fromThread, i] { fromThread[i] = SerializationCache::Get(K<Leaf>()); });
    for (std::thread& thread : threads)
        thread.join();
    ClassSerializationCommands* entry = SerializationCache::Get(K<Leaf>());
    for (ClassSerializationCommands* seen : fromThread)
        EXPECT_EQ(entry, seen);
    EXPECT_EQ(5, entry->count);

    SerializationCache::Clear();
    ClassSerializationCommands* rebuilt = SerializationCache::Get(K<Leaf>());
    ASSERT_NE(nullptr, rebuilt);
    EXPECT_EQ(5, rebuilt->count);
    // The retired entry stays readable until the frame ends.
    EXPECT_EQ(5, entry->count);
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
}

void AddFiveLists(ScriptingClassPtr klass, ClassSerializationCommands& entry, bool& depthLimitReached)
{
    for (int i = 0; i < 5; ++i)
        SerializationCache::BuildCommandList(MakeCommandListKey(kTransferFastBinaryRead, false), klass, entry,
                                             depthLimitReached);
}

TEST_F(FieldSelectionTest, ATenthListIsRefusedWithAnError)
{
    SerializationCache::RegisterEntryBuilder(&AddFiveLists);
    ClassSerializationCommands* entry = SerializationCache::Get(K<Empty>());
    SerializationCache::UnregisterEntryBuilder(&AddFiveLists);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(ClassSerializationCommands::kMaxLists, entry->count);
    EXPECT_EQ(1, m_Log->Count("a class keeps at most 9 lists"));
}

TEST_F(FieldSelectionTest, RemapListKeepsOnlyWhatReachesEngineObjects)
{
    // Numbers and strings produce nothing in the references-only list; a reference array does.
    const SerializationCommandList* list = SerializationCache::FindCommandList(
        SerializationCache::Get(K<Everything>()), MakeCommandListKey(kTransferReferenceRemap, true));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0u, list->commands.size());
    const SerializationCommandList* owner = SerializationCache::FindCommandList(
        SerializationCache::Get(K<Owner>()), MakeCommandListKey(kTransferReferenceRemap, true));
    ASSERT_NE(nullptr, owner);
    EXPECT_EQ(3u, owner->commands.size()) << "single managed-reference fields keep their command";
}
} // namespace
