// Command lists and frame batches: key order stable for equal keys through both sort paths, parameter blocks of
// every size at their alignment, lists that run again unchanged, the fill commands after each layer, and keys of
// systems without a layer.
#include "Modules/VFX/Public/VFXCommandList.h"
#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Modules/VFX/Public/VFXSystemDesc.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
namespace commandlisttests
{
class VFXCommandListTest : public EngineTest
{
};

// Each run appends its command's number to the log passed as the context.
struct Numbered
{
    std::vector<int>* log;
    int number;
};
void Record(void*, const void* parameters)
{
    const Numbered& numbered = *static_cast<const Numbered*>(parameters);
    numbered.log->push_back(numbered.number);
}
void Count(void* system, const void*)
{
    ++*static_cast<int*>(system);
}

uint32_t Key(uint32_t layer, uint32_t step)
{
    VFXSystemDesc system;
    system.layer = layer;
    return MakeCommandKey(&system, step);
}

TEST_F(VFXCommandListTest, CommandsRunInKeyOrderAndEqualKeysInPushOrder)
{
    VFXCommandList list(kMemVFX);
    std::vector<int> log;
    const uint32_t keys[4] = {Key(1, 2), Key(0, 5), Key(1, 1), Key(0, 5)};
    for (int i = 0; i < 4; ++i)
    {
        const Numbered numbered{&log, i};
        PushCommand(list, keys[i], &Record, nullptr, &numbered, sizeof(numbered), alignof(Numbered));
    }
    EXPECT_EQ(1u, list.GetHighestLayer());
    EXPECT_FALSE(list.IsSorted());
    list.Execute();
    EXPECT_EQ((std::vector<int>{1, 3, 2, 0}), log) << "(0, 5) first pushed, (0, 5) second, (1, 1), (1, 2)";
    EXPECT_TRUE(list.IsSorted());
    list.Execute();
    EXPECT_EQ((std::vector<int>{1, 3, 2, 0, 1, 3, 2, 0}), log) << "the list is kept and runs again";
    EXPECT_EQ(4u, list.GetCommandCount());
}

// Past 128 commands the sort merges runs sorted by insertion; keys from few values test its stability.
TEST_F(VFXCommandListTest, LongListsSortStablyThroughTheMerges)
{
    for (const int count : {127, 128, 129, 1000, 4097})
    {
        VFXCommandList list(kMemVFX);
        std::vector<int> log;
        std::vector<std::pair<uint32_t, int>> expected;
        std::mt19937 random{uint32_t(count)};
        for (int i = 0; i < count; ++i)
        {
            const uint32_t key = Key(random() % 4, random() % 3);
            const Numbered numbered{&log, i};
            PushCommand(list, key, &Record, nullptr, &numbered, sizeof(numbered), 8);
            expected.emplace_back(key, i);
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        list.Execute();
        ASSERT_EQ(size_t(count), log.size());
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ(expected[size_t(i)].second, log[size_t(i)]) << count << " commands, position " << i;
            ASSERT_EQ(expected[size_t(i)].first, list.GetKey(size_t(i)));
        }
    }
}

// Blocks of 1, 4, 8, 16 and 48 bytes, at 4 and 8, between commands without one; the data grows past its first
// 256 bytes and its 8192-byte steps.
TEST_F(VFXCommandListTest, ParameterBlocksKeepTheirBytesAtTheirAlignment)
{
    VFXCommandList list(kMemVFX);
    int runs = 0;
    const size_t sizes[5] = {1, 4, 8, 16, 48};
    const size_t commands = 2000;
    for (size_t i = 0; i < commands; ++i)
    {
        if (i % 3 == 0)
        {
            PushCommand(list, Key(0, 0), &Count, &runs);
            continue;
        }
        uint8_t block[48];
        for (size_t b = 0; b < sizeof(block); ++b)
            block[b] = uint8_t(i * 7 + b);
        PushCommand(list, Key(0, 0), &Count, &runs, block, sizes[i % 5], i % 2 == 0 ? 8 : 4);
    }
    list.Execute();
    EXPECT_EQ(int(commands), runs);
    for (size_t i = 0; i < commands; ++i)
    {
        const uint8_t* block = static_cast<const uint8_t*>(list.GetParameters(i));
        if (i % 3 == 0)
        {
            EXPECT_EQ(nullptr, block) << i;
            continue;
        }
        ASSERT_NE(nullptr, block) << i;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % (i % 2 == 0 ? 8 : 4)) << i;
        for (size_t b = 0; b < sizes[i % 5]; ++b)
            ASSERT_EQ(uint8_t(i * 7 + b), block[b]) << "command " << i << ", byte " << b;
    }
    list.Reset();
    EXPECT_EQ(0u, list.GetCommandCount());
    EXPECT_EQ(0u, list.GetHighestLayer());
    EXPECT_TRUE(list.IsSorted());
}

TEST_F(VFXCommandListTest, KeysPutTheLayerAboveTheStep)
{
    const struct
    {
        uint32_t layer;
        uint32_t step;
        uint32_t key;
    } cases[] = {
        {0, 5, 5},
        {2, 65535, 0x2FFFF},
        {0xFFFFFFFFu, 7, 7}, // layer -1
        {1, 0x12345, 0x12345},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, Key(c.layer, c.step)) << c.layer << ", " << c.step;
    EXPECT_EQ(9u, MakeCommandKey(nullptr, 9)) << "no system";
}

// The fill command after each layer up to the highest one, only while an indirect-arguments entry exists; without a
// manager it does nothing when it runs.
TEST_F(VFXCommandListTest, TheUpdateListGetsAFillAfterEveryLayerWithIndirectEntries)
{
    for (const bool withEntry : {false, true})
    {
        VFXFrameBatch batch(kMemVFX);
        int runs = 0;
        PushCommand(batch.GetUpdateList(), Key(2, 3), &Count, &runs);
        PushCommand(batch.GetUpdateList(), Key(0, 1), &Count, &runs);
        if (withEntry)
        {
            EXPECT_EQ(0u, batch.GetIndirectArgs().Allocate());
            EXPECT_EQ(1u, batch.GetIndirectArgs().GetCapacity()) << "capacity 0 grows to 1";
        }
        batch.ProcessUpdateList();
        EXPECT_EQ(2, runs);
        std::vector<uint32_t> keys;
        for (size_t i = 0; i < batch.GetUpdateList().GetCommandCount(); ++i)
            keys.push_back(batch.GetUpdateList().GetKey(i));
        if (withEntry)
            EXPECT_EQ((std::vector<uint32_t>{Key(0, 1), Key(0, 65535), Key(1, 65535), Key(2, 3), Key(2, 65535)}),
                      keys);
        else
            EXPECT_EQ((std::vector<uint32_t>{Key(0, 1), Key(2, 3)}), keys);

        batch.Reset(nullptr);
        EXPECT_EQ(0u, batch.GetUpdateList().GetCommandCount());
        EXPECT_EQ(0u, batch.GetIndirectArgs().GetCount());
        EXPECT_EQ(withEntry ? 1u : 0u, batch.GetIndirectArgs().GetCapacity()) << "the capacity stays";
    }
}
} // namespace commandlisttests
} // namespace
