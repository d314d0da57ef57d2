// The VR device shim: single operations answered by overrides, every other one by the previous device (the
// recording test device) or a fixed default, double-buffered and published by Update; and the slot order of the
// device interface that its entries are numbered by.

#include "Modules/XR/IVRDeviceShim.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestXRDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The virtual slot of a member function on the Itanium ABI: its pointer holds 1 + the slot's byte offset.
template <class F> int32_t VirtualSlotOf(F function)
{
    // The two words are the function word and the this-adjustment; a different size would mean
    // another ABI, where the decoding below gives nonsense.
    static_assert(sizeof(F) == 2 * sizeof(uintptr_t), "a member function pointer is two words");
    uintptr_t words[2];
    // A member function pointer cannot be cast to an integer, so its bytes are copied out instead.
    std::memcpy(words, &function, sizeof(words));
    // An even first word is the plain address of a non-virtual function; -1 matches no slot, so
    // the caller's comparison fails.
    if ((words[0] & 1) == 0)
        return -1;
    // With 8-byte pointers slot 10 is stored as 1 + 80 = 81, and (81 - 1) / 8 gives 10 back.
    return int32_t((words[0] - 1) / sizeof(void*));
}

TEST(VRDeviceInterfaceTest, EveryOperationSitsInItsFixedSlotAndHasOneShimEntry)
{
    // One flag per entry, set by the macro as it meets the entry's operation; the loop after the
    // expansion then finds entries that no operation leads to.
    std::vector<bool> entrySeen(kVRDeviceShimEntryCount, false);
#define ZORVA_VR_CHECK_SLOT(kind, slot, ret, name, params, args, inactive)                                             \
    EXPECT_EQ(slot, VirtualSlotOf(&IVRDevice::name)) << #name;                                                         \
    EXPECT_EQ(slot, VRDeviceShimOperationOfEntry(VRDeviceShimEntryOfOperation(slot))) << #name;                        \
    if (VRDeviceShimEntryOfOperation(slot) >= 0)                                                                       \
        entrySeen[size_t(VRDeviceShimEntryOfOperation(slot))] = true;
    // Expands the check once per listed operation. Going from slot to entry and back must give the
    // same slot, and the test for a negative entry keeps -1 from being used as an index.
    ZORVA_VR_DEVICE_OPERATIONS(ZORVA_VR_CHECK_SLOT)
#undef ZORVA_VR_CHECK_SLOT
    for (int32_t entry = 0; entry < kVRDeviceShimEntryCount; ++entry)
        EXPECT_TRUE(entrySeen[size_t(entry)]) << entry;
    // In both directions -1 means there is no counterpart: slots 1 and 128 have no entry, and
    // entry 126 has no operation.
    EXPECT_EQ(-1, VRDeviceShimEntryOfOperation(1));
    EXPECT_EQ(-1, VRDeviceShimEntryOfOperation(128));
    EXPECT_EQ(-1, VRDeviceShimOperationOfEntry(126));
}

// What the overriding functions saw.
struct Heard
{
    std::vector<std::string> calls;
    void* userData = nullptr;
};
// The overrides are plain functions and cannot reach the fixture, so they record here; SetUp
// replaces the record so that no test sees the calls of an earlier one.
Heard s_Heard;

// Answers 7 where the test device answers 0, so the result alone tells which of the two was
// reached.
intptr_t SurfaceCreatedOverride(void* userData, void*, RenderSurfaceBase*, bool*, void*)
{
    s_Heard.calls.push_back("EyeSurfaceCreated");
    s_Heard.userData = userData;
    return 7;
}
// Adding 100 shows both directions of the call: the argument 5 must arrive and 105 must come back.
int32_t HookBOverride(void*, int32_t value)
{
    return value + 100;
}
void HookAOverride(void*)
{
    s_Heard.calls.push_back("HookA");
}
void TrackingOverride(void*, Camera*, bool disabled)
{
    s_Heard.calls.push_back(disabled ? "TrackingOff" : "TrackingOn");
}
// The eye index goes into the x translation, read back at row 0, column 3: eye 0 gives 10 and eye
// 1 gives 11.
Matrix4x4f ViewOverride(void*, Camera*, int32_t eye)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(float(eye) + 10.0f, 0, 0));
    return view;
}
bool ActiveOverride(void*)
{
    return true;
}
bool InactiveOverride(void*)
{
    return false;
}

