// The manager's kernels on Mesa, read back: dead lists with their counters, zero fills, copies (also past 65535
// groups), sorts of every pass count with and without dead elements, every kind of indirect argument, and the
// additional words kept when the indirect-arguments buffer grows.
#include "Modules/VFX/Tests/VFXManagerTestSupport.h"

#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>

namespace
{
namespace vfxcomputegles
{
using namespace vfxtest;

// Any interface beyond 2 to 5 asks for the highest OpenGL ES level, which has compute.
int32_t HighestLevel()
{
    return 6;
}

class VFXComputeGLESTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_GLES = std::make_unique<GLESTestDevice>(8, 8, &HighestLevel);
        ASSERT_TRUE(m_GLES->IsValid());
        ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute);
        std::string error;
        ASSERT_TRUE(m_Shaders.Build(error)) << error;
        StoredVFXManager stored = m_Shaders.Settings();
        m_Manager = &MakeManager(stored);
        LogCapture log;
        ASSERT_TRUE(m_Manager->ResolveKernels()) << log.Console();
        for (int kernel = 0; kernel < kVFXKernelCount; ++kernel)
            ASSERT_GE(m_Manager->GetKernelIndex(VFXKernel(kernel)), 0) << kernel;
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
            DestroyManager(*m_Manager);
        m_Shaders.Destroy();
        if (m_GLES != nullptr && m_GLES->IsValid())
        {
            EXPECT_TRUE(m_GLES->Device().GetApi().CheckError(nullptr, __FILE__, __LINE__));
        }
        m_GLES.reset();
        EngineTest::TearDown();
    }

    std::vector<uint32_t> Read(const ComputeBuffer& buffer, size_t words, size_t offset = 0)
    {
        std::vector<uint32_t> values(words, 0xDEADBEEFu);
        m_GLES->Device().GetComputeBufferData(buffer.GetBuffer(), values.data(), words * 4, offset * 4);
        return values;
    }
    static void Write(ComputeBuffer& buffer, const std::vector<uint32_t>& words)
    {
        buffer.SetData(words.data(), words.size() * 4, 0);
    }
    // The counter of an append or counter buffer, from its own storage.
    static uint32_t Counter(const ComputeBuffer& buffer)
    {
        DataBufferGLES* counter = static_cast<BufferGLES*>(buffer.GetBuffer())->GetCounterBuffer();
        if (counter == nullptr)
            return 0xDEADBEEFu;
        uint32_t value = 0xDEADBEEFu;
        if (const void* mapped = counter->Map(0, 4, GL_MAP_READ_BIT))
        {
            std::memcpy(&value, mapped, 4);
            counter->Unmap();
        }
        return value;
    }

    std::unique_ptr<GLESTestDevice> m_GLES;
    PlayerKernelShaders m_Shaders;
    VFXManager* m_Manager = nullptr;
};

TEST_F(VFXComputeGLESTest, DeadListsCountDownAndSetTheirCounter)
{
    for (const uint32_t count : {4u, 1000u})
    {
        ComputeBuffer deadList(1200, 4, 2, 0);
        Write(deadList, std::vector<uint32_t>(1200, 0xABABABABu));
        m_Manager->InitializeDeadListBuffer(deadList, count);
        const std::vector<uint32_t> words = Read(deadList, 1200);
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(count - 1 - i, words[i]) << count << " elements, word " << i;
        EXPECT_EQ(0xABABABABu, words[count]) << "past the list";
        EXPECT_EQ(count, Counter(deadList));
    }
}

TEST_F(VFXComputeGLESTest, ZeroFillsClearTheirWordsOnly)
{
    ComputeBuffer buffer(1200, 4, 1, 0);
    Write(buffer, std::vector<uint32_t>(1200, 0xABABABABu));
    m_Manager->ZeroInitializeBuffer(buffer, 1000);
    const std::vector<uint32_t> words = Read(buffer, 1200);
    EXPECT_EQ(std::vector<uint32_t>(1000, 0u), std::vector<uint32_t>(words.begin(), words.begin() + 1000));
    EXPECT_EQ(std::vector<uint32_t>(200, 0xABABABABu), std::vector<uint32_t>(words.begin() + 1000, words.end()));
}

