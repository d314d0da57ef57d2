/*
 * Walks the player's settings field by field through whichever transfer object it is given, so one
 * list of calls serves both reading and writing. Transfer declares the version, goes through the
 * general settings and calls TransferSplashScreen part of the way, which adds its fields to the
 * same flat sequence. The order of the calls and the places of the Align calls are part of the
 * stored layout, so moving, adding or dropping one can change where later fields lie. Code guarded
 * by IsReading repairs or presets values for the sake of older data.
 */
#pragma once
// The stored form of PlayerSettings (format version 16), walked by every transfer pass in this order.

#include "Runtime/Serialize/TransferBuiltinTypes.h"

// Runs as a part of Transfer on the same transfer object, so the version it tests is the one
// declared for PlayerSettings as a whole. Turning these fields into a record of their own would
// change both the layout and the meaning of that test.
template <class TransferFunction> void PlayerSettings::TransferSplashScreen(TransferFunction& transfer)
{
    // Transferred before the repair below, which compares the value that has just arrived. The
    // four components must match exactly: a colour that differs in one of them counts as chosen
    // and stays. Data of format 13 that holds the old colour keeps it too, since
    // IsVersionAtMost(12) is then false.
    transfer.Transfer(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    // Data of format 12 and older stored the previous default colour; it reads as the current default.
    if (transfer.IsReading() && transfer.IsVersionAtMost(12) &&
        m_SplashScreenBackgroundColor.r == kOldSplashBackgroundColor.r &&
        m_SplashScreenBackgroundColor.g == kOldSplashBackgroundColor.g &&
        m_SplashScreenBackgroundColor.b == kOldSplashBackgroundColor.b &&
        m_SplashScreenBackgroundColor.a == kOldSplashBackgroundColor.a)
        m_SplashScreenBackgroundColor = kSplashBackgroundColor;
    // The two flags are padded together by the Align after them. A further flag belongs before
    // that Align, so that the opacity still starts on a boundary.
    transfer.Transfer(m_ShowZorvaSplashScreen, "m_ShowZorvaSplashScreen");
    transfer.Transfer(m_ShowZorvaSplashLogo, "m_ShowZorvaSplashLogo");
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    transfer.Align();
    // TransferWithTypeString hands the pass a type name along with the field name, where a plain
    // Transfer gives the field name alone. The three textures here use it, as do defaultCursor and
    // m_HolographicTrackingLossScreen in Transfer.
    transfer.TransferWithTypeString(m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape",
                                    kTextureReference);
    transfer.TransferWithTypeString(m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait",
                                    kTextureReference);
    transfer.TransferWithTypeString(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen", kTextureReference);
}

// The same body runs for both directions, and IsReading marks where they differ: the old splash
// colour, mobileMTRenderingBaked and the preset of legacyClampBlendShapeWeights. When adding a
// field, mind the alignment of its neighbours and decide what the member should hold after reading
// older data, which has no value for it.
template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base managers store no fields of their own.
    transfer.SetVersion(16);
    // The version is declared before the first field, and so before TransferSplashScreen asks
    // about it.
    transfer.Transfer(productGUID, "productGUID");
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Transfer(AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured");
    transfer.Transfer(AndroidEnableSustainedPerformanceMode, "AndroidEnableSustainedPerformanceMode");
    // Closes the run of flags begun with AndroidProfiler. If a flag takes one byte and the
    // boundary is four, the three flags need 1 byte of padding; a fourth flag would fill that byte
    // and leave defaultScreenOrientation where it is.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.TransferWithTypeString(defaultCursor, "defaultCursor", kTextureReference);
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    // The splash-screen fields come in at this point, directly among those of Transfer, with no
    // enclosing name or record around them.
    TransferSplashScreen(transfer);
    transfer.TransferWithTypeString(m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen",
                                    kTextureReference);
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    // Only reading passes carry this byte, between the flag above and the alignment.
    if (transfer.IsReading())
        transfer.Transfer(mobileMTRenderingBaked, "mobileMTRenderingBaked");
    // The padding evens out the extra byte of reading passes. Counted from a boundary of four with
    // flags of one byte, one flag and 3 bytes of padding end at 4, and so do two flags and 2 bytes
    // of padding, so m_StackTraceTypes starts at the same place in both cases.
    transfer.Align();
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    // From here to androidRenderOutsideSafeArea eleven fields share one alignment. At one byte
    // each with a boundary of four they take 12 bytes with padding: a twelfth flag would fit,
    // while a thirteenth would push androidBlitType four bytes on.
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(preserveFramebufferAlpha, "preserveFramebufferAlpha");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Transfer(androidStartInFullscreen, "androidStartInFullscreen");
    transfer.Transfer(androidRenderOutsideSafeArea, "androidRenderOutsideSafeArea");
    transfer.Align();
    transfer.Transfer(androidBlitType, "androidBlitType");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(macRetinaSupport, "macRetinaSupport");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    // The names given for this field and the next contain spaces and differ from the member names.
    // The pass sees the string, not the member, so the members can be renamed freely but the
    // strings cannot.
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Align();
    transfer.Transfer(deferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(hideHomeButton, "hideHomeButton");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    // Transferred like its neighbours whatever it holds, so it keeps its place at the end of this
    // run of flags.
    transfer.Transfer(m_ReservedFlag, "m_ReservedFlag");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    // No Align separates macAppStoreCategory from this run, so the nine fields up to
    // allowFullscreenSwitch begin wherever the category ends and are padded once, after the last
    // of them.
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(fullscreenMode, "fullscreenMode");
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    // This flag and the next three, up to metalFramebufferOnly, are padded one by one. With
    // one-byte flags and a boundary of four they take 16 bytes, where a shared run would take 4,
    // so gathering them under one Align would move everything after them.
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(metalFramebufferOnly, "metalFramebufferOnly");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(xboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    transfer.Transfer(xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold");
    transfer.Transfer(switchQueueCommandMemory, "switchQueueCommandMemory");
    transfer.Transfer(switchQueueControlMemory, "switchQueueControlMemory");
    transfer.Transfer(switchQueueComputeMemory, "switchQueueComputeMemory");
    transfer.Transfer(switchNVNShaderPoolsGranularity, "switchNVNShaderPoolsGranularity");
    transfer.Transfer(switchNVNDefaultPoolsGranularity, "switchNVNDefaultPoolsGranularity");
    transfer.Transfer(switchNVNOtherPoolsGranularity, "switchNVNOtherPoolsGranularity");
    transfer.Transfer(vulkanEnableSetSRGBWrite, "vulkanEnableSetSRGBWrite");
    transfer.Align();
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Align();
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Align();
    transfer.Transfer(metroInputSource, "metroInputSource");
    transfer.Transfer(wsaTransparentSwapchain, "wsaTransparentSwapchain");
    transfer.Align();
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    // The four flags from here to useHDRDisplay form three padded groups of one, two and one. On
    // the same reckoning that makes 12 bytes instead of 4, so these Align calls cannot be merged
    // without breaking existing data.
    transfer.Transfer(isWsaHolographicRemotingEnabled, "isWsaHolographicRemotingEnabled");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Transfer(enableFrameTimingStats, "enableFrameTimingStats");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    transfer.Transfer(m_ColorGamuts, "m_ColorGamuts");
    transfer.Align();
    transfer.Transfer(targetPixelDensity, "targetPixelDensity");
    transfer.Transfer(resolutionScalingMode, "resolutionScalingMode");
    transfer.Transfer(androidSupportedAspectRatio, "androidSupportedAspectRatio");
    transfer.Transfer(androidMaxAspectRatio, "androidMaxAspectRatio");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(framebufferDepthMemorylessMode, "framebufferDepthMemorylessMode");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    // The last four flags end the sequence with no Align behind them. A field added after them
    // would start right after the last flag unless an Align is put in between.
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    transfer.Transfer(disableOldInputManagerSupport, "disableOldInputManagerSupport");
    // Data written before the field existed clamped blend-shape weights: absent reads as true.
    if (transfer.IsReading())
        legacyClampBlendShapeWeights = true;
    // A stored value overwrites the preset, so the assignment has to come before this call; after
    // it, a stored false would be lost on reading.
    transfer.Transfer(legacyClampBlendShapeWeights, "legacyClampBlendShapeWeights");
}
