// Fills the engine's platform shell with the shell's own answers at start-up.

#include "Classes/UI/DebugAlert.h"
#include "Classes/iPhone_Sensors.h"
#include "Classes/UI/OpenURL.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/MetalHelper.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/GLESHooks.h"
#include "PlatformDependent/iPhonePlayer/KeyboardBridge.h"
#include "PlatformDependent/iPhonePlayer/NotificationHolders.h"
#include "PlatformDependent/iPhonePlayer/SystemFacts.h"
#include "PlatformDependent/iPhonePlayer/SystemFonts.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "PlatformDependent/iPhonePlayer/VRPluginHooks.h"
#include "PlatformDependent/iPhonePlayer/WebRequestSession.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlatformShell.h"
#include "iOS/Screen.h"

namespace
{
// Reports the display's target size through the two references. On false they are left untouched,
// so the caller must check the result before reading them.
bool GetDisplayRenderingSize(int32_t displayIndex, int32_t& width, int32_t& height)
{
    const DisplayRecord* record = GetDisplayRecord(displayIndex);
    // A record can exist without a screen attached, and its size is then not reported.
    if (record == nullptr || record->screen == nullptr)
        return false;
    width = record->targetW;
    height = record->targetH;
    return true;
}

// Gathers the device facts in one call by asking the helpers afresh each time. It has no failure
// path and returns true to suit the slot's signature.
bool FillDeviceDescription(ShellDeviceDescription& description)
{
    description.bundleVersion = ZorvaGetBundleVersion();
    description.processorArchitecture = ZorvaGetProcessorArchitectureName();
    description.processorCount = ZorvaGetProcessorCount();
    description.installMode = ZorvaGetInstallMode();
    description.systemLanguage = ZorvaGetSystemLanguage();
    description.arFrameworkLoaded = ZorvaIsARFrameworkPresent();
    description.gyroscope = ZorvaIsGyroAvailable();
    description.multiTouch = IsMultiTouchEnabled();
    description.stylus = ZorvaDeviceSupportsStylus();
    return true;
}

// Builds the table of functions through which the engine reaches this platform. Most slots take a
// function's address directly; small lambdas adapt those whose signature or result differs. They
// capture nothing, so they depend on no object that could go away before the engine calls them.
PlatformShell MakePlatformShell()
{
    PlatformShell shell;
    shell.bundlePath = &ZorvaGetBundlePath;
    shell.documentsPath = &ZorvaGetDocumentsPath;
    shell.deviceName = &ZorvaGetDeviceName;
    shell.deviceModel = &ZorvaGetDeviceModel;
    shell.vendorIdentifier = &ZorvaGetVendorIdentifier;
    shell.applicationIdentifier = &ZorvaGetApplicationIdentifier;
    shell.applicationVersion = &ZorvaGetApplicationVersion;
    shell.operatingSystemText = &ZorvaGetOperatingSystemText;
    shell.loadPendingCrashReport = &ZorvaLoadPendingCrashReport;
    shell.physicalMemoryMB = &ZorvaGetPhysicalMemoryMB;
    shell.fillAdvertisingIdentifier = &FillAdvertisingIdentifier;
    shell.fillDeviceDescription = &FillDeviceDescription;
    shell.initScreenManager = &InitScreenManager;
    shell.releaseScreenManager = &ReleaseScreenManager;
    shell.getDisplayRenderingSize = &GetDisplayRenderingSize;
    shell.createMasterGraphicsContext = &CreateMasterGraphicsContext;
    shell.makeMasterContextCurrent = &MakeMasterContextCurrent;
    shell.clearCurrentGraphicsContext = &ClearCurrentGraphicsContext;
    shell.checkGraphicsContextValid = &CheckGraphicsContextValid;
    shell.getMainDisplayBackBuffer = &GetMainDisplayBackBufferGLES;
    shell.reportFrameStats = &ReportFrameStats;
    shell.releaseGraphicsContexts = &ReleaseGraphicsContexts;
    shell.canUseWideColor = &ZorvaCanUseWideColor;
    shell.loadPluginByClassName = &LoadPluginClassByName;
    shell.loadVRIntegrationPlugin = [](ShellVRIntegration integration, void* entryFunctionSlot, const char* pluginName)
    {
        // Cardboard is the one value tested for, and any other selects the Vuforia class. A
        // further integration therefore needs its own branch here.
        const char* className =
            integration == ShellVRIntegration::Cardboard ? kCardboardVRIntegrationClass : kVuforiaVRIntegrationClass;
        return LoadVRIntegrationPlugin(className, entryFunctionSlot, pluginName);
    };
    shell.setVRTransitionViewEnabled = &SetVRTransitionViewEnabled;
    shell.notifyVREnabledStatusChanged = &NotifyVREnabledStatusChanged;
    // The cast gives the device the pointer type that the slot returns.
    shell.metalDevice = [] { return static_cast<MTLDevice*>(ZorvaGetMetalDevice()); };
    shell.metalInitRendering = &ZorvaInitMainDisplayRendering;
    shell.metalPatchHeapDescriptorClass = &PatchHeapDescriptorClassMTL;
    shell.metalStartFrameRendering = &ZorvaStartFrameRendering;
    shell.metalEndFrameRendering = &ZorvaEndFrameRendering;
    shell.metalPresent = &ReportPresentedFrame;
    shell.metalMainDisplaySurfaces = &ZorvaGetMainDisplaySurfacesMTL;
    // One slot serves both queues: true asks for the queue used for presenting, false for the one
    // used for rendering commands.
    shell.metalCommandQueue = [](bool presentQueue)
    { return presentQueue ? ZorvaGetMainDisplayPresentQueue() : ZorvaGetMainDisplayCommandQueue(); };
    // The surface arrives as an untyped pointer and the cast checks nothing, so the caller must
    // pass a ZorvaDisplaySurfaceMTL, such as one belonging to the main display.
    shell.metalAcquireDrawable = [](void* displaySurface)
    { return AcquireDrawableMTL(static_cast<ZorvaDisplaySurfaceMTL*>(displaySurface)); };
    // Asks the screen on every call instead of keeping the number, and narrows it to the slot's
    // 32-bit type. A 120 Hz screen gives 120.
    shell.mainScreenRefreshRate = [] { return int32_t(ios::Screen::mainScreen()->maximumFramesPerSecond()); };
    shell.openURL = &ZorvaOpenURL;
    shell.showDebugAlert = &ZorvaShowDebugAlert;
    shell.displaysChanged = &ZorvaNotifyDisplaysChanged;
    shell.resetInputState = &ResetInputState;
    shell.inputResumeHook = &InputResumeHook;
    // Both destroy slots also take the record out of the received lists, so the engine can release
    // a script object's native pointer without knowing about those lists. Null is accepted.
    shell.destroyLocalNotification = &ZorvaDestroyLocalNotification;
    shell.destroyRemoteNotification = &ZorvaDestroyRemoteNotification;
    shell.reportNativeUnhandledException = &ReportNativeUnhandledException;
    // Hands the fonts over one at a time through a callback, so the engine need not know the
    // list's container type. The user pointer is passed through unchanged, and the visitor returns
    // nothing, so it cannot stop the walk early.
    shell.getSystemFonts = [](void (*visit)(const SystemFontInfo& font, void* user), void* user) {
        for (const SystemFontInfo& font : ZorvaGetSystemFonts())
            visit(font, user);
    };
    // Overwrites the caller's font with whatever the search returns. The slot itself has no result
    // that reports whether the family matched.
    shell.findSystemFont = [](const core::string& family, bool bold, bool italic, SystemFontInfo& font) {
        font = ZorvaFindSystemFont(family, bold, italic);
    };
    shell.fallbackFontNames = &ZorvaGetFallbackFontNames;
    shell.createWebRequestSession = &ZorvaCreateWebRequestSession;
    shell.startWebRequestTask = &ZorvaStartWebRequestTask;
    shell.cancelWebRequestTask = &ZorvaCancelWebRequestTask;
    shell.destroyWebRequestSession = &ZorvaDestroyWebRequestSession;
    // Has to run before the return, because the caller receives the finished table by value. A
    // slot it assigns replaces whatever was set above.
    FillKeyboardAndTouchSlots(shell);
    return shell;
}

// Installs the shell during static initialisation; the bool exists to give the lambda a moment to
// run. The order relative to globals in other source files is unspecified, so their initialisers
// cannot count on the shell being set.
const bool s_PlatformShellInstalled = []
{
    SetPlatformShell(MakePlatformShell());
    return true;
}();
} // namespace
