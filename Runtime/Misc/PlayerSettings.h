/*
 * Splits the settings into a plain struct of fields with defaults and a manager class that
 * inherits it, so a reset can assign all fields at once without touching the manager part. The
 * nested structs each carry a Transfer template, written once and instantiated for whichever
 * transfer type is passed in. In those templates the sequence of calls, the name strings and the
 * Align calls describe the stored layout; the order in which members are declared does not. The
 * transfer header is included last, when both types are complete.
 */
#pragma once
// The options chosen when the player was built: names, splash screen, screen defaults and allowed
// orientations, colour space, rendering and audio-session switches, head-mounted-display settings, cloud
// identifiers and input switches. Loaded once from the global managers and never written back; many
// fields belong to other targets and are carried only so that the stored layout reads. Manager slot 0.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

// The stored fields with their defaults. PlayerSettings resets by assigning a fresh set.
struct PlayerSettingsFields
{
    // Textures and sprites are stored by reference under their own class names; until those classes exist
    // the references are held untyped and presented with the stored type name.
    typedef PPtr<Object> ObjectReference;
    // Passed to TransferWithTypeString so that an untyped reference is presented under its stored
    // type name, as SplashScreenLogo does with the sprite name.
    static constexpr const char* kTextureReference = "PPtr<Texture2D>";
    static constexpr const char* kSpriteReference = "PPtr<Sprite>";

