// Display plug-ins of the two older interface tables: their records adapted onto the current one, their hints in
// the older layout, and their eye poses used as they come.

#include "Modules/XR/Subsystems/Display/LegacyInterface/XRDisplayLegacyInterface.h"
#include "Modules/XR/Subsystems/Display/Tests/XRDisplayTestSupport.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRInputTrackingFacade.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using namespace xrdisplaytest;

// Looks a table up as a plug-in does, by the two halves of its interface ID. The cast is
// unchecked, so the Table argument must be the type that belongs to the ID.
template <class Table> const Table& Find(uint64_t high, uint64_t low)
{
    const PluginInterfaceTable* registry = GetPluginInterfaceTable();
    const void* table = registry != nullptr ? registry->FindInterfaceByWords(high, low) : nullptr;
    EXPECT_NE(nullptr, table);
    return *static_cast<const Table*>(table);
}

// Stands in for a plug-in built against the older tables. Its static callbacks find the instance
// through the user data pointer, so they count correctly only if the adapter passes on the pointer
// given at registration and not one of its own.
struct OlderProvider
{
    int refreshes = 0;
    int describes = 0;
    XRLegacyFrameHints lastHints = {};
    XRFrameDescription frame = {};

    static int32_t Refresh(XRSubsystemHandle, void* data, XRDisplayStatus* status)
    {
        ++static_cast<OlderProvider*>(data)->refreshes;
        status->displayUnfocused = 0;
        return kXRSuccess;
    }
    static int32_t Start(XRSubsystemHandle, void*, XRDisplayCapabilities*) { return kXRSuccess; }
    static int32_t Describe(XRSubsystemHandle, void* data, const XRLegacyFrameHints* hints, XRFrameDescription* frame)
    {
        OlderProvider& self = *static_cast<OlderProvider*>(data);
        ++self.describes;
        // Null hints are tolerated and leave the last ones seen in place.
        if (hints != nullptr)
            self.lastHints = *hints;
        // The whole description is overwritten on each call, so a change to the member frame takes
        // effect at the next describe.
        std::memcpy(static_cast<void*>(frame), &self.frame, sizeof(*frame));
        return kXRSuccess;
    }
};

class XRDisplayLegacyTest : public XRDisplayGLESTest
{
protected:
    // A display whose Initialize registers only a describe function through the current table.
    XRDisplaySubsystem* Unregistered()
    {
        // Leaving out the other callbacks keeps their slots free for the older tables. The display
        // is returned unstarted, since providers have to be registered before Start() for their
        // start and first describe calls to be seen.
        m_Script.registerAll = false;
        return Display(false);
    }
};

TEST_F(XRDisplayLegacyTest, AVersionOneMainThreadProviderGetsAFrameDescriptionThatAnswersZero)
{
    XRDisplaySubsystem* display = Unregistered();
    ASSERT_NE(nullptr, display);
    const auto& v1 = Find<XRDisplayInterfaceV1>(kXRDisplayInterfaceV1IDHigh, kXRDisplayInterfaceV1IDLow);
    OlderProvider older;
    const XRDisplayMainThreadProviderV1 provider = {&older, &OlderProvider::Refresh};
    EXPECT_EQ(kXRInvalidArguments, v1.SetMainThreadProvider(display->GetHandle(), nullptr));
    EXPECT_EQ(kXRInvalidArguments, v1.SetMainThreadProvider(&older, &provider)) << "not a display's handle";
    ASSERT_EQ(kXRSuccess, v1.SetMainThreadProvider(display->GetHandle(), &provider));
    // Held by reference, so it shows the provider in use after the adapter has converted the older
    // record.
    const XRDisplayMainThreadProvider& current = display->GetDisplayProvider();
    XRFrameDescription frame = {};
    // The older record has only user data and a refresh function, so the frame description
    // callback must come from the adapter and has to succeed without the plug-in.
    ASSERT_NE(nullptr, current.OnFrameDescription);
    EXPECT_EQ(kXRSuccess, current.OnFrameDescription(display->GetHandle(), current.userData, &frame));
    ASSERT_EQ(kXRSuccess, display->Start());
    Frame();
    EXPECT_EQ(1, older.refreshes) << "relayed with the older provider's own user data";
    // Entries that both tables have lead to the very same functions; only the registration calls
    // are adapted.
    EXPECT_EQ(v1.CreateDisplayTexture, GetXRDisplayInterface().CreateDisplayTexture);
    EXPECT_EQ(v1.GetVRDevicePointer, GetXRDisplayInterface().GetVRDevicePointer);
}