// The shim and the installed device are shared by the whole process, so each test must start and
// end with the shim inactive and no device installed; SetUp asserts the first and TearDown
// restores the second.
class VRDeviceShimTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Heard = Heard();
        ASSERT_FALSE(Shim().IsActive());
        ASSERT_EQ(nullptr, GetIVRDevice());
        // Tests compare with this count instead of a fixed number, since the list may hold
        // callbacks that are not the shim's.
        m_HubEntries = XRModuleCallbacks::Get().renderThreadSync.GetNumRegistered();
    }
    void TearDown() override
    {
        // Whatever a test left staged or overridden goes, and the engine has no VR device again.
        Shim().Update();
        // The Update above has to come first: a reset does not remove an override that is still
        // staged, so everything staged is published before it is reset.
        for (int32_t entry = 0; entry < kVRDeviceShimEntryCount; ++entry)
            Shim().ResetEntry(entry);
        // Publishes the resets. With no override left the shim uninstalls itself and gives back
        // the device it wrapped, which can then be destroyed.
        Shim().Update();
        m_Previous.reset();
        EXPECT_FALSE(Shim().IsActive());
        EXPECT_EQ(nullptr, GetIVRDevice());
        EngineTest::TearDown();
    }
    static IVRDeviceShim& Shim() { return GetIVRDeviceShim(); }
    TestXRDevice& InstallPrevious()
    {
        m_Previous = std::make_unique<TestXRDevice>(4, 4);
        return *m_Previous;
    }

    std::unique_ptr<TestXRDevice> m_Previous;
    uint32_t m_HubEntries = 0;
};

TEST_F(VRDeviceShimTest, WithNoPreviousDeviceAndNoOverrideTheShimStaysUninstalled)
{
    Shim().Update();
    EXPECT_FALSE(Shim().IsActive());
    EXPECT_EQ(nullptr, GetIVRDevice());
    EXPECT_EQ(nullptr, GetVRDeviceBelowShim());
    // Entries reset while inactive change nothing either.
    Shim().ResetEntry(8);
    Shim().Update();
    EXPECT_FALSE(Shim().IsActive());
    // The shim joins the hub's list only once something is overridden, so Updates and resets
    // without an override leave the count alone.
    EXPECT_EQ(m_HubEntries, XRModuleCallbacks::Get().renderThreadSync.GetNumRegistered());
}