// Between offsets, and of more words than 65535 rows of 64-thread groups hold: the rows cut short by the dispatch
// size are covered by the kernel.
TEST_F(VFXComputeGLESTest, CopiesReadBackWhole)
{
    for (const uint32_t size : {5000u, 4194241u + 1000u})
    {
        ComputeBuffer source(size + 20, 4, 1, 0), destination(size + 20, 4, 1, 0);
        std::vector<uint32_t> words(size + 20);
        std::iota(words.begin(), words.end(), 1u);
        Write(source, words);
        Write(destination, std::vector<uint32_t>(size + 20, 0xABABABABu));
        m_Manager->CopyBuffer(destination, 7, source, 11, size);
        const std::vector<uint32_t> copied = Read(destination, size + 20);
        for (uint32_t i = 0; i < size + 20; ++i)
        {
            const uint32_t expected = i >= 7 && i < 7 + size ? words[i - 7 + 11] : 0xABABABABu;
            ASSERT_EQ(expected, copied[i]) << size << " words, word " << i;
        }
    }
}

// Random float keys, some equal, sorted by descending key and equal keys by index; only the first count - dead
// pairs are sorted, and nothing past them is written.
TEST_F(VFXComputeGLESTest, SortsOrderTheLivingPairsByDescendingKey)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> keys(-1000.0f, 1000.0f);
    ComputeBuffer deadCount(1, 4, 1, 0);
    for (const uint32_t count : {1u, 100u, 128u, 1000u, 4096u, 5000u, 8192u, 10000u, 16385u})
        for (const uint32_t dead : {0u, 300u})
        {
            if (dead >= count)
                continue;
            ComputeBuffer input(count, 8, 0, 0), scratch(count, 8, 0, 0), output(count, 4, 0, 0);
            std::vector<uint32_t> pairs(size_t(count) * 2);
            std::vector<float> values(count);
            for (uint32_t i = 0; i < count; ++i)
            {
                values[i] = i % 17 == 0 ? 5.0f : keys(random);
                std::memcpy(&pairs[size_t(i) * 2], &values[i], 4);
                pairs[size_t(i) * 2 + 1] = i;
            }
            Write(input, pairs);
            Write(output, std::vector<uint32_t>(count, 0xFFFFFFFFu));
            Write(deadCount, {dead});
            VFXCommandList list(kMemVFX);
            m_Manager->SortBuffer(list, 0, &input, &scratch, &output, count, dead != 0 ? &deadCount : nullptr);
            list.Execute();

            const uint32_t alive = count - dead;
            std::vector<uint32_t> expected(alive);
            std::iota(expected.begin(), expected.end(), 0u);
            std::stable_sort(expected.begin(), expected.end(),
                             [&](uint32_t a, uint32_t b) { return values[a] > values[b]; });
            const std::vector<uint32_t> sorted = Read(output, count);
            ASSERT_EQ(expected, std::vector<uint32_t>(sorted.begin(), sorted.begin() + alive))
                << count << " elements, " << dead << " dead";
            EXPECT_EQ(std::vector<uint32_t>(dead, 0xFFFFFFFFu), std::vector<uint32_t>(sorted.begin() + alive, sorted.end()))
                << count << " elements, " << dead << " dead";
        }
}

