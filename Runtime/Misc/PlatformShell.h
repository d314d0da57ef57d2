#pragma once
// What the engine asks of the application shell that hosts it: device and application facts, the screen
// manager, the OpenGL ES contexts and the hand-off of presented frames, the advertising identifier, opening
// URLs, the debug alert, touch input around a pause, the frame's touches, the on-screen keyboard, notification
// records and the last word on an uncaught script exception. The shell fills the table at start-up; a slot it leaves
// empty answers as a player without a shell would (empty texts, 0, false, nothing shown), so the engine builds and runs
// on its own.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CrashReportJson;
struct GfxDrawStats;
class FrameTimingManager;
struct LocalNotificationHolder;
struct RemoteNotificationRecord;
struct TouchRecord;
class TransportiPhone;
struct RenderSurfaceBase;
struct ZorvaFrameStats;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;
class ObjCClass;
namespace ios
{
class URLSession;
}

// The answer to an advertising-identifier request.
struct AdvertisingIdentifierAnswer
{
    core::string identifier; // empty when the device has none
    bool trackingEnabled = false;
};

// The platform's part of the analytics device description.
struct ShellDeviceDescription
{
    core::string bundleVersion; // the build number, beside the short version
    core::string processorArchitecture{"UNKNOWN"};
    int processorCount = 0;
    // 1 store, 2 development, 3 ad hoc, 4 enterprise, 5 editor; 0 unknown.
    int installMode = 0;
    int systemLanguage = 42;
    bool arFrameworkLoaded = false;
    bool gyroscope = false;
    bool multiTouch = false;
    bool stylus = false;
};

// One installed font face, as the shell lists it for dynamic fonts' system faces.
struct SystemFontInfo
{
    core::string fontName;
    core::string familyName;
    core::string styleName;
    // The font file; empty without one or when it is longer than 255 bytes.
    core::string path;
    bool bold = false;
    bool italic = false;
};

enum class ShellVRIntegration
{
    Cardboard,
    Vuforia,
};

struct PlatformShell
{
    // Device and application facts.
    const char* (*bundlePath)() = nullptr;
    const char* (*documentsPath)() = nullptr;
    const char* (*deviceName)() = nullptr;
    const char* (*deviceModel)() = nullptr;
    const char* (*vendorIdentifier)() = nullptr;
    core::string (*applicationIdentifier)() = nullptr;
    core::string (*applicationVersion)() = nullptr;
    core::string (*operatingSystemText)() = nullptr;
    int (*physicalMemoryMB)() = nullptr;
    bool (*fillAdvertisingIdentifier)(AdvertisingIdentifierAnswer& answer) = nullptr;
    bool (*fillDeviceDescription)(ShellDeviceDescription& description) = nullptr;

    // The platform's screen manager, made at engine initialisation and destroyed at clean-up.
    void (*initScreenManager)() = nullptr;
    void (*releaseScreenManager)() = nullptr;
    // The rendering size of a display other than the main one; false for a display the shell does not know.
    bool (*getDisplayRenderingSize)(int32_t displayIndex, int32_t& width, int32_t& height) = nullptr;

    // The OpenGL ES device's contexts and frames.
    bool (*createMasterGraphicsContext)() = nullptr;
    bool (*makeMasterContextCurrent)() = nullptr;
    void (*clearCurrentGraphicsContext)() = nullptr;
    bool (*checkGraphicsContextValid)(bool& lost) = nullptr;
    bool (*getMainDisplayBackBuffer)(uintptr_t context, uint32_t& framebuffer, int32_t& width,
                                     int32_t& height) = nullptr;
    void (*reportFrameStats)(const GfxDrawStats& stats, const FrameTimingManager* timing) = nullptr;
    void (*releaseGraphicsContexts)() = nullptr;
    // Wide-colour formats and a display that shows them.
    bool (*canUseWideColor)() = nullptr;
    // The Metal device's display objects: the shell's Metal device, the main display's rendering start, the
    // heap-descriptor class mended where it lacks setters, the frame's start and end on every display, the present
    // callback, the main display's engine surfaces, its two command queues and a linked surface's drawable.
    MTLDevice* (*metalDevice)() = nullptr;
    void (*metalInitRendering)() = nullptr;
    void (*metalPatchHeapDescriptorClass)(ObjCClass* heapDescriptorClass) = nullptr;
    void (*metalStartFrameRendering)() = nullptr;
    void (*metalEndFrameRendering)() = nullptr;
    void (*metalPresent)(const ZorvaFrameStats& stats) = nullptr;
    bool (*metalMainDisplaySurfaces)(RenderSurfaceBase*& color, RenderSurfaceBase*& depth) = nullptr;
    MTLCommandQueue* (*metalCommandQueue)(bool presentQueue) = nullptr;
    MTLTexture* (*metalAcquireDrawable)(void* displaySurface) = nullptr;
    // The main screen's refresh rate in frames a second.
    int32_t (*mainScreenRefreshRate)() = nullptr;