TEST_F(XRDisplayLegacyTest, AVersionTwoRenderThreadProviderWithoutStopKeepsTheDefaultStop)
{
    XRDisplaySubsystem* display = Unregistered();
    ASSERT_NE(nullptr, display);
    // Taken before the registration, to compare with what is in the slot afterwards.
    const auto defaultStop = display->GetGraphicsProvider().GfxStop;
    const auto& v2 = Find<XRDisplayInterfaceV2>(kXRDisplayInterfaceV2IDHigh, kXRDisplayInterfaceV2IDLow);
    OlderProvider older;
    // The last member is the stop function; null means the plug-in has none.
    const XRDisplayRenderThreadProviderLegacy provider = {&older, &OlderProvider::Start, &OlderProvider::Describe,
                                                          nullptr};
    ASSERT_EQ(kXRSuccess, v2.SetRenderThreadProvider(display->GetHandle(), &provider));
    const XRDisplayRenderThreadProvider& current = display->GetGraphicsProvider();
    EXPECT_EQ(defaultStop, current.GfxStop);
    // The older record has no submit function, so the adapter fills the slot with one that
    // succeeds.
    ASSERT_NE(nullptr, current.GfxSubmitFrame);
    EXPECT_EQ(kXRSuccess, current.GfxSubmitFrame(display->GetHandle(), current.userData));
    ASSERT_EQ(kXRSuccess, display->Start());
    Frame();
    // One describe call comes from the start and one from the end of the single frame.
    EXPECT_EQ(2, older.describes);
    // This goes through the default stop function, since the plug-in brought none; a null slot in
    // its place would be called here.
    display->Stop();
    EXPECT_FALSE(display->IsRunning());
    // The capture starts only here, so the final comparison covers just the two messages below.
    LogCapture log;
    EXPECT_EQ(kXRSuccess, v2.LogMessage(nullptr, "from the plug-in\n"));
    // A null message is accepted and logs nothing, which is why the console holds exactly the
    // first text.
    EXPECT_EQ(kXRSuccess, v2.LogMessage(nullptr, nullptr));
    EXPECT_EQ("from the plug-in\n", log.Console());
}

class RaisedCentreEye : public IXRInputBackupTrackingProvider
{
public:
    // A height of one metre would show up in y if the centre eye were applied to the eye pose.
    Vector3f GetLocalPosition(int32_t) override { return Vector3f(0, 1, 0); }
    Quaternionf GetLocalRotation(int32_t) override { return Quaternionf::identity(); }
};

