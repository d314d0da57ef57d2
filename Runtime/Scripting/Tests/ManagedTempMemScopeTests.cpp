// Managed temporary memory: blocks live until their scope ends, scopes nest per thread, and the allocators
// behind them go back to a shared pool to be reused.
#include "Runtime/Scripting/ManagedTempMemScope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
TEST(ManagedTempMemScope, ScopesNestAndReuseTheirPooledAllocators)
{
    EXPECT_FALSE(ManagedTempMemScope::IsOpen());
    EXPECT_EQ(nullptr, ManagedTempMemScope::Allocate(16));

    ManagedTempMemScope outer;
    ManagedTempMemScope::Begin(outer);
    void* first = ManagedTempMemScope::Allocate(100);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 16);
    std::memset(first, 0xab, 100);
    // Larger than a block: served from the overflow, freed the same way.
    void* large = ManagedTempMemScope::Allocate(3 * ManagedTempMemScope::kBlockSize);
    ASSERT_NE(nullptr, large);
    std::memset(large, 0xcd, 3 * ManagedTempMemScope::kBlockSize);

    ManagedTempMemScope inner;
    ManagedTempMemScope::Begin(inner, false);
    EXPECT_EQ(nullptr, inner.allocator); // taken on the first allocation only
    ASSERT_NE(nullptr, ManagedTempMemScope::Allocate(8));
    EXPECT_NE(outer.allocator, inner.allocator);
    ManagedTempMemScope::End(inner);
    EXPECT_TRUE(ManagedTempMemScope::IsOpen());
    EXPECT_EQ(static_cast<unsigned char>(0xab), static_cast<unsigned char*>(first)[99]);
    ManagedTempMemScope::End(outer);
    EXPECT_FALSE(ManagedTempMemScope::IsOpen());

    // Another thread's scope takes an allocator from the pool instead of making one.
    const size_t pooled = ManagedTempMemScope::PooledAllocatorCount();
    ASSERT_GE(pooled, 2u);
    StackAllocator* taken = nullptr;
    std::thread worker(
        [&]
        {
            ManagedTempMemScope scope;
            ManagedTempMemScope::Begin(scope);
            taken = scope.allocator;
            ManagedTempMemScope::End(scope);
        });
    worker.join();
    EXPECT_NE(nullptr, taken);
    EXPECT_EQ(pooled, ManagedTempMemScope::PooledAllocatorCount());
}
} // namespace