// Every kind of entry, with counts on both sides of the instanced forms' limits, after a fill per layer.
TEST_F(VFXComputeGLESTest, IndirectEntriesBecomeTheArgumentsOfTheirKind)
{
    struct Case
    {
        int32_t kind;
        uint32_t a, b, c;
        uint32_t count;
        std::vector<uint32_t> arguments;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, 7, {7, 1, 0, 0, 0}},
        {1, 0, 0, 0, 7, {14, 1, 0, 0, 0}},
        {2, 0, 0, 0, 100, {600, 1, 0, 0, 0}},
        {2, 0, 0, 0, 16384, {98304, 1, 0, 0, 0}},
        {2, 0, 0, 0, 16385, {12288, 9, 0, 0, 0}},
        {3, 0, 0, 0, 8192, {294912, 1, 0, 0, 0}},
        {3, 0, 0, 0, 8193, {36864, 9, 0, 0, 0}},
        {4, 36, 6, 10, 5, {36, 5, 6, 10, 0}},
        {-1, 9, 0, 0, 130, {3, 1, 1, 0, 0}},
        {-1, 4, 0, 0, 0, {0, 1, 1, 0, 0}},
        {7, 1, 2, 3, 5, {0, 0, 0, 0, 0}},
    };
    m_Manager->CreateGPUResources();
    VFXFrameBatch& batch = m_Manager->GetFrameBatch();
    VFXIndirectArgsBuffer& arguments = batch.GetIndirectArgs();
    std::vector<uint32_t> counts(arguments.GetCapacity() * 4, 0);
    for (const Case& c : cases)
    {
        const uint32_t entry = arguments.Allocate();
        const uint32_t record[4] = {uint32_t(c.kind), c.a, c.b, c.c};
        std::memcpy(arguments.GetEntry(entry), record, sizeof(record));
        counts[entry] = c.count;
    }
    Write(*arguments.GetRawBuffer(), counts);
    Write(*arguments.GetIndirectArgsBuffer(), std::vector<uint32_t>(arguments.GetCapacity() * 5, 0xABABABABu));
    batch.ProcessUpdateList();
    const std::vector<uint32_t> words = Read(*arguments.GetIndirectArgsBuffer(), cases.size() * 5);
    const std::vector<uint32_t> additional = Read(*arguments.GetAdditionalBuffer(), cases.size() * 2);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(cases[i].arguments, std::vector<uint32_t>(words.begin() + long(i) * 5, words.begin() + long(i) * 5 + 5))
            << "kind " << cases[i].kind << ", count " << cases[i].count;
        const bool dispatch = cases[i].kind == -1;
        EXPECT_EQ(dispatch ? cases[i].count : 0u, additional[i * 2]) << i;
        EXPECT_EQ(dispatch ? cases[i].a : 0u, additional[i * 2 + 1]) << i;
    }
    EXPECT_EQ(0xABABABABu, Read(*arguments.GetIndirectArgsBuffer(), 1, cases.size() * 5)[0]) << "past the count";
}

// Growing from 32 entries to 64 keeps all 64 additional words the GPU wrote, the new ones zero.
TEST_F(VFXComputeGLESTest, GrowthKeepsTheAdditionalWords)
{
    VFXIndirectArgsBuffer& arguments = m_Manager->GetFrameBatch().GetIndirectArgs();
    arguments.SetCapacity(32);
    std::vector<uint32_t> words(64);
    std::iota(words.begin(), words.end(), 100u);
    Write(*arguments.GetAdditionalBuffer(), words);
    for (int i = 0; i < 33; ++i)
        arguments.Allocate();
    ASSERT_EQ(64u, arguments.GetCapacity());
    const std::vector<uint32_t> grown = Read(*arguments.GetAdditionalBuffer(), 128);
    EXPECT_EQ(words, std::vector<uint32_t>(grown.begin(), grown.begin() + 64));
    EXPECT_EQ(std::vector<uint32_t>(64, 0u), std::vector<uint32_t>(grown.begin() + 64, grown.end()));
    EXPECT_EQ(std::vector<uint32_t>(320, 0u), Read(*arguments.GetIndirectArgsBuffer(), 320)) << "new and empty";
}
} // namespace vfxcomputegles
} // namespace
