/*
 * Routes the engine's requests to the host application through one table of function pointers.
 * Each wrapper hands its slot to AskShell, which returns the slot's answer or a fallback, or to
 * TellShell, which drops the call when the slot is empty. SetPlatformShell copies the table in, so
 * wrappers called before it give their fallbacks. Where a wrapper fills reference parameters and
 * returns a bool, callers should test the result before using them.
 */
#include "Runtime/Misc/PlatformShell.h"

#include <type_traits>

namespace
{
// Initialised at compile time, so a static initialiser in another source file that calls a wrapper
// finds empty slots instead of a table not yet constructed.
constinit PlatformShell s_Shell;

// Result and Args are deduced from the slot alone. The identity type keeps the fallback out of
// deduction, so nullptr or "" simply converts to Result. Given is deduced separately, so an
// argument need not match the parameter type exactly, and an lvalue bound to a reference parameter
// stays the caller's own variable.
template <class Result, class... Args, class... Given>
Result AskShell(Result (*slot)(Args...), std::type_identity_t<Result> fallback, Given&&... args)
{
    return slot != nullptr ? slot(static_cast<Given&&>(args)...) : fallback;
}

template <class... Args, class... Given> void TellShell(void (*slot)(Args...), Given&&... args)
{
    if (slot != nullptr)
        slot(static_cast<Given&&>(args)...);
}
} // namespace

void SetPlatformShell(const PlatformShell& shell)
{
    // The whole table is copied, so a slot left null in the new one is empty from now on, even if
    // the previous table had filled it.
    s_Shell = shell;
}

// This refers to the live table, so a later SetPlatformShell shows through it. Slots without a
// wrapper here, such as those for fonts and web requests, can be reached this way.
const PlatformShell& GetPlatformShell()
{
    return s_Shell;
}

const char* ShellBundlePath()
{
    return AskShell(s_Shell.bundlePath, "");
}

const char* ShellDocumentsPath()
{
    return AskShell(s_Shell.documentsPath, "");
}

const char* ShellDeviceName()
{
    return AskShell(s_Shell.deviceName, "");
}

const char* ShellDeviceModel()
{
    return AskShell(s_Shell.deviceModel, "");
}

const char* ShellVendorIdentifier()
{
    return AskShell(s_Shell.vendorIdentifier, "");
}

core::string ShellApplicationIdentifier()
{
    return AskShell(s_Shell.applicationIdentifier, core::string());
}

core::string ShellApplicationVersion()
{
    return AskShell(s_Shell.applicationVersion, core::string());
}

core::string ShellOperatingSystemText()
{
    return AskShell(s_Shell.operatingSystemText, core::string());
}

CrashReportJson* ShellLoadPendingCrashReport()
{
    return AskShell(s_Shell.loadPendingCrashReport, nullptr);
}

int ShellPhysicalMemoryMB()
{
    return AskShell(s_Shell.physicalMemoryMB, 0);
}

bool ShellFillAdvertisingIdentifier(AdvertisingIdentifierAnswer& answer)
{
    return AskShell(s_Shell.fillAdvertisingIdentifier, false, answer);
}

bool ShellFillDeviceDescription(ShellDeviceDescription& description)
{
    // With an empty slot the description keeps what the caller had in it; for a fresh one that
    // means the defaults, such as a processor count of 0.
    return AskShell(s_Shell.fillDeviceDescription, false, description);
}

void ShellInitScreenManager()
{
    TellShell(s_Shell.initScreenManager);
}

void ShellReleaseScreenManager()
{
    TellShell(s_Shell.releaseScreenManager);
}

bool ShellGetDisplayRenderingSize(int32_t displayIndex, int32_t& width, int32_t& height)
{
    return AskShell(s_Shell.getDisplayRenderingSize, false, displayIndex, width, height);
}

bool ShellCreateMasterGraphicsContext()
{
    return AskShell(s_Shell.createMasterGraphicsContext, false);
}

bool ShellMakeMasterContextCurrent()
{
    return AskShell(s_Shell.makeMasterContextCurrent, false);
}

void ShellClearCurrentGraphicsContext()
{
    TellShell(s_Shell.clearCurrentGraphicsContext);
}

bool ShellCheckGraphicsContextValid(bool& lost)
{
    // Cleared before the call, so an empty slot reports a context that is not valid but not lost
    // either, whatever the caller's variable held.
    lost = false;
    return AskShell(s_Shell.checkGraphicsContextValid, false, lost);
}

bool ShellGetMainDisplayBackBuffer(uintptr_t context, uint32_t& framebuffer, int32_t& width, int32_t& height)
{
    return AskShell(s_Shell.getMainDisplayBackBuffer, false, context, framebuffer, width, height);
}

void ShellReportFrameStats(const GfxDrawStats& stats, const FrameTimingManager* timing)
{
    TellShell(s_Shell.reportFrameStats, stats, timing);
}

void ShellReleaseGraphicsContexts()
{
    TellShell(s_Shell.releaseGraphicsContexts);
}

bool ShellCanUseWideColor()
{
    return AskShell(s_Shell.canUseWideColor, false);
}

bool ShellLoadPluginByClassName(const char* className)
{
    return AskShell(s_Shell.loadPluginByClassName, false, className);
}