    // Optional native plug-ins linked into the application: sends "loadPlugin" to the plug-in class of that name;
    // false when no such class answers it.
    bool (*loadPluginByClassName)(const char* className) = nullptr;
    // The VR integration plug-ins, whose class names the shell knows: "loadPlugin:withName:" with the slot where
    // the plug-in stores its entry function (false without the class or its answer), and the cardboard
    // integration's transition view and enabled-status messages.
    bool (*loadVRIntegrationPlugin)(ShellVRIntegration integration, void* entryFunctionSlot,
                                    const char* pluginName) = nullptr;
    void (*setVRTransitionViewEnabled)(bool enabled) = nullptr;
    void (*notifyVREnabledStatusChanged)(bool enabled) = nullptr;

    // User-facing requests and events.
    void (*openURL)(const char* url) = nullptr;
    void (*showDebugAlert)(const char* message, void (*pump)()) = nullptr;
    void (*displaysChanged)() = nullptr;
    void (*resetInputState)() = nullptr;
    int (*inputResumeHook)(int value) = nullptr;
    void (*destroyLocalNotification)(LocalNotificationHolder* holder) = nullptr;
    void (*destroyRemoteNotification)(RemoteNotificationRecord* record) = nullptr;
    void (*reportNativeUnhandledException)(const char* typeName, const char* message, const char* stackTrace) = nullptr;
    // The report of a native crash of an earlier run, under the crash-reporter label, deleted from disk once read;
    // null when there is none.
    CrashReportJson* (*loadPendingCrashReport)() = nullptr;

    // The touches of the current frame: their count and a copy of one (false when the shell has none there).
    uint32_t (*touchCount)() = nullptr;
    bool (*fetchTouch)(uint32_t index, TouchRecord& record) = nullptr;

    // The application's single on-screen keyboard. Open fills it (type index, autocorrection, multiline,
    // secure, alert, UTF-8 text and placeholder, character limit); losing the focus ends an edit with status 3.
    void (*openKeyboard)(uint32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                         const char* placeholder, int32_t characterLimit) = nullptr;
    core::string (*keyboardText)() = nullptr;
    void (*setKeyboardText)(const char* text) = nullptr;
    void (*setKeyboardInputHidden)(bool hidden) = nullptr;
    bool (*keyboardActive)() = nullptr;
    void (*showKeyboard)() = nullptr;
    void (*keyboardLoseFocus)() = nullptr;
    int32_t (*keyboardStatus)() = nullptr;
    void (*setKeyboardCharacterLimit)(int32_t limit) = nullptr;
    void (*keyboardSelection)(int32_t* start, int32_t* length) = nullptr;
    void (*setKeyboardSelection)(int32_t start, int32_t length) = nullptr;

    // The installed fonts, for dynamic fonts' system faces: every face, and the best face of a family for a
    // style (an empty path when the family is not installed).
    void (*getSystemFonts)(void (*visit)(const SystemFontInfo& font, void* user), void* user) = nullptr;
    void (*findSystemFont)(const core::string& family, bool bold, bool italic, SystemFontInfo& font) = nullptr;
    // Null-terminated family names to fall back on, for the preferred language.
    const char** (*fallbackFontNames)() = nullptr;

    // Engine web requests over the shell's URL sessions, one session per attempt; without them a request has no
    // platform transport.
    std::shared_ptr<ios::URLSession>* (*createWebRequestSession)(
        TransportiPhone* transport, const char* method, const std::vector<std::pair<std::string, std::string>>& headers,
        const char* url) = nullptr;
    void (*startWebRequestTask)(std::shared_ptr<ios::URLSession>* session, int32_t hasUploadBody, int timeoutSeconds,
                                bool wantCertificateCallback) = nullptr;
    void (*cancelWebRequestTask)(std::shared_ptr<ios::URLSession>* session) = nullptr;
    void (*destroyWebRequestSession)(std::shared_ptr<ios::URLSession>* session) = nullptr;
};

