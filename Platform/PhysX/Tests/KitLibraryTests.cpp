// The kit's library opened by the first calls into it: from several threads at once, each call reaching the
// kit's own function with its arguments (vector registers, the returned aggregate's address) untouched.

#include "PhysX/PxPhysics.h"
#include "Platform/PhysX/Loader/PhysicsKitLibrary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
bool KitLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/libzorva_physx.so") != std::string::npos)
            return true;
    return false;
}

// Run in a fresh process, which has made no kit call yet. The exit code says which check failed.
[[noreturn]] void CallTheKitFirstFromSeveralThreads()
{
    if (KitLibraryMapped())
        std::_Exit(2);
    constexpr int kThreads = 8;
    std::vector<physx::PxBounds3> bounds(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                const physx::PxSphereGeometry sphere(0.5f + float(i));
                const physx::PxTransform pose(physx::PxVec3(float(i), -2.0f * float(i), 3.0f));
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                bounds[i] = physx::PxGeometryQuery::getWorldBounds(sphere, pose, 1.0f + 0.25f * float(i));
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
    {
        const float extent = (0.5f + float(i)) * (1.0f + 0.25f * float(i));
        const physx::PxBounds3& b = bounds[i];
        if (b.minimum.x != float(i) - extent || b.maximum.x != float(i) + extent ||
            b.minimum.y != -2.0f * float(i) - extent || b.maximum.y != -2.0f * float(i) + extent ||
            b.minimum.z != 3.0f - extent || b.maximum.z != 3.0f + extent)
            std::_Exit(10 + i);
    }
    std::string why;
    if (!KitLibraryMapped() || !OpenPhysicsKitLibrary(why))
        std::_Exit(3);
    std::_Exit(0);
}
} // namespace

TEST(KitLibrary, TheFirstCallsFromSeveralThreadsOpenItOnceAndReachTheKitWithTheirArguments)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CallTheKitFirstFromSeveralThreads(), ::testing::ExitedWithCode(0), "");
}