    // A rectangle in fractions of an image. The defaults, origin 0, 0 and size 1, 1, cover the
    // whole of it. It is stored under the type name Rectf, not its C++ name.
    struct UVRect
    {
        static const char* GetTypeString() { return "Rectf"; }
        float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            // The version is given before the first field.
            transfer.SetVersion(2);
            transfer.Transfer(x, "x");
            transfer.Transfer(y, "y");
            transfer.Transfer(width, "width");
            transfer.Transfer(height, "height");
        }
    };
    // One entry of the m_SplashScreenLogos array. The logo is a reference, not the image itself,
    // and the closing Align belongs to every element, so it is repeated for each logo in the
    // array.
    struct SplashScreenLogo
    {
        static const char* GetTypeString() { return "SplashScreenLogo"; }
        ObjectReference logo;
        float duration = 0.0f;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.TransferWithTypeString(logo, "logo", kSpriteReference);
            transfer.Transfer(duration, "duration");
            transfer.Align();
        }
    };
    // Names such as "4:3" cannot be C++ identifiers, so the stored names differ from the member
    // names here. Changing a string changes the stored name, while renaming a member does not. All
    // ratios are allowed by default.
    struct AspectRatios
    {
        static const char* GetTypeString() { return "AspectRatios"; }
        bool ratio4x3 = true, ratio5x4 = true, ratio16x10 = true, ratio16x9 = true, others = true;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(ratio4x3, "4:3");
            transfer.Transfer(ratio5x4, "5:4");
            transfer.Transfer(ratio16x10, "16:10");
            transfer.Transfer(ratio16x9, "16:9");
            transfer.Transfer(others, "Others");
        }
    };
    // Has no fields and transfers nothing, yet VRSettings still transfers it under "none", so the
    // layout keeps an entry for it.
    struct DeviceNone
    {
        static const char* GetTypeString() { return "DeviceNone"; }
        template <class TransferFunction> void Transfer(TransferFunction&) {}
    };
    // Shares the type name "Google" with Daydream. The two are told apart by the field names
    // "cardboard" and "daydream" that VRSettings gives them, so the type name alone does not
    // identify the struct.
    struct Cardboard
    {
        static const char* GetTypeString() { return "Google"; }
        int32_t depthFormat = 0;
        bool enableTransitionView = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(depthFormat, "depthFormat");
            transfer.Align();
            transfer.Transfer(enableTransitionView, "enableTransitionView");
        }
    };
    // The three bools are transferred one after another with a single Align behind them, so the
    // head-tracking integers begin at an aligned position. A bool added to this group belongs
    // before that Align.
    struct Daydream
    {
        static const char* GetTypeString() { return "Google"; }
        int32_t depthFormat = 0;
        bool useSustainedPerformanceMode = false;
        bool enableVideoLayer = false;
        bool useProtectedVideoMemory = false;
        // The default range of head tracking runs from 0 to 1; nothing here checks that the
        // minimum stays at or below the maximum.
        int32_t minimumSupportedHeadTracking = 0;
        int32_t maximumSupportedHeadTracking = 1;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(depthFormat, "depthFormat");
            transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
            transfer.Transfer(enableVideoLayer, "enableVideoLayer");
            transfer.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
            transfer.Align();
            transfer.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
            transfer.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
        }
    };
    // Ends on a bool without an Align of its own and leaves that to VRSettings, which aligns after
    // each nested device. Its depthFormat starts at 1, where the other devices that have one start
    // at 0.
    struct HoloLens
    {
        static const char* GetTypeString() { return "HoloLens"; }
        int32_t depthFormat = 1;
        bool depthBufferSharingEnabled = true;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(depthFormat, "depthFormat");
            transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
        }
    };
    // The lone bool is followed by an Align so that the two cache sizes after it start aligned.
    struct Lumin
    {
        static const char* GetTypeString() { return "Lumin"; }
        int32_t depthFormat = 0;
        int32_t frameTiming = 2;
        bool enableGLCache = false;
        // 524288 is 512 * 1024 and the file limit below, 8388608, is 8 * 1024 * 1024, so by
        // default the file limit is sixteen times the blob limit.
        uint32_t glCacheMaxBlobSize = 524288;
        uint32_t glCacheMaxFileSize = 8388608;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(depthFormat, "depthFormat");
            transfer.Transfer(frameTiming, "frameTiming");
            transfer.Transfer(enableGLCache, "enableGLCache");
            transfer.Align();
            transfer.Transfer(glCacheMaxBlobSize, "glCacheMaxBlobSize");
            transfer.Transfer(glCacheMaxFileSize, "glCacheMaxFileSize");
            transfer.Align();
        }
    };
    // Aligns after its two bools, and VRSettings aligns once more after the struct. The second
    // call has nothing to add when the position is already aligned.
    struct Oculus
    {
        static const char* GetTypeString() { return "Oculus"; }
        bool sharedDepthBuffer = true;
        bool dashSupport = true;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
            transfer.Transfer(dashSupport, "dashSupport");
            transfer.Align();
        }
    };
    // Groups the per-device settings. Every device is transferred whether or not it is in use,
    // each followed by an Align, so a device that ends on a bool cannot shift the next one. The
    // final flag has no Align after it in this struct.
    struct VRSettings
    {
        static const char* GetTypeString() { return "VRSettings"; }
        DeviceNone none;
        Cardboard cardboard;
        Daydream daydream;
        HoloLens hololens;
        Lumin lumin;
        Oculus oculus;
        bool enable360StereoCapture = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(none, "none");
            transfer.Align();
            transfer.Transfer(cardboard, "cardboard");
            transfer.Align();
            transfer.Transfer(daydream, "daydream");
            transfer.Align();
            transfer.Transfer(hololens, "hololens");
            transfer.Align();
            transfer.Transfer(lumin, "lumin");
            transfer.Align();
            transfer.Transfer(oculus, "oculus");
            transfer.Align();
            transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
        }
    };

    PlayerSettingsFields();

    // The stored splash colour that older data used as its default, and the colour that replaces it.
    static const ColorRGBAf kOldSplashBackgroundColor;
    static const ColorRGBAf kSplashBackgroundColor;

    // Reset keeps this value, along with the company and product names and the cloud, project and
    // organisation fields; the other fields here return to their defaults.
    GUID productGUID;
    bool AndroidProfiler = false;
    bool AndroidFilterTouchesWhenObscured = false;
    bool AndroidEnableSustainedPerformanceMode = false;
    // The default of 4 lies outside the 0 to 3 that GetAutoRotationAllowed accepts, so this value
    // cannot be passed to it unchecked.
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 60;
    // Empty until loaded or assigned. The braces pass a memory label to the string, not initial
    // text.
    core::string companyName{kMemString};
    core::string productName{kMemString};
    ObjectReference defaultCursor;
    Vector2f cursorHotspot{0.0f, 0.0f};
    // Splash-screen block, transferred inline.
    ColorRGBAf m_SplashScreenBackgroundColor = kSplashBackgroundColor;
    bool m_ShowZorvaSplashScreen = true;
    bool m_ShowZorvaSplashLogo = true;
    float m_SplashScreenOverlayOpacity = 1.0f;
    int32_t m_SplashScreenAnimation = 1;
    int32_t m_SplashScreenLogoStyle = 1;
    int32_t m_SplashScreenDrawMode = 0;
    float m_SplashScreenBackgroundAnimationZoom = 1.0f;
    float m_SplashScreenLogoAnimationZoom = 1.0f;
    float m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    float m_SplashScreenBackgroundPortraitAspect = 1.0f;
    UVRect m_SplashScreenBackgroundLandscapeUvs;
    UVRect m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos{kMemDynamicArray};
    ObjectReference m_SplashScreenBackgroundLandscape;
    ObjectReference m_SplashScreenBackgroundPortrait;
    ObjectReference m_VirtualRealitySplashScreen;
    ObjectReference m_HolographicTrackingLossScreen;
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    // This and the height below also accept data stored under defaultWebScreenWidth and
    // defaultWebScreenHeight, through the legacy name table.
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    // Data stored under the older name singlePassStereoRendering is read into this field.
    int32_t m_StereoRenderingPath = 0;
    // CheckConsistency reduces this to 0 or 1, and GetActiveColorSpace returns it. Code that reads
    // it before that check may see another number.
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool mobileMTRenderingBaked = false;
    // Indexed by log type, each entry holding a stack-trace option. The constructor makes six
    // entries of 1, and CheckConsistency restores that size if loaded data has another.
    dynamic_array<int32_t> m_StackTraceTypes{kMemDynamicArray};
    // Signed because the default is -1, which stays distinct from 0; the Android field below
    // starts the same way.
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t iosAppInBackgroundBehavior = 0;
    int32_t displayResolutionDialog = 0;
    bool iosAllowHTTPDownload = true;
    // This flag and the three after it answer GetAutoRotationAllowed for orientations 0, 1, 2 and
    // 3 in that order, with landscape right before landscape left.
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool preserveFramebufferAlpha = false;
    bool disableDepthAndStencilBuffers = false;
    bool androidStartInFullscreen = true;
    bool androidRenderOutsideSafeArea = true;
    int32_t androidBlitType = 0;
    bool defaultIsNativeResolution = true;
    bool macRetinaSupport = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    // Older data holds this under "Override IPod Music", which the legacy name table maps here.
    bool muteOtherAudioSources = false;
    bool prepareIOSForRecording = false;
    bool forceIOSSpeakersWhenRecording = false;
    int32_t deferSystemGesturesMode = 0;
    bool hideHomeButton = false;
    // Also read from the older name enableHWStatistics.
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool m_ReservedFlag = false;
    core::string macAppStoreCategory{"public.app-category.games", kMemString};
    bool gpuSkinning = false;
    bool graphicsJobs = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = true;
    bool allowFullscreenSwitch = true;
    int32_t graphicsJobMode = 0;
    int32_t fullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool metalFramebufferOnly = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneSResolution = 0;
    int32_t xboxOneXResolution = 3;
    int32_t xboxOneMonoLoggingLevel = 0;
    int32_t xboxOneLoggingLevel = 1;
    bool xboxOneDisableEsram = false;
    // CheckConsistency caps this at 100, so 250 becomes 100; zero is left as it is.
    uint32_t xboxOnePresentImmediateThreshold = 0;
    // The three queue defaults are 1024 * 1024, 16 * 1024 and 256 * 1024.
    int32_t switchQueueCommandMemory = 1048576;
    int32_t switchQueueControlMemory = 16384;
    int32_t switchQueueComputeMemory = 262144;
    // The shader default is 32 * 1024 * 1024, twice the 16 * 1024 * 1024 of each of the two pools
    // below.
    int32_t switchNVNShaderPoolsGranularity = 33554432;
    int32_t switchNVNDefaultPoolsGranularity = 16777216;
    int32_t switchNVNOtherPoolsGranularity = 16777216;
    bool vulkanEnableSetSRGBWrite = false;
    AspectRatios m_SupportedAspectRatios;
    // Text, not a number, so a version with several dots fits. Older data names it
    // iPhoneBundleVersion.
    core::string bundleVersion{"1.0", kMemString};
    // Holds references to the assets, untyped like the other object references in this struct.
    dynamic_array<ObjectReference> preloadedAssets{kMemDynamicArray};
    int32_t metroInputSource = 0;
    bool wsaTransparentSwapchain = false;
    bool m_HolographicPauseOnTrackingLoss = false;
    bool xboxOneDisableKinectGpuReservation = true;
    bool xboxOneEnable7thCore = true;
    VRSettings vrSettings;
    bool isWsaHolographicRemotingEnabled = false;
    bool protectGraphicsMemory = false;
    bool enableFrameTimingStats = false;
    bool useHDRDisplay = false;
    // The constructor adds one entry of 0, so a fresh set of fields is never without a gamut.
    dynamic_array<int32_t> m_ColorGamuts{kMemDynamicArray};
    // The default of 0 is below the lower limit of 30, so it lasts only until CheckConsistency
    // runs and makes it 30.
    int32_t targetPixelDensity = 0;
    int32_t resolutionScalingMode = 0;
    int32_t androidSupportedAspectRatio = 1;
    float androidMaxAspectRatio = 2.1f;
    core::string cloudProjectId{kMemString};
    int32_t framebufferDepthMemorylessMode = 0;
    core::string projectName{kMemString};
    core::string organizationId{kMemString};
    // Unlike the cloud project identifier, this switch does not survive Reset and goes back to
    // false.
    bool cloudEnabled = false;
    bool enableNativePlatformBackendsForNewInputSystem = false;
    bool disableOldInputManagerSupport = false;
    bool legacyClampBlendShapeWeights = false;
};

