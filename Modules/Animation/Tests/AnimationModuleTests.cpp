// The animation module's start-up and shutdown: one published interface and skin job, and the custom
// bindings that the engine's classes register reaching the binding cache.

#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/CalculateAnimatorSkinMatrices.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Checks the animation module's start-up and shutdown through the pointers it publishes, then the
// binding cache, both as the running engine fills it and as a local instance. The first test
// expects the module to be started already when its body begins. It takes the module down and
// starts it again, so it ends with the interface published.
class AnimationModuleTest : public EngineTest
{
};

TEST_F(AnimationModuleTest, AStartUpDeliveredTwicePublishesOneInterfaceAndShutdownWithdrawsIt)
{
    IAnimation* published = GetIAnimation();
    ASSERT_NE(nullptr, published);
    EXPECT_EQ(&CalculateAnimatorSkinMatrices, GetCalculateAnimatorSkinMatrices());
    // A repeated start-up must keep the same object, so a pointer fetched earlier is still the
    // current one.
    InitializeAnimationModule();
    EXPECT_EQ(published, GetIAnimation());

    ShutdownAnimationModule();
    EXPECT_EQ(nullptr, GetIAnimation());
    EXPECT_EQ(nullptr, GetCalculateAnimatorSkinMatrices()) << "no skin job without the module";
    ShutdownAnimationModule();
    EXPECT_EQ(nullptr, GetIAnimation());

    InitializeAnimationModule();
    EXPECT_NE(nullptr, GetIAnimation());
    EXPECT_EQ(&CalculateAnimatorSkinMatrices, GetCalculateAnimatorSkinMatrices());
}

TEST_F(AnimationModuleTest, TheEnginesCustomBindingsAreRegisteredAfterStartUp)
{
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    ASSERT_NE(nullptr, cache);
    std::vector<uint32_t> kinds;
    for (const GenericAnimationBindingCache::Registration& registration : cache->GetRegistrations())
    {
        kinds.push_back(registration.index);
        EXPECT_NE(nullptr, registration.type);
        EXPECT_NE(nullptr, cache->GetCustomBinding(registration.index));
    }
    // Registration order is not under test, hence the sort. The list runs from 20 to 39 without
    // 28, and a duplicate index would fail too.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ((std::vector<uint32_t>{20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}),
              kinds);
    EXPECT_EQ(nullptr, cache->GetCustomBinding(41));
}

TEST_F(AnimationModuleTest, ANullBindingEmptiesItsIndexAndDropsItsRegistration)
{
    GenericAnimationBindingCache cache;
    int dummy = 0;
    // An int lies behind this pointer, so it may be compared but not called through.
    IAnimationBinding* binding = reinterpret_cast<IAnimationBinding*>(&dummy);
    cache.RegisterIAnimationBinding(nullptr, 33, binding);
    cache.RegisterIAnimationBinding(nullptr, 34, binding);
    // Two registrations shrink to one, and index 34 moves to position 0.
    cache.RegisterIAnimationBinding(nullptr, 33, nullptr);
    EXPECT_EQ(nullptr, cache.GetCustomBinding(33));
    EXPECT_EQ(binding, cache.GetCustomBinding(34));
    ASSERT_EQ(1u, cache.GetRegistrations().size());
    EXPECT_EQ(34u, cache.GetRegistrations()[0].index);
    // Index 41 adds no registration, even with a binding that is not null.
    cache.RegisterIAnimationBinding(nullptr, 41, binding);
    EXPECT_EQ(1u, cache.GetRegistrations().size());
}
} // namespace