TEST_F(VRDeviceShimTest, AnOverrideShowsOnlyAfterTheNextUpdateWithItsUserData)
{
    TestXRDevice& previous = InstallPrevious();
    int marker = 0;
    // The template argument is the operation's slot and the first argument its entry: entry 8
    // answers slot 10, just as entries 1 and 28 answer slots 3 and 30.
    Shim().SetEntry(8, MakeVRDeviceShimEntry<10>(&SurfaceCreatedOverride, &marker));
    // Staging an override is enough to register the shim's Update with the hub, although nothing
    // is published yet.
    EXPECT_EQ(m_HubEntries + 1, XRModuleCallbacks::Get().renderThreadSync.GetNumRegistered());
    // Before the Update operation 10 still reaches the previous device.
    EXPECT_EQ(&previous, GetIVRDevice());
    EXPECT_EQ(0, GetIVRDevice()->OnEyeSurfaceCreated(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, previous.Count("EyeSurfaceCreated"));
    EXPECT_TRUE(s_Heard.calls.empty());

    // The hub's once-a-frame list runs the Update.
    XRModuleCallbacks::Get().renderThreadSync.Invoke();
    ASSERT_TRUE(Shim().IsActive());
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(&previous, device);
    EXPECT_EQ(&previous, GetPreviousVRDevice());
    EXPECT_EQ(&previous, GetVRDeviceBelowShim());
    EXPECT_EQ(7, device->OnEyeSurfaceCreated(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::vector<std::string>{"EyeSurfaceCreated"}, s_Heard.calls);
    EXPECT_EQ(&marker, s_Heard.userData);
    // Still the one call made before the Update: an override replaces the previous device's answer
    // and does not also pass the call on.
    EXPECT_EQ(1, previous.Count("EyeSurfaceCreated"));
    // Every other operation reaches the previous device, arguments and results unchanged.
    device->BeginEyeRender(nullptr, 1, 0);
    ASSERT_EQ(1, previous.Count("BeginEye"));
    EXPECT_EQ(1, previous.calls.back().eye);
    // Changed after the shim was installed and still seen through it, so the value is asked of the
    // previous device at the call, not copied at the Update.
    previous.separation = 0.3f;
    EXPECT_EQ(0.3f, device->GetStereoSeparation());
    EXPECT_EQ(previous.GetEyeTexture(1), device->GetEyeTexture(1));
}

// A wrapped device that goes away (a VR device unloaded) is forgotten: the defaults answer without it.
TEST_F(VRDeviceShimTest, AWrappedDeviceThatGoesAwayIsForgotten)
{
    TestXRDevice& previous = InstallPrevious();
    previous.separation = 0.3f;
    // This override keeps the shim installed on its own account, so it stays the engine's device
    // after the wrapped one is forgotten.
    Shim().SetEntry(1, MakeVRDeviceShimEntry<3>(&ActiveOverride, nullptr));
    Shim().Update();
    ASSERT_EQ(&previous, GetPreviousVRDevice());
    ForgetPreviousVRDevice(nullptr);
    // Neither null nor the shim's own device is the wrapped one, so both calls must leave the
    // wrapping as it is.
    ForgetPreviousVRDevice(Shim().IsActive() ? GetIVRDevice() : nullptr);
    EXPECT_EQ(&previous, GetPreviousVRDevice()) << "only the wrapped device is forgotten";
    ForgetPreviousVRDevice(&previous);
    EXPECT_EQ(nullptr, GetPreviousVRDevice());
    EXPECT_EQ(nullptr, GetVRDeviceBelowShim());
    // The separation falls from the device's 0.3 to the default 0, while the overridden IsActive
    // below goes on answering true.
    EXPECT_EQ(0.0f, GetIVRDevice()->GetStereoSeparation());
    EXPECT_TRUE(GetIVRDevice()->IsActive());
}

TEST_F(VRDeviceShimTest, CallersMidFrameSeeTheTableOfTheLastUpdate)
{
    Shim().SetEntry(1, MakeVRDeviceShimEntry<3>(&ActiveOverride, nullptr));
    Shim().Update();
    ASSERT_TRUE(GetIVRDevice()->IsActive());
    // Goes into the unpublished table, so a caller in the middle of a frame keeps getting the
    // first override until the next Update.
    Shim().SetEntry(1, MakeVRDeviceShimEntry<3>(&InactiveOverride, nullptr));
    EXPECT_TRUE(GetIVRDevice()->IsActive()) << "written, not yet published";
    Shim().Update();
    EXPECT_FALSE(GetIVRDevice()->IsActive());
    // A write after a publish starts from what callers see: the other entries keep their overrides.
    Shim().SetEntry(28, MakeVRDeviceShimEntry<30>(&ViewOverride, nullptr));
    Shim().Update();
    // Entry 1 was not written again for this publish; its override survives because the new table
    // began as a copy of the published one.
    EXPECT_FALSE(GetIVRDevice()->IsActive());
    EXPECT_EQ(11.0f, GetIVRDevice()->GetEyeViewMatrix(nullptr, 1).Get(0, 3));
}

TEST_F(VRDeviceShimTest, TheCrossedEntriesAnswerEachOthersOperations)
{
    // The low entries lie two below their slots, which would pair 113 with 115 and 114 with 116.
    // These two are swapped, and 115 is back in step with slot 117.
    Shim().SetEntry(113, MakeVRDeviceShimEntry<116>(&HookBOverride, nullptr));
    Shim().SetEntry(114, MakeVRDeviceShimEntry<115>(&HookAOverride, nullptr));
    Shim().SetEntry(115, MakeVRDeviceShimEntry<117>(&TrackingOverride, nullptr));
    Shim().Update();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(105, device->DeviceHookB(5));
    device->DeviceHookA();
    device->SetAutoCameraTrackingDisabled(nullptr, true);
    EXPECT_EQ((std::vector<std::string>{"HookA", "TrackingOff"}), s_Heard.calls);
    // Their neighbours keep their defaults.
    EXPECT_EQ(-1, device->GetUserPresence());
    EXPECT_FALSE(device->TryGetGPULastFrameTime(nullptr));
}

TEST_F(VRDeviceShimTest, WithoutAPreviousDeviceTheDefaultsAnswer)
{
    // Without at least one override the shim would not install. This one is for an operation that
    // none of the checks below ask about, so they all see defaults.
    Shim().SetEntry(113, MakeVRDeviceShimEntry<116>(&HookBOverride, nullptr));
    Shim().Update();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(nullptr, GetVRDeviceBelowShim());
    EXPECT_EQ(Rectf(0, 0, 1, 1), device->GetEyeViewport(false));
    EXPECT_EQ(2, device->DeviceHookC());
    EXPECT_EQ(-1, device->GetEyeTextureDimension());
    EXPECT_EQ(-1, device->GetUserPresence());
    EXPECT_EQ(1.0f, device->GetOcclusionMaskScale());
    EXPECT_TRUE(device->ShouldApplyPauseState(0, 2));
    // An installed device is not necessarily an active one: the shim is in place here and still
    // reports inactive.
    EXPECT_FALSE(device->IsActive());
    EXPECT_EQ(0.0f, device->GetRefreshRate());
    EXPECT_EQ(0, device->GetEyeDepthFormat());
    EXPECT_EQ(nullptr, device->GetEyeTexture(0));
    EXPECT_TRUE(device->GetDeviceName().empty());
    const Quaternionf rotation = device->GetNodeRotation(0);
    EXPECT_EQ(1.0f, rotation.w);
    EXPECT_EQ(0.0f, rotation.x);
    const Matrix4x4f view = device->GetEyeViewMatrix(nullptr, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Matrix4x4f::identity.GetPtr()[i], view.GetPtr()[i]);
    EXPECT_EQ(256, device->GetEyeTextureDescriptor().width);
}

TEST_F(VRDeviceShimTest, ResettingEveryOverrideGivesThePreviousDeviceBack)
{
    TestXRDevice& previous = InstallPrevious();
    Shim().SetEntry(8, MakeVRDeviceShimEntry<10>(&SurfaceCreatedOverride, nullptr));
    Shim().SetEntry(28, MakeVRDeviceShimEntry<30>(&ViewOverride, nullptr));
    Shim().Update();
    ASSERT_TRUE(Shim().IsActive());
    Shim().ResetEntry(8);
    Shim().Update();
    // The shim stays while at least one entry is overridden, so clearing entry 8 alone only sends
    // that operation back to the previous device.
    EXPECT_TRUE(Shim().IsActive()) << "entry 28 still differs";
    EXPECT_EQ(0, GetIVRDevice()->OnEyeSurfaceCreated(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, previous.Count("EyeSurfaceCreated"));
    Shim().ResetEntry(28);
    Shim().Update();
    EXPECT_FALSE(Shim().IsActive());
    EXPECT_EQ(&previous, GetIVRDevice());
    // With the shim gone nothing is wrapped, so GetPreviousVRDevice is null, while
    // GetVRDeviceBelowShim answers with the installed device itself.
    EXPECT_EQ(nullptr, GetPreviousVRDevice());
    EXPECT_EQ(&previous, GetVRDeviceBelowShim());
    // The shim's Update has left the hub's list together with the last override.
    EXPECT_EQ(m_HubEntries, XRModuleCallbacks::Get().renderThreadSync.GetNumRegistered());
    // A later override starts over.
    Shim().SetEntry(28, MakeVRDeviceShimEntry<30>(&ViewOverride, nullptr));
    Shim().Update();
    EXPECT_TRUE(Shim().IsActive());
    EXPECT_EQ(&previous, GetPreviousVRDevice());
}

TEST_F(VRDeviceShimTest, AResetBeforeTheFirstUpdateLeavesTheStagedOverride)
{
    Shim().SetEntry(28, MakeVRDeviceShimEntry<30>(&ViewOverride, nullptr));
    // The staged override is not undone: a reset has an effect only on an override that an Update
    // has published.
    Shim().ResetEntry(28);
    Shim().Update();
    ASSERT_TRUE(Shim().IsActive());
    EXPECT_EQ(10.0f, GetIVRDevice()->GetEyeViewMatrix(nullptr, 0).Get(0, 3));
}

TEST_F(VRDeviceShimTest, ADeviceInstalledWhileTheShimIsActiveIsWrappedAtTheNextUpdate)
{
    // Made first (it installs itself) and installed again once the shim runs, as another module would.
    TestXRDevice& other = InstallPrevious();
    // Takes the test device out again so that the shim first installs with nothing below it.
    SetIVRDevice(nullptr);
    Shim().SetEntry(28, MakeVRDeviceShimEntry<30>(&ViewOverride, nullptr));
    Shim().Update();
    IVRDevice* shimDevice = GetIVRDevice();
    EXPECT_EQ(nullptr, GetPreviousVRDevice());
    // This pushes the shim out of the engine's device slot; the next Update notices, wraps the
    // newcomer and puts the same shim device back.
    SetIVRDevice(&other);
    Shim().Update();
    EXPECT_EQ(shimDevice, GetIVRDevice());
    EXPECT_EQ(&other, GetPreviousVRDevice());
    GetIVRDevice()->AddStereoCamera(nullptr);
    EXPECT_EQ(1, other.Count("AddCamera"));
    // The override still answers 10 after the wrapping, so taking in a new device does not disturb
    // the published entries.
    EXPECT_EQ(10.0f, GetIVRDevice()->GetEyeViewMatrix(nullptr, 0).Get(0, 3));
    // The shim goes before the device it wraps.
    Shim().ResetEntry(28);
    Shim().Update();
    EXPECT_EQ(&other, GetIVRDevice());
}

TEST_F(VRDeviceShimTest, EntriesOutOfRangeAreRefused)
{
    LogCapture log;
    // With 126 entries the valid range is 0 to 125; these two calls try the first number past each
    // end.
    Shim().SetEntry(126, MakeVRDeviceShimEntry<30>(&ViewOverride, nullptr));
    Shim().SetEntry(-1, MakeVRDeviceShimEntry<30>(&ViewOverride, nullptr));
    Shim().Update();
    EXPECT_FALSE(Shim().IsActive());
    // One message for each refused call, and since neither was staged the Update had nothing to
    // install.
    EXPECT_EQ(2, log.Count("VR device shim entry"));
}
} // namespace