// The manager base supplies loading and the slot; the fields base supplies the data. Because the
// fields are a base and not a member, they are used directly by name, and a new field with a
// default initialiser is covered by Reset without further code.
class PlayerSettings : public GlobalGameManager, public PlayerSettingsFields
{
    ZORVA_DECLARE_OBJECT(PlayerSettings, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PlayerSettings(MemLabelId label, ObjectCreationMode mode);
    // Registers the legacy field names with the tolerant reader's name-conversion table.
    static void InitializeClass();

    // Assigns a fresh set of fields and then puts the saved identity back. A new field that must
    // outlive a reset has to be saved and restored there as well.
    void Reset() override;
    // Changes out-of-range values in place instead of rejecting the data, so a second run changes
    // nothing more.
    void CheckConsistency() override;
    // Passes the stack-trace options to the logger, the only fields it hands on itself.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Orientation 0 portrait, 1 upside down, 2 landscape right, 3 landscape left.
    bool GetAutoRotationAllowed(int orientation) const;
    int32_t GetColorSpace() const { return m_ActiveColorSpace; }

private:
    template <class TransferFunction> void TransferSplashScreen(TransferFunction& transfer);
};

// Manager slot 0; the pointer form is null before the global managers are loaded.
PlayerSettings& GetPlayerSettings();
// Looked up by slot on each call, so the result follows whatever the manager context holds at that
// moment.
PlayerSettings* GetPlayerSettingsPtr();
// The active colour space of the loaded settings (0 gamma, 1 linear); -1 without settings.
int32_t GetActiveColorSpace();

// (stored name, current name) pairs the tolerant reader accepts for this class.
struct LegacyFieldName
{
    // Plain pointers that the pair does not own; the table fills them with string literals, which
    // last as long as the program.
    const char* oldName;
    const char* newName;
};
// Returns the first pair and writes the number of pairs to count. The table has no end marker, so
// callers must stop at that number.
const LegacyFieldName* GetPlayerSettingsLegacyFieldNames(size_t& count);

#include "Runtime/Misc/PlayerSettingsTransfer.h"
