// Small shared rendering pieces: the renderer update manager's storage, the memoryless-depth decision, the
// active colour gamut and the LOD cross-fade of a renderer.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/ColorGamut.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/MemorylessDepth.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class SharedRenderingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(m_Settings);
        EngineTest::TearDown();
    }
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(SharedRenderingTest, RendererUpdateManagerStorage)
{
    RendererUpdateManager* global = GetRendererUpdateManagerPtr();
    ASSERT_NE(nullptr, global);
    auto manager = std::make_unique<RendererUpdateManager>();
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        const RendererUpdateManager::Slot& slot = manager->GetSlot(type);
        EXPECT_FALSE(slot.registered);
        EXPECT_EQ(-1, slot.system);
        EXPECT_EQ(0u, slot.interestMask);
        EXPECT_EQ(nullptr, slot.update);
        EXPECT_EQ(nullptr, slot.createJobData);
        EXPECT_EQ(nullptr, slot.updateOne);
        EXPECT_EQ(nullptr, slot.finish);
    }
    EXPECT_EQ(0u, manager->GetSystemMask());
    EXPECT_EQ(0u, manager->GetSecondMask());

    // Destruction takes the systems of registered types out of the change dispatch, and only theirs.
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    const TransformChangeSystemHandle registered = dispatch.RegisterSystem("Test.Registered", 15);
    const TransformChangeSystemHandle other = dispatch.RegisterSystem("Test.Other", 15);
    manager->GetSlot(kRendererSprite).registered = true;
    manager->GetSlot(kRendererSprite).system = registered;
    manager->GetSlot(kRendererMesh).system = other;
    manager.reset();
    EXPECT_EQ(0u, dispatch.GetRegisteredMask() & (uint64_t(1) << registered));
    EXPECT_NE(0u, dispatch.GetRegisteredMask() & (uint64_t(1) << other));
    TransformChangeSystemHandle handle = other;
    dispatch.UnregisterSystem(handle);
}

TEST_F(SharedRenderingTest, MemorylessDepthByModeAndTheFlagASceneUnloadResets)
{
    uint8_t* flag = GetMemorylessDepthFlag();
    *flag = 1;
    struct Case
    {
        int32_t mode;
        bool memoryless;
        bool mode1;
    };
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
    for (const Case& c : cases)
    {
        m_Settings->framebufferDepthMemorylessMode = c.mode;
        EXPECT_EQ(c.memoryless, IsMemorylessDepth(flag)) << c.mode;
        EXPECT_EQ(c.mode1, IsMemorylessDepthMode1()) << c.mode;
    }
    // A pixel grab clears the flag: mode 2 stops using memoryless depth until the next scene unload.
    m_Settings->framebufferDepthMemorylessMode = 2;
    *flag = 0;
    EXPECT_FALSE(IsMemorylessDepth(flag));
    m_Settings->framebufferDepthMemorylessMode = 1;
    EXPECT_TRUE(IsMemorylessDepth(flag));
    m_Settings->framebufferDepthMemorylessMode = 2;
    GetModuleCallbackRecord().sceneUnloaded.Invoke(nullptr);
    EXPECT_TRUE(IsMemorylessDepth(flag));
}

bool s_WideColor = false;
bool CanUseWideColor()
{
    return s_WideColor;
}

TEST_F(SharedRenderingTest, TheActiveColorGamutIsWorkedOutOnceAFrame)
{
    const PlatformShell previous = GetPlatformShell();
    PlatformShell shell = previous;
    shell.canUseWideColor = &CanUseWideColor;
    SetPlatformShell(shell);
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    time->ResetTime(true);

    s_WideColor = true;
    m_Settings->m_ColorGamuts.clear();
    m_Settings->m_ColorGamuts.push_back(3);
    m_Settings->m_ColorGamuts.push_back(0);
    time->Update();
    EXPECT_EQ(kColorGamutDisplayP3, GetActiveColorGamut());
    // Asked again in the same frame: the answer is kept, whatever changed meanwhile.
    m_Settings->m_ColorGamuts[0] = 0;
    EXPECT_EQ(kColorGamutDisplayP3, GetActiveColorGamut());
    time->Update();
    EXPECT_EQ(kColorGamutSRGB, GetActiveColorGamut());

    // Display P3 on a display that cannot show it is passed over; an empty list gives sRGB.
    m_Settings->m_ColorGamuts[0] = 3;
    s_WideColor = false;
    time->Update();
    EXPECT_EQ(kColorGamutSRGB, GetActiveColorGamut());
    m_Settings->m_ColorGamuts.clear();
    s_WideColor = true;
    time->Update();
    EXPECT_EQ(kColorGamutSRGB, GetActiveColorGamut());

    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DeleteObjectAndUnregister(time);
    SetPlatformShell(previous);
}

TEST(LODFade, ARenderersShareOfItsGroupsCrossFade)
{
    struct Case
    {
        uint8_t renderer;
        uint8_t group;
        float fade;
        float expected;
    };
    const Case cases[] = {
        {1, 1, 0.4f, -0.4f},                                            // one active level: geometry transition
        {1, 1, -0.2f, 0.0f},                                            // never positive there
        {3, 3, 0.3f, 0.0f},                                             // in both levels: no cross-fade
        {1, 7, 0.3f, 0.0f},                                             // more than two levels
        {1, 3, 0.3f, 0.3f},                                             // the finer level of the pair
        {2, 3, 0.3f, 0.7f},                                             // the coarser one fades out
        {1, 3, 0.0f, 0.001f},                                           // clamped inside the band
        {1, 3, 0.5f, 0.499f}, {1, 3, 1.0f, 0.999f}, {2, 6, 0.6f, 0.6f}, // levels 1 and 2
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, ComputeLODFade(c.renderer, c.group, c.fade))
            << int(c.renderer) << " " << int(c.group) << " " << c.fade;
}
} // namespace