TEST_F(XRDisplayLegacyTest, ALegacyProvidersEyePosesAreUsedAsTheyCome)
{
    XRDisplaySubsystem* display = Unregistered();
    ASSERT_NE(nullptr, display);
    const auto& v1 = Find<XRDisplayInterfaceV1>(kXRDisplayInterfaceV1IDHigh, kXRDisplayInterfaceV1IDLow);
    OlderProvider older;
    older.frame.renderPassCount = 2;
    SetPass(older.frame, 0, 0, 0, 1);
    SetPass(older.frame, 1, 0, 1, 1);
    older.frame.passes[0].views[0].pose.position = Vector3f(0, 0, 1);
    const XRDisplayRenderThreadProviderLegacy provider = {&older, &OlderProvider::Start, &OlderProvider::Describe,
                                                          nullptr};
    ASSERT_EQ(kXRSuccess, v1.SetRenderThreadProvider(display->GetHandle(), &provider));
    // Registration alone does not set the mark, so the checks on the eye pose come only after
    // Start() and a frame.
    EXPECT_FALSE(display->legacyProvider) << "marked from its first describe call on";
    ASSERT_EQ(kXRSuccess, display->Start());
    Frame();
    EXPECT_TRUE(display->legacyProvider);
    RaisedCentreEye centre;
    XRInputTrackingFacade::Get().SetBackupProvider(&centre);
    // Without a camera no parent transform takes part, so the view comes from the pose alone: the
    // eye stays at (0, 0, 1), where adding the centre eye would give (0, 1, 1).
    const Matrix4x4f view = GetIVRDevice()->GetEyeViewMatrix(nullptr, 0);
    // Cleared before the next assertion, so the singleton cannot keep a pointer to the local
    // provider if the test ends early.
    XRInputTrackingFacade::Get().ClearBackupProvider(&centre);
    Matrix4x4f cameraToWorld;
    ASSERT_TRUE(view.InvertFull(cameraToWorld));
    EXPECT_NEAR(0.0f, cameraToWorld.Get(1, 3), 1e-6f) << "not raised to the centre eye";
    EXPECT_NEAR(1.0f, cameraToWorld.Get(2, 3), 1e-6f);
}

TEST(XRLegacyFrameHintsTest, LayerUpdatesMoveFourBytesEarlierAndDescriptionsKeepTheirOffsets)
{
    XRFrameHints hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.singlePassHint = 1;
    hints.viewport[2] = 0.5f;
    hints.nearPlane = 0.3f;
    hints.farPlane = 100.0f;
    hints.linearColorSpace = 1;
    hints.renderScale = 2.0f;
    hints.layerUpdates[0].data[0] = 0xAB;
    hints.layerUpdates[15].value = 0xCD;
    hints.layerCount = 3;
    hints.layerDescriptions[0].colorFormat = 7;
    hints.layerDescriptionCount = 5;
    hints.changeFlags = kXRHintLayersRegistered | kXRHintRenderScaleChanged;
    XRLegacyFrameHints legacy;
    ToLegacyFrameHints(hints, legacy);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&legacy);
    // Copies the bytes out instead of casting the pointer, which keeps the read valid at any
    // offset.
    auto word = [&](size_t offset)
    {
        int32_t value;
        std::memcpy(&value, bytes + offset, sizeof(value));
        return value;
    };
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(0xAB, bytes[32]);
    // Update records are 48 bytes long and start at offset 32, with the value in their last four
    // bytes. The sixteenth ends at 32 + 16 * 48 = 800, exactly where the layer count follows.
    EXPECT_EQ(0xCD, bytes[32 + 15 * 48 + 44]);
    EXPECT_EQ(3, word(800));
    EXPECT_EQ(7, word(808));
    // The descriptions also take 48 bytes each: from 808, sixteen of them end at 808 + 768 = 1576,
    // where their count is stored.
    EXPECT_EQ(5, word(1576));
    // The older layout has a single byte for registered layers in place of the change flags.
    EXPECT_EQ(1, bytes[1580]);
    EXPECT_EQ(0.5f, legacy.viewport[2]);
    EXPECT_EQ(100.0f, legacy.farPlane);
    EXPECT_EQ(1, legacy.linearColorSpace);
    // The same output object is used again, so the 1 from the first conversion must be overwritten
    // with 0, not merely left unset.
    hints.changeFlags = kXRHintRenderScaleChanged;
    ToLegacyFrameHints(hints, legacy);
    EXPECT_EQ(0, legacy.layersRegistered) << "no other change flag reaches the older hints";
}
} // namespace