bool ShellLoadVRIntegrationPlugin(ShellVRIntegration integration, void* entryFunctionSlot, const char* pluginName)
{
    return AskShell(s_Shell.loadVRIntegrationPlugin, false, integration, entryFunctionSlot, pluginName);
}

void ShellSetVRTransitionViewEnabled(bool enabled)
{
    TellShell(s_Shell.setVRTransitionViewEnabled, enabled);
}

void ShellNotifyVREnabledStatusChanged(bool enabled)
{
    TellShell(s_Shell.notifyVREnabledStatusChanged, enabled);
}

MTLDevice* ShellMetalDevice()
{
    return AskShell(s_Shell.metalDevice, nullptr);
}

void ShellMetalInitRendering()
{
    TellShell(s_Shell.metalInitRendering);
}

void ShellMetalPatchHeapDescriptorClass(ObjCClass* heapDescriptorClass)
{
    TellShell(s_Shell.metalPatchHeapDescriptorClass, heapDescriptorClass);
}

void ShellMetalStartFrameRendering()
{
    TellShell(s_Shell.metalStartFrameRendering);
}

void ShellMetalEndFrameRendering()
{
    TellShell(s_Shell.metalEndFrameRendering);
}

void ShellMetalPresent(const ZorvaFrameStats& stats)
{
    TellShell(s_Shell.metalPresent, stats);
}

bool ShellMetalMainDisplaySurfaces(RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    return AskShell(s_Shell.metalMainDisplaySurfaces, false, color, depth);
}

MTLCommandQueue* ShellMetalCommandQueue(bool presentQueue)
{
    return AskShell(s_Shell.metalCommandQueue, nullptr, presentQueue);
}

MTLTexture* ShellMetalAcquireDrawable(void* displaySurface)
{
    return AskShell(s_Shell.metalAcquireDrawable, nullptr, displaySurface);
}

int32_t ShellMainScreenRefreshRate()
{
    return AskShell(s_Shell.mainScreenRefreshRate, 0);
}

void ShellOpenURL(const char* url)
{
    TellShell(s_Shell.openURL, url);
}

void ShellShowDebugAlert(const char* message, void (*pump)())
{
    // The pump function is handed on to the shell; with an empty slot it is not called here
    // either.
    TellShell(s_Shell.showDebugAlert, message, pump);
}

void ShellDisplaysChanged()
{
    TellShell(s_Shell.displaysChanged);
}

void ShellResetInputState()
{
    TellShell(s_Shell.resetInputState);
}

int ShellInputResumeHook(int value)
{
    // The value is both argument and fallback: with 5 passed in, an empty slot gives back 5, and a
    // filled one gives whatever the hook returns for 5.
    return AskShell(s_Shell.inputResumeHook, value, value);
}

void ShellDestroyLocalNotification(LocalNotificationHolder* holder)
{
    TellShell(s_Shell.destroyLocalNotification, holder);
}

void ShellDestroyRemoteNotification(RemoteNotificationRecord* record)
{
    TellShell(s_Shell.destroyRemoteNotification, record);
}

void ShellReportNativeUnhandledException(const char* typeName, const char* message, const char* stackTrace)
{
    TellShell(s_Shell.reportNativeUnhandledException, typeName, message, stackTrace);
}

uint32_t ShellTouchCount()
{
    return AskShell(s_Shell.touchCount, 0u);
}

bool ShellFetchTouch(uint32_t index, TouchRecord& record)
{
    return AskShell(s_Shell.fetchTouch, false, index, record);
}

void ShellOpenKeyboard(uint32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                       const char* placeholder, int32_t characterLimit)
{
    // The four flags are neighbours of the same type, so a swapped pair would still compile; their
    // order must follow the slot's declaration.
    TellShell(s_Shell.openKeyboard, type, autocorrection, multiline, secure, alert, text, placeholder, characterLimit);
}

core::string ShellKeyboardText()
{
    return AskShell(s_Shell.keyboardText, core::string());
}

void ShellSetKeyboardText(const char* text)
{
    TellShell(s_Shell.setKeyboardText, text);
}

void ShellSetKeyboardInputHidden(bool hidden)
{
    TellShell(s_Shell.setKeyboardInputHidden, hidden);
}

bool ShellKeyboardActive()
{
    return AskShell(s_Shell.keyboardActive, false);
}

void ShellShowKeyboard()
{
    TellShell(s_Shell.showKeyboard);
}

void ShellKeyboardLoseFocus()
{
    TellShell(s_Shell.keyboardLoseFocus);
}

int32_t ShellKeyboardStatus()
{
    // The fallback is not 0 as for the touch count: with no keyboard, a caller polling the status
    // sees an edit that was cancelled.
    return AskShell(s_Shell.keyboardStatus, 2);
}

void ShellSetKeyboardCharacterLimit(int32_t limit)
{
    TellShell(s_Shell.setKeyboardCharacterLimit, limit);
}

void ShellKeyboardSelection(int32_t& start, int32_t& length)
{
    // Both start at 0 because the slot writes through pointers and is skipped when empty; the
    // caller then reads an empty selection at the start.
    start = 0;
    length = 0;
    TellShell(s_Shell.keyboardSelection, &start, &length);
}

void ShellSetKeyboardSelection(int32_t start, int32_t length)
{
    TellShell(s_Shell.setKeyboardSelection, start, length);
}