// Replaces the whole table; the shell calls it once at start-up.
void SetPlatformShell(const PlatformShell& shell);
const PlatformShell& GetPlatformShell();

// The engine's calls; each answers the default above while its slot is empty.
const char* ShellBundlePath();
const char* ShellDocumentsPath();
const char* ShellDeviceName();
const char* ShellDeviceModel();
const char* ShellVendorIdentifier();
core::string ShellApplicationIdentifier();
core::string ShellApplicationVersion();
core::string ShellOperatingSystemText();
CrashReportJson* ShellLoadPendingCrashReport();
int ShellPhysicalMemoryMB();
bool ShellFillAdvertisingIdentifier(AdvertisingIdentifierAnswer& answer);
bool ShellFillDeviceDescription(ShellDeviceDescription& description);

// Without a shell there is no screen manager.
void ShellInitScreenManager();
void ShellReleaseScreenManager();
// False, the size untouched, without a shell.
bool ShellGetDisplayRenderingSize(int32_t displayIndex, int32_t& width, int32_t& height);

// Without a shell there is no context: creation, switching and validity answer false.
bool ShellCreateMasterGraphicsContext();
bool ShellMakeMasterContextCurrent();
void ShellClearCurrentGraphicsContext();
bool ShellCheckGraphicsContextValid(bool& lost);
bool ShellGetMainDisplayBackBuffer(uintptr_t context, uint32_t& framebuffer, int32_t& width, int32_t& height);
void ShellReportFrameStats(const GfxDrawStats& stats, const FrameTimingManager* timing);
void ShellReleaseGraphicsContexts();
// False without a shell.
bool ShellCanUseWideColor();
// False, nothing loaded, without a shell.
bool ShellLoadPluginByClassName(const char* className);
// False without a shell; the two messages do nothing then.
bool ShellLoadVRIntegrationPlugin(ShellVRIntegration integration, void* entryFunctionSlot, const char* pluginName);
void ShellSetVRTransitionViewEnabled(bool enabled);
void ShellNotifyVREnabledStatusChanged(bool enabled);
// Without a shell there is no Metal device, no surface, no queue and no drawable; the rest does nothing.
MTLDevice* ShellMetalDevice();
void ShellMetalInitRendering();
void ShellMetalPatchHeapDescriptorClass(ObjCClass* heapDescriptorClass);
void ShellMetalStartFrameRendering();
void ShellMetalEndFrameRendering();
void ShellMetalPresent(const ZorvaFrameStats& stats);
bool ShellMetalMainDisplaySurfaces(RenderSurfaceBase*& color, RenderSurfaceBase*& depth);
MTLCommandQueue* ShellMetalCommandQueue(bool presentQueue);
MTLTexture* ShellMetalAcquireDrawable(void* displaySurface);
// 0 without a shell.
int32_t ShellMainScreenRefreshRate();

void ShellOpenURL(const char* url);
void ShellShowDebugAlert(const char* message, void (*pump)());
void ShellDisplaysChanged();
void ShellResetInputState();
// The value unchanged without a shell.
int ShellInputResumeHook(int value);
void ShellDestroyLocalNotification(LocalNotificationHolder* holder);
void ShellDestroyRemoteNotification(RemoteNotificationRecord* record);
void ShellReportNativeUnhandledException(const char* typeName, const char* message, const char* stackTrace);

// Without a shell there are no touches: the count is 0 and no record is fetched.
uint32_t ShellTouchCount();
bool ShellFetchTouch(uint32_t index, TouchRecord& record);

// Without a shell there is no keyboard: empty text, not active, status 2 (cancelled), selection 0 and 0;
// the other calls do nothing.
void ShellOpenKeyboard(uint32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                       const char* placeholder, int32_t characterLimit);
core::string ShellKeyboardText();
void ShellSetKeyboardText(const char* text);
void ShellSetKeyboardInputHidden(bool hidden);
bool ShellKeyboardActive();
void ShellShowKeyboard();
void ShellKeyboardLoseFocus();
int32_t ShellKeyboardStatus();
void ShellSetKeyboardCharacterLimit(int32_t limit);
void ShellKeyboardSelection(int32_t& start, int32_t& length);
void ShellSetKeyboardSelection(int32_t start, int32_t length);
