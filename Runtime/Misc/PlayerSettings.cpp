#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

// The legacy names join the tolerant reader's name-conversion table and the default cursor is applied at
// graphics start-up once serialization and cursors exist; until then the class has no callbacks.
ZORVA_IMPLEMENT_OBJECT(PlayerSettings, 129, kTypeNoFlags)

const ColorRGBAf PlayerSettings::kOldSplashBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
const ColorRGBAf PlayerSettings::kSplashBackgroundColor(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);

namespace
{
const LegacyFieldName kLegacyFieldNames[] = {
    {"defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"iPhoneBundleVersion", "bundleVersion"},
    {"enableHWStatistics", "submitAnalytics"},
    {"preloadShaders", "keepLoadedShadersAlive"},
    {"Override IPod Music", "muteOtherAudioSources"},
    {"singlePassStereoRendering", "m_StereoRenderingPath"},
};
const int kStackTraceTypeCount = 6;
} // namespace

const LegacyFieldName* GetPlayerSettingsLegacyFieldNames(size_t& count)
{
    count = sizeof(kLegacyFieldNames) / sizeof(kLegacyFieldNames[0]);
    return kLegacyFieldNames;
}

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, 1);
    m_ColorGamuts.push_back(0);
}

void PlayerSettings::Reset()
{
    Super::Reset();
    // Identity (GUID, company, product, cloud project, project and organisation) survives a reset.
    const GUID guid = productGUID;
    const core::string company = companyName;
    const core::string product = productName;
    const core::string cloud = cloudProjectId;
    const core::string project = projectName;
    const core::string organization = organizationId;
    m_SplashScreenLogos.clear();
    m_StackTraceTypes.clear();
    m_ColorGamuts.clear();
    preloadedAssets.clear();
    // Every other field back to its declared default.
    AndroidProfiler = AndroidFilterTouchesWhenObscured = AndroidEnableSustainedPerformanceMode = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor = 0;
    cursorHotspot = Vector2f(0.0f, 0.0f);
    m_SplashScreenBackgroundColor = kSplashBackgroundColor;
    m_ShowZorvaSplashScreen = m_ShowZorvaSplashLogo = true;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenAnimation = 1;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = UVRect();
    m_SplashScreenBackgroundPortraitUvs = UVRect();
    m_SplashScreenBackgroundLandscape = m_SplashScreenBackgroundPortrait = m_VirtualRealitySplashScreen = 0;
    m_HolographicTrackingLossScreen = 0;
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    mobileMTRenderingBaked = false;
    m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, 1);
    iosShowActivityIndicatorOnLoading = androidShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = displayResolutionDialog = 0;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = use32BitDisplayBuffer = true;
    preserveFramebufferAlpha = disableDepthAndStencilBuffers = false;
    androidStartInFullscreen = androidRenderOutsideSafeArea = true;
    androidBlitType = 0;
    defaultIsNativeResolution = macRetinaSupport = true;
    runInBackground = captureSingleScreen = muteOtherAudioSources = false;
    prepareIOSForRecording = forceIOSSpeakersWhenRecording = false;
    deferSystemGesturesMode = 0;
    hideHomeButton = false;
    submitAnalytics = usePlayerLog = true;
    bakeCollisionMeshes = forceSingleInstance = resizableWindow = m_ReservedFlag = false;
    macAppStoreCategory = "public.app-category.games";
    gpuSkinning = graphicsJobs = false;
    xboxPIXTextureCapture = xboxEnableAvatar = xboxEnableKinect = xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    fullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = xboxEnableGuest = xboxEnablePIXSampling = metalFramebufferOnly = false;
    xboxOneResolution = xboxOneSResolution = 0;
    xboxOneXResolution = 3;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    xboxOnePresentImmediateThreshold = 0;
    switchQueueCommandMemory = 1048576;
    switchQueueControlMemory = 16384;
    switchQueueComputeMemory = 262144;
    switchNVNShaderPoolsGranularity = 33554432;
    switchNVNDefaultPoolsGranularity = switchNVNOtherPoolsGranularity = 16777216;
    vulkanEnableSetSRGBWrite = false;
    m_SupportedAspectRatios = AspectRatios();
    bundleVersion = "1.0";
    metroInputSource = 0;
    wsaTransparentSwapchain = m_HolographicPauseOnTrackingLoss = false;
    xboxOneDisableKinectGpuReservation = xboxOneEnable7thCore = true;
    vrSettings = VRSettings();
    isWsaHolographicRemotingEnabled = protectGraphicsMemory = enableFrameTimingStats = useHDRDisplay = false;
    m_ColorGamuts.push_back(0);
    targetPixelDensity = resolutionScalingMode = 0;
    androidSupportedAspectRatio = 1;
    androidMaxAspectRatio = 2.1f;
    framebufferDepthMemorylessMode = 0;
    cloudEnabled = enableNativePlatformBackendsForNewInputSystem = disableOldInputManagerSupport = false;
    legacyClampBlendShapeWeights = false;

    productGUID = guid;
    companyName = company;
    productName = product;
    cloudProjectId = cloud;
    projectName = project;
    organizationId = organization;
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_ActiveColorSpace = m_ActiveColorSpace > 0 ? 1 : 0;
    if (targetPixelDensity < 30)
        targetPixelDensity = 30;
    else if (targetPixelDensity > 1000)
        targetPixelDensity = 1000;
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, 1);
    if (xboxOnePresentImmediateThreshold > 100u)
        xboxOnePresentImmediateThreshold = 100u;
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Modes 1 and 2 with a graphics device apply the default cursor once the device exists.
    for (int type = 0; type < kLogTypeCount; ++type)
    {
        const int32_t option = m_StackTraceTypes[type];
        if (option >= kStackTraceLogNone && option <= kStackTraceLogFull)
            SetStackTraceLogType(static_cast<LogType>(type), static_cast<StackTraceLogType>(option));
    }
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        DebugStringToFile("orientation out of range", "Runtime/Misc/PlayerSettings", 368, kLogModeError);
        return false;
    }
}

PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerBySlot(ManagerContext::kPlayerSettings));
}

int32_t GetActiveColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetColorSpace() : -1;
}
