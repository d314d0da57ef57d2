/*
 * Supports tests that check each engine module's table of script classes and methods against a
 * handwritten list of expected entries. DescribeAllTables holds those lists, and AllTables builds
 * them once for the whole process. MakeTestImage turns a list into script classes inside a named
 * image, binding methods either to functions that write a line into SeenCalls or to one that does
 * nothing. The fixture makes the images once, then gives each test a fresh MonoManager, an empty
 * call log and a new log capture. A test opens the assemblies it needs through that manager, and
 * TearDown cleans up the built tables before the manager goes away.
 */
#include "artifacts/iOS/codegenerator/Tests/ModuleTableTest.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/AIScriptingClasses.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"
#include "artifacts/iOS/codegenerator/AudioScriptingClasses.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"
#include "artifacts/iOS/codegenerator/DirectorScriptingClasses.h"
#include "artifacts/iOS/codegenerator/GameCenterScriptingClasses.h"
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"
#include "artifacts/iOS/codegenerator/InputScriptingClasses.h"
#include "artifacts/iOS/codegenerator/Physics2DScriptingClasses.h"
#include "artifacts/iOS/codegenerator/PhysicsScriptingClasses.h"
#include "artifacts/iOS/codegenerator/TerrainScriptingClasses.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/TilemapScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"
#include "artifacts/iOS/codegenerator/VFXScriptingClasses.h"
#include "artifacts/iOS/codegenerator/VRScriptingClasses.h"
#include "artifacts/iOS/codegenerator/VideoScriptingClasses.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"
#include "artifacts/iOS/codegenerator/ZorvaAnalyticsScriptingClasses.h"
#include "artifacts/iOS/codegenerator/ZorvaWebRequestScriptingClasses.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Metadata.h"

#include <cstring>
#include <map>
#include <set>

// All three types are registered in the image kTestImage, which OpenAssemblies puts in its list on
// every call, so they do not depend on which module images a test opens. The registrations stand
// outside the namespace, hence the fully qualified names.
TARVIK_REGISTER(moduletabletests::ImageObject, moduletabletests::kTestImage, "Tests", "ImageObject") {}
TARVIK_REGISTER(moduletabletests::TestPlane, moduletabletests::kTestImage, "Tests", "TestPlane") {}
TARVIK_REGISTER(moduletabletests::TestPose, moduletabletests::kTestImage, "Tests", "TestPose") {}

namespace moduletabletests
{
namespace
{
// Bound by MakeTestImage to each method it makes that has no match in ownMethods. It takes no
// arguments and adds nothing to SeenCalls, so a call to such a method leaves no trace in the call
// log.
void NoScriptWork() {}

// Gives a short, stable text for an object in the call log: "null" for no object, "#7" for an
// ImageObject whose tag is 7, and the class name for anything else. Tests can so tell two objects
// of the same class apart without comparing pointers.
std::string Tag(Tarvik::Object* object)
{
    // The null check has to come first, because the last return calls GetClass on the object.
    if (object == nullptr)
        return "null";
    // Every class of the test images makes image objects.
    if (auto* tagged = dynamic_cast<ImageObject*>(object))
        return "#" + std::to_string(tagged->tag);
    return object->GetClass()->Name();
}

// Joins its values with commas and no spaces, so Args("#7", "3", "0.5") gives "#7,3,0.5". The
// values must be something a std::string can append as text; numbers go through Num or
// std::to_string first.
template <class... A> std::string Args(const A&... values)
{
    // The fold runs from left to right, and the comma depends on whether text already holds
    // something. The first value therefore gets no comma, and neither does a value that follows
    // only empty ones.
    std::string text;
    ((text += (text.empty() ? "" : ","), text += values), ...);
    return text;
}
// Formats with %g, which drops trailing zeros and keeps six significant digits: 2.0 becomes "2",
// 0.5 stays "0.5" and 1234567 becomes "1.23457e+06". Expected texts in tests have to be written in
// that form, and values that differ only past the sixth digit give the same text.
std::string Num(double value)
{
    // The longest %g result, with sign, six digits, point and exponent, is well under 32
    // characters.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", value);
    return buffer;
}

// The recording methods in this code all end here, so the order of SeenCalls is the order in which
// the calls were made.
void See(const std::string& call)
{
    SeenCalls().push_back(call);
}

// Static script methods of the XR module, bound by XRMethods. They do no subsystem work and only
// record that they were called and with what.
struct XRScript
{
    static void ClearManagedDescriptors() { See("ClearManagedDescriptors()"); }
    static void InitializeManagedDescriptor(intptr_t native, Tarvik::Object* descriptor)
    {
        // The native pointer is logged as a number through Num, so a handle of 42 with a
        // descriptor tagged 7 gives "InitializeManagedDescriptor(42,#7)". Small handle values keep
        // the text exact, since Num rounds to six digits.
        See("InitializeManagedDescriptor(" + Args(Num(double(native)), Tag(descriptor)) + ")");
    }
    static void ClearManagedInstances() { See("ClearManagedInstances()"); }
    static void InitializeManagedInstance(intptr_t native, Tarvik::Object* subsystem)
    {
        See("InitializeManagedInstance(" + Args(Num(double(native)), Tag(subsystem)) + ")");
    }
    // The logged name is longer than the C++ name here and in ReloadCompleted. Tests compare
    // against the logged text, so changing it changes what they must expect.
    static void ReloadStarted() { See("ReloadSubsystemsStarted()"); }
    static void ReloadCompleted() { See("ReloadSubsystemsCompleted()"); }
};
// Shared by the three plane events so that their log lines have one layout: object, plane id,
// area. An object tagged 2 with plane id 5 and area 1.5 gives "PlaneAdded(#2,5,1.5)".
void SeePlane(const char* what, ImageObject* self, const TestPlane& plane)
{
    See(std::string(what) + "(" + Args(Tag(self), std::to_string(plane.id), Num(plane.area)) + ")");
}

// Makes one ScriptMethod row: the two names to match on and a lambda that later adds the function
// to a class builder. The functions have different signatures, and wrapping each Method call in a
// lambda of one fixed signature lets them share a vector. The macro pastes its arguments into the
// lambda body, so nothing needs to be captured; pass literals and function addresses, not local
// variables.
#define ZORVA_OWN_METHOD(className, methodName, function)                                                              \
    ScriptMethod                                                                                                       \
    {                                                                                                                  \
        className, methodName, [](Tarvik::ClassBuilder<ImageObject>& r) { r.Method(methodName, function); }            \
    }

// With an empty list, a method made for this module would get NoScriptWork. MakeTestImage passes
// over classes that are already registered in the image, so those keep their own methods.
std::vector<ScriptMethod> IMGUIMethods()
{
    // Event, GUI, GUIUtility and GUITargetAttribute are the engine's own script classes.
    return {};
}

std::vector<ScriptMethod> AnalyticsMethods()
{
    // AnalyticsSessionInfo, RemoteSettings and RemoteConfigSettings are the engine's own script classes.
    return {};
}

// Covers 13 of the 18 method entries in the XR table. The other five, such as
// InvokeMeshReadyDelegate and Internal_AddDescriptor, have no row here and fall back to
// NoScriptWork when MakeTestImage makes them. The names must be spelled as in the table entries,
// because the match is by string comparison.
std::vector<ScriptMethod> XRMethods()
{
    return {
        ZORVA_OWN_METHOD("Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors",
                         &XRScript::ClearManagedDescriptors),
        ZORVA_OWN_METHOD("Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor",
                         &XRScript::InitializeManagedDescriptor),
        ZORVA_OWN_METHOD("Internal_SubsystemInstances", "Internal_ClearManagedInstances",
                         &XRScript::ClearManagedInstances),
        ZORVA_OWN_METHOD("Internal_SubsystemInstances", "Internal_InitializeManagedInstance",
                         &XRScript::InitializeManagedInstance),
        ZORVA_OWN_METHOD("SubsystemManager", "Internal_ReloadSubsystemsStarted", &XRScript::ReloadStarted),
        ZORVA_OWN_METHOD("SubsystemManager", "Internal_ReloadSubsystemsCompleted", &XRScript::ReloadCompleted),
        ZORVA_OWN_METHOD("XRCameraSubsystem", "InvokeFrameReceivedEvent", &ImageObject::FrameReceived),
        ZORVA_OWN_METHOD("XRDepthSubsystem", "InvokePointCloudUpdatedEvent", &ImageObject::PointCloudUpdated),
        ZORVA_OWN_METHOD("XRPlaneSubsystem", "InvokePlaneAddedEvent", &ImageObject::PlaneAdded),
        ZORVA_OWN_METHOD("XRPlaneSubsystem", "InvokePlaneRemovedEvent", &ImageObject::PlaneRemoved),
        ZORVA_OWN_METHOD("XRPlaneSubsystem", "InvokePlaneUpdatedEvent", &ImageObject::PlaneUpdated),
        ZORVA_OWN_METHOD("XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent",
                         &ImageObject::ReferencePointUpdated),
        ZORVA_OWN_METHOD("XRSessionSubsystem", "InvokeTrackingStateChangedEvent", &ImageObject::TrackingStateChanged)};
}

std::vector<ScriptMethod> TerrainMethods()
{
    // Terrain, TerrainData, TerrainCallbacks and TerrainUtility are the engine's own script classes.
    return {};
}
#undef ZORVA_OWN_METHOD

const char* const Z = "ZorvaEngine";

// Writes down by hand what each module's table should contain. The first number after a table's
// name is the count of all entries; the next four split it into classes flagged true, classes
// flagged false, methods flagged true and methods flagged false. For AI, 3, 0, 2, 1, 0 means two
// false classes and one true method. Adding or removing an entry means changing the total and one
// of the four parts with it.
std::vector<TableUnderTest> DescribeAllTables()
{
    std::vector<TableUnderTest> tables;
    // The names in the entries are plain C strings that AllTables keeps for the whole process, so
    // these locals have to point to string literals and not to temporary buffers.
    const char* ai = "ZorvaEngine.AI";
    tables.push_back(DescribeTable<AIScriptingClasses>("AI", 3, 0, 2, 1, 0,
                                                       {Meth(true, ai, "NavMesh", "Internal_CallOnNavMeshPreUpdate"),
                                                        Cls(false, ai, "NavMeshBuildSource"),
                                                        Cls(false, ai, "NavMeshTriangulation")}));

    // Event, GUI, GUITargetAttribute and GUIUtility appear only in method entries, without a class
    // entry of their own. For such a class it is the method entry that makes MakeTestImage look
    // for it or create it.
    tables.push_back(DescribeTable<IMGUIScriptingClasses>(
        "IMGUI", 14, 2, 1, 11, 0,
        {Meth(true, Z, "Event", "Internal_MakeMasterEventCurrent"), Meth(true, Z, "GUI", "CallWindowDelegate"),
         Cls(false, Z, "GUIContent"), Cls(true, Z, "GUISkin"), Cls(true, Z, "GUIStyle"),
         Meth(true, Z, "GUITargetAttribute", "GetGUITargetAttrValue"),
         Meth(true, Z, "GUIUtility", "EndContainerGUIFromException"),
         Meth(true, Z, "GUIUtility", "EndGUIFromException"), Meth(true, Z, "GUIUtility", "ProcessEvent"),
         Meth(true, Z, "GUIUtility", "BeginGUI"), Meth(true, Z, "GUIUtility", "EndGUI"),
         Meth(true, Z, "GUIUtility", "MarkGUIChanged"), Meth(true, Z, "GUIUtility", "RemoveCapture"),
         Meth(true, Z, "GUIUtility", "TakeCapture")},
        IMGUIMethods()));

    const char* input = "ZorvaEngineInternal.Input";
    // MakeCompleteImages passes this table over by its name "Input", so that name and the check
    // there have to stay the same.
    tables.push_back(
        DescribeTable<InputScriptingClasses>("Input", 4, 0, 0, 4, 0,
                                             {Meth(true, input, "NativeInputSystem", "ShouldRunUpdate"),
                                              Meth(true, input, "NativeInputSystem", "NotifyBeforeUpdate"),
                                              Meth(true, input, "NativeInputSystem", "NotifyDeviceDiscovered"),
                                              Meth(true, input, "NativeInputSystem", "NotifyUpdate")}));

    tables.push_back(DescribeTable<PhysicsScriptingClasses>(
        "Physics", 9, 7, 2, 0, 0,
        {Cls(true, Z, "BoxCollider"), Cls(true, Z, "CapsuleCollider"), Cls(true, Z, "Collider"),
         Cls(true, Z, "Collision"), Cls(false, Z, "ContactPoint"), Cls(true, Z, "ControllerColliderHit"),
         Cls(true, Z, "MeshCollider"), Cls(false, Z, "RaycastHit"), Cls(true, Z, "SphereCollider")}));

    const char* vfx = "ZorvaEngine.Experimental.VFX";
    tables.push_back(DescribeTable<VFXScriptingClasses>(
        "VFX", 10, 6, 1, 3, 0,
        {Cls(true, vfx, "VFXEventAttribute"), Cls(true, vfx, "VFXExpressionNoise"),
         Cls(true, vfx, "VFXExpressionValues"), Meth(true, vfx, "VFXExpressionValues", "CreateExpressionValuesWrapper"),
         Cls(true, vfx, "VFXManager"), Cls(true, vfx, "VFXSpawnerCallbacks"), Cls(true, vfx, "VFXSpawnerState"),
         Meth(true, vfx, "VFXSpawnerState", "SetWrapValue"),
         Meth(true, vfx, "VFXSpawnerState", "CreateSpawnerStateWrapper"), Cls(false, vfx, "VisualEffectAsset")}));

    const char* an = "ZorvaEngine.Animations";
    const char* ean = "ZorvaEngine.Experimental.Animations";
    // The flag belongs to the single entry, not to the class as a whole:
    // AnimatorOverrideController is flagged false as a class while its method
    // OnInvalidateOverrideController is flagged true.
    tables.push_back(DescribeTable<AnimationScriptingClasses>(
        "Animation", 35, 19, 15, 1, 0,
        {Cls(true, Z, "AnimationEvent"),
         Cls(false, an, "AimConstraint"),
         Cls(true, an, "AnimationClipPlayable"),
         Cls(true, an, "AnimationLayerMixerPlayable"),
         Cls(true, an, "AnimationMixerPlayable"),
         Cls(true, an, "AnimationMotionXToDeltaPlayable"),
         Cls(true, an, "AnimationOffsetPlayable"),
         Cls(true, an, "AnimationPlayableOutput"),
         Cls(true, an, "AnimationPosePlayable"),
         Cls(true, an, "AnimationRemoveScalePlayable"),
         Cls(true, an, "AnimatorControllerPlayable"),
         Cls(false, an, "ConstraintSource"),
         Cls(false, an, "LookAtConstraint"),
         Cls(false, an, "ParentConstraint"),
         Cls(false, an, "PositionConstraint"),
         Cls(false, an, "RotationConstraint"),
         Cls(false, an, "ScaleConstraint"),
         Cls(false, Z, "AnimationState"),
         Cls(false, Z, "Animator"),
         Cls(false, Z, "AnimatorClipInfo"),
         Cls(false, Z, "AnimatorControllerParameter"),
         Cls(false, Z, "AnimatorOverrideController"),
         Meth(true, Z, "AnimatorOverrideController", "OnInvalidateOverrideController"),
         Cls(true, Z, "AnimatorStateInfo"),
         Cls(true, Z, "AnimatorTransitionInfo"),
         Cls(false, Z, "Avatar"),
         Cls(false, Z, "AvatarMask"),
         Cls(true, ean, "AnimationHumanStream"),
         Cls(true, ean, "AnimationScriptPlayable"),
         Cls(true, ean, "AnimationStream"),
         Cls(true, Z, "HumanBone"),
         Cls(false, Z, "RuntimeAnimatorController"),
         Cls(true, Z, "SharedBetweenAnimatorsAttribute"),
         Cls(true, Z, "SkeletonBone"),
         Cls(true, Z, "StateMachineBehaviour")}));

    const char* net = "ZorvaEngine.Networking";
    // Here all but the class count for true are used: one false class, two true methods and four
    // false methods make 7. The last entry lies in another namespace than the rest, which is why
    // it is spelled out.
    tables.push_back(DescribeTable<ZorvaWebRequestScriptingClasses>(
        "ZorvaWebRequest", 7, 0, 1, 2, 4,
        {Meth(true, net, "CertificateHandler", "ValidateCertificateNative"),
         Meth(false, net, "DownloadHandler", "ReceiveData"), Meth(false, net, "DownloadHandler", "GetProgress"),
         Meth(false, net, "DownloadHandler", "CompleteContent"),
         Meth(false, net, "DownloadHandler", "ReceiveContentLengthHeader"),
         Cls(false, net, "ZorvaWebRequestAsyncOperation"),
         Meth(true, "ZorvaEngineInternal", "WebRequestUtils", "RedirectTo")}));

    const char* video = "ZorvaEngine.Video";
    const char* videoInternal = "ZorvaEngineInternal.Video";
    tables.push_back(DescribeTable<VideoScriptingClasses>(
        "Video", 22, 10, 4, 8, 0,
        {Cls(true, "ZorvaEngine.Experimental.Video", "VideoClipPlayable"),
         Cls(true, video, "Video3DLayout"),
         Cls(true, video, "VideoAspectRatio"),
         Cls(true, video, "VideoAudioOutputMode"),
         Cls(true, video, "VideoClip"),
         Cls(true, video, "VideoPlayer"),
         Meth(true, video, "VideoPlayer", "InvokeClockResyncOccurredCallback_Internal"),
         Meth(true, video, "VideoPlayer", "InvokeErrorReceivedCallback_Internal"),
         Meth(true, video, "VideoPlayer", "InvokeFrameDroppedCallback_Internal"),
         Meth(true, video, "VideoPlayer", "InvokeFrameReadyCallback_Internal"),
         Meth(true, video, "VideoPlayer", "InvokeLoopPointReachedCallback_Internal"),
         Meth(true, video, "VideoPlayer", "InvokePrepareCompletedCallback_Internal"),
         Meth(true, video, "VideoPlayer", "InvokeSeekCompletedCallback_Internal"),
         Meth(true, video, "VideoPlayer", "InvokeStartedCallback_Internal"),
         Cls(true, video, "VideoRenderMode"),
         Cls(true, video, "VideoSource"),
         Cls(true, video, "VideoTimeReference"),
         Cls(true, video, "VideoTimeSource"),
         Cls(false, videoInternal, "VideoError"),
         Cls(false, videoInternal, "VideoPixelFormat"),
         Cls(false, videoInternal, "VideoPlayback"),
         Cls(false, videoInternal, "VideoPlaybackMgr")}));

    const char* gc = "ZorvaEngine.SocialPlatforms.GameCenter";
    // The platform class and its 21 methods share one namespace and class, so the list is filled
    // by loops: 1 class, 21 methods and 4 data classes give the 26 entries stated below.
    std::vector<ModuleScriptingEntry> gameCenter = {Cls(true, gc, "GameCenterPlatform")};
    for (const char* method : {"AchievementCallbackWrapper",
                               "AuthenticateCallbackWrapper",
                               "ClearAchievementDescriptions",
                               "ClearFriends",
                               "ClearUsers",
                               "LeaderboardCallbackWrapper",
                               "PopulateLocalUser",
                               "ProgressCallbackWrapper",
                               "SafeSetUserImage",
                               "ScoreCallbackWrapper",
                               "ScoreLoaderCallbackWrapper",
                               "SetAchievementDescription",
                               "SetAchievementDescriptionImage",
                               "SetFriendImage",
                               "SetFriends",
                               "SetUser",
                               "SetUserImage",
                               "TriggerAchievementDescriptionCallback",
                               "TriggerFriendsCallbackWrapper",
                               "TriggerResetAchievementCallback",
                               "TriggerUsersCallbackWrapper"})
        gameCenter.push_back(Meth(true, gc, "GameCenterPlatform", method));
    for (const char* klass : {"GcAchievementData", "GcAchievementDescriptionData", "GcScoreData", "GcUserProfileData"})
        gameCenter.push_back(Cls(true, gc, klass));
    tables.push_back(DescribeTable<GameCenterScriptingClasses>("GameCenter", 26, 5, 0, 21, 0, gameCenter));

    const char* tm = "ZorvaEngine.Tilemaps";
    tables.push_back(DescribeTable<TilemapScriptingClasses>(
        "Tilemap", 10, 5, 0, 5, 0,
        {Cls(true, tm, "ITilemap"), Meth(true, tm, "ITilemap", "CreateInstance"), Cls(true, tm, "Tile"),
         Cls(true, tm, "TileAnimationData"), Cls(true, tm, "TileBase"),
         Meth(true, tm, "TileBase", "GetTileAnimationData"), Meth(true, tm, "TileBase", "StartUp"),
         Meth(true, tm, "TileBase", "GetTileData"), Meth(true, tm, "TileBase", "RefreshTile"),
         Cls(true, tm, "TileData")}));

    tables.push_back(
        DescribeTable<UIScriptingClasses>("UI", 1, 0, 0, 1, 0, {Meth(true, Z, "Canvas", "SendWillRenderCanvases")}));

    const char* audio = "ZorvaEngine.Audio";
    const char* experimentalAudio = "ZorvaEngine.Experimental.Audio";
    tables.push_back(DescribeTable<AudioScriptingClasses>(
        "Audio", 9, 3, 1, 5, 0,
        {Cls(true, audio, "AudioClipPlayable"), Cls(true, audio, "AudioMixerPlayable"),
         Cls(true, audio, "AudioPlayableOutput"), Meth(true, Z, "AudioClip", "InvokePCMReaderCallback_Internal"),
         Meth(true, Z, "AudioClip", "InvokePCMSetPositionCallback_Internal"),
         Meth(true, Z, "AudioSettings", "InvokeOnAudioConfigurationChanged"),
         Meth(true, experimentalAudio, "AudioSampleProvider", "InvokeSampleFramesAvailable"),
         Meth(true, experimentalAudio, "AudioSampleProvider", "InvokeSampleFramesOverflow"),
         Cls(false, Z, "WebCamDevice")}));

    const char* analytics = "ZorvaEngine.Analytics";
    tables.push_back(DescribeTable<ZorvaAnalyticsScriptingClasses>(
        "ZorvaAnalytics", 8, 3, 0, 5, 0,
        {Cls(true, analytics, "AnalyticsSessionInfo"),
         Meth(true, analytics, "AnalyticsSessionInfo", "CallSessionStateChanged"),
         Cls(true, analytics, "AnalyticsSessionState"), Cls(true, analytics, "ContinuousEvent"),
         Meth(true, Z, "RemoteConfigSettings", "RemoteConfigSettingsUpdated"),
         Meth(true, Z, "RemoteSettings", "RemoteSettingsBeforeFetchFromServer"),
         Meth(true, Z, "RemoteSettings", "RemoteSettingsUpdateCompleted"),
         Meth(true, Z, "RemoteSettings", "RemoteSettingsUpdated")},
        AnalyticsMethods()));

    tables.push_back(DescribeTable<VRScriptingClasses>(
        "VR", 1, 0, 0, 1, 0, {Meth(true, "ZorvaEngine.XR", "XRDevice", "InvokeDeviceLoaded")}));

    const char* ex = "ZorvaEngine.Experimental";
    const char* xr = "ZorvaEngine.Experimental.XR";
    const char* zxr = "ZorvaEngine.XR";
    // Names ending in "`1" are generic classes with one type parameter. They are separate entries
    // from the plain class of the same name, and MakeTestImage recognises them by the backtick and
    // defines them in another way.
    std::vector<ModuleScriptingEntry> xrEntries = {
        Cls(false, ex, "IntegratedSubsystem"),
        Cls(false, ex, "IntegratedSubsystem`1"),
        Cls(false, ex, "IntegratedSubsystemDescriptor"),
        Cls(false, ex, "IntegratedSubsystemDescriptor`1"),
        Meth(true, ex, "Internal_SubsystemDescriptors", "Internal_AddDescriptor"),
        Meth(true, ex, "Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors"),
        Meth(true, ex, "Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor"),
        Meth(true, ex, "Internal_SubsystemInstances", "Internal_ClearManagedInstances"),
        Meth(true, ex, "Internal_SubsystemInstances", "Internal_InitializeManagedInstance"),
        Meth(true, ex, "Internal_SubsystemInstances", "Internal_RemoveInstanceByPtr"),
        Meth(true, ex, "SubsystemManager", "Internal_ReloadSubsystemsCompleted"),
        Meth(true, ex, "SubsystemManager", "Internal_ReloadSubsystemsStarted"),
        Cls(false, xr, "BoundedPlane"),
        Cls(false, xr, "MeshChangeState"),
        Cls(true, xr, "MeshGenerationResult"),
        Cls(true, xr, "MeshGenerationStatus"),
        Cls(false, xr, "MeshInfo"),
        Cls(false, xr, "MeshVertexAttributes"),
        Cls(false, xr, "PlaneAlignment"),
        Cls(false, xr, "ReferencePoint"),
        Cls(false, xr, "TrackableId"),
        Cls(false, xr, "TrackableType"),
        Cls(false, xr, "TrackingState"),
        Cls(false, xr, "XRCameraSubsystem"),
        Meth(true, xr, "XRCameraSubsystem", "InvokeFrameReceivedEvent"),
        Cls(false, xr, "XRCameraSubsystemDescriptor"),
        Cls(false, xr, "XRDepthSubsystem"),
        Meth(true, xr, "XRDepthSubsystem", "InvokePointCloudUpdatedEvent"),
        Cls(false, xr, "XRDepthSubsystemDescriptor"),
        Cls(false, xr, "XRDisplaySubsystem"),
        Meth(true, xr, "XRDisplaySubsystem", "InvokeDisplayFocusChanged"),
        Cls(false, xr, "XRDisplaySubsystemDescriptor"),
        Cls(false, xr, "XRExampleSubsystem"),
        Cls(false, xr, "XRExampleSubsystemDescriptor"),
        Cls(false, xr, "XRInputSubsystem"),
        Cls(false, xr, "XRInputSubsystemDescriptor"),
        Cls(false, xr, "XRMeshSubsystem"),
        Meth(true, xr, "XRMeshSubsystem", "InvokeMeshReadyDelegate"),
        Cls(false, xr, "XRMeshSubsystemDescriptor"),
        Cls(false, xr, "XRPlaneSubsystem"),
        Meth(true, xr, "XRPlaneSubsystem", "InvokePlaneAddedEvent"),
        Meth(true, xr, "XRPlaneSubsystem", "InvokePlaneRemovedEvent"),
        Meth(true, xr, "XRPlaneSubsystem", "InvokePlaneUpdatedEvent"),
        Cls(false, xr, "XRPlaneSubsystemDescriptor"),
        Cls(false, xr, "XRRaycastHit"),
        Cls(false, xr, "XRRaycastSubsystem"),
        Cls(false, xr, "XRRaycastSubsystemDescriptor"),
        Cls(false, xr, "XRReferencePointSubsystem"),
        Meth(true, xr, "XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent"),
        Cls(false, xr, "XRReferencePointSubsystemDescriptor"),
        Cls(false, xr, "XRSessionSubsystem"),
        Meth(true, xr, "XRSessionSubsystem", "InvokeTrackingStateChangedEvent"),
        Cls(false, xr, "XRSessionSubsystemDescriptor"),
        Cls(true, zxr, "Bone"),
        Cls(true, zxr, "Eyes"),
        Cls(true, zxr, "Hand"),
        Cls(false, zxr, "InputDevice"),
        Cls(false, zxr, "InputDevices"),
        Cls(true, zxr, "InputFeatureUsage"),
        Cls(true, zxr, "InputTracking"),
        Meth(true, zxr, "InputTracking", "InvokeTrackingEvent"),
        Cls(false, zxr, "XRNodeState")};
    // The total of 62 is made up of 7 true classes, 37 false classes and 18 true methods. This is
    // the one table whose list of own methods is not empty.
    tables.push_back(DescribeTable<XRScriptingClasses>("XR", 62, 7, 37, 18, 0, xrEntries, XRMethods()));

    const char* pb = "ZorvaEngine.Playables";
    tables.push_back(DescribeTable<DirectorScriptingClasses>(
        "Director", 4, 1, 0, 3, 0,
        {Cls(true, pb, "PlayableDirector"), Meth(true, pb, "PlayableDirector", "SendOnPlayableDirectorPause"),
         Meth(true, pb, "PlayableDirector", "SendOnPlayableDirectorPlay"),
         Meth(true, pb, "PlayableDirector", "SendOnPlayableDirectorStop")}));

    tables.push_back(DescribeTable<Physics2DScriptingClasses>(
        "Physics2D", 6, 2, 4, 0, 0,
        {Cls(false, Z, "Collider2D"), Cls(true, Z, "Collision2D"), Cls(false, Z, "ContactFilter2D"),
         Cls(true, Z, "ContactPoint2D"), Cls(false, Z, "PhysicsJobOptions2D"), Cls(false, Z, "RaycastHit2D")}));

    const char* terrainApi = "ZorvaEngine.Experimental.TerrainAPI";
    tables.push_back(DescribeTable<TerrainScriptingClasses>(
        "Terrain", 13, 0, 8, 4, 1,
        {Cls(false, Z, "DetailPrototype"), Meth(true, terrainApi, "TerrainCallbacks", "InvokeHeightmapChangedCallback"),
         Meth(true, terrainApi, "TerrainCallbacks", "InvokeTextureChangedCallback"),
         Meth(true, terrainApi, "TerrainUtility", "AutoConnect"), Cls(false, Z, "PatchExtents"),
         Cls(false, Z, "SplatPrototype"), Cls(false, Z, "Terrain"),
         Meth(false, Z, "Terrain", "CreateTerrainGameObject"), Cls(false, Z, "TerrainData"),
         Meth(true, Z, "TerrainData", "GetAlphamapResolutionInternal"), Cls(false, Z, "TerrainLayer"),
         Cls(false, Z, "TreeInstance"), Cls(false, Z, "TreePrototype")},
        TerrainMethods()));

    tables.push_back(DescribeTable<TextRenderingScriptingClasses>(
        "TextRendering", 6, 0, 5, 1, 0,
        {Cls(false, Z, "CharacterInfo"), Meth(true, Z, "Font", "InvokeTextureRebuilt_Internal"),
         Cls(false, Z, "TextGenerator"), Cls(false, Z, "UICharInfo"), Cls(false, Z, "UILineInfo"),
         Cls(false, Z, "UIVertex")}));
    return tables;
}

// What MakeTestImage has made for one image. The map lets several entries of the same class find
// the class made by the first of them.
struct MadeImage
{
    std::map<std::string, Tarvik::Class*> classes; // by "namespace.class"
};

// Kept to the end of the process, as the runtime keeps its classes: the made classes stay reachable from here.
std::map<std::string, MadeImage>& MadeImages()
{
    // Allocated once and not deleted, so no destructor takes the map apart at process exit while
    // other static objects may still use the classes.
    static auto* images = new std::map<std::string, MadeImage>();
    return *images;
}

std::string FullName(const ModuleScriptingEntry& entry)
{
    return std::string(entry.nameSpace) + "." + entry.className;
}
} // namespace

void ImageObject::FrameReceived()
{
    See("FrameReceived(" + Tag(this) + ")");
}
void ImageObject::PointCloudUpdated()
{
    See("PointCloudUpdated(" + Tag(this) + ")");
}
void ImageObject::PlaneAdded(TestPlane& plane)
{
    SeePlane("PlaneAdded", this, plane);
}
void ImageObject::PlaneRemoved(TestPlane& plane)
{
    SeePlane("PlaneRemoved", this, plane);
}
void ImageObject::PlaneUpdated(TestPlane& plane)
{
    SeePlane("PlaneUpdated", this, plane);
}
// Writes the object, the point's id, the previous state and then x, y and z of the pose. Tag 1, id
// 4, state 2 and a pose of 0.5, 1, 0 give "ReferencePointUpdated(#1,4,2,0.5,1,0)".
void ImageObject::ReferencePointUpdated(TestPlane& point, int32_t previousState, TestPose& pose)
{
    See("ReferencePointUpdated(" +
        Args(Tag(this), std::to_string(point.id), Num(previousState), Num(pose.x), Num(pose.y), Num(pose.z)) + ")");
}
void ImageObject::TrackingStateChanged(int32_t state)
{
    See("TrackingStateChanged(" + Args(Tag(this), Num(state)) + ")");
}

// One list for the whole process, handed out by reference so that See can append and tests can
// read or clear it. SetUp empties it, so a test finds only its own calls.
std::vector<std::string>& SeenCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Handed out by reference so that a test can switch it on. SetUp sets it back to false, so the
// setting does not carry over into the next test.
bool& ScriptMethodsRaise()
{
    static bool raise = false;
    return raise;
}

// The tag is what Tag prints, so giving each object in a test its own number makes the log lines
// tell them apart.
ImageObject* NewTagged(int32_t tag)
{
    ImageObject* object = Tarvik::New<ImageObject>();
    object->tag = tag;
    return object;
}

// Defines the classes and methods of the given entries in the image fileName. An entry for which
// lacks returns true is left out, which lets a test build an image with gaps. Leaving out a class
// entry also leaves out all methods of that class; leaving out a method entry drops just that
// method. A class known only from method entries, such as Canvas in the UI table, is not made at
// all if its methods are left out.
void MakeTestImage(const std::string& fileName, const std::vector<ModuleScriptingEntry>& entries,
                   const std::vector<ScriptMethod>& ownMethods, const LacksEntry& lacks)
{
    // The first call for a file name decides what the image holds; later calls do nothing, even
    // with other entries or another lacks. A test that needs a different set of gaps has to use a
    // file name of its own.
    if (MadeImages().count(fileName) != 0)
        return;
    // Classes the engine's own script side already registered in the image are not made again.
    std::set<std::string> ownClasses;
    if (Tarvik::Image* existing = Tarvik::FindImage(fileName))
        for (const ModuleScriptingEntry& entry : entries)
            if (existing->ClassFromName(entry.nameSpace, entry.className) != nullptr)
                ownClasses.insert(FullName(entry));
    // The map entry is created here even if no class follows, so the check above also stops a
    // second run for an image whose classes were all skipped.
    MadeImage& image = MadeImages()[fileName];
    // From here on, classes that are already registered and classes left out by lacks are treated
    // alike: neither they nor their methods are touched.
    std::set<std::string> lackedClasses = ownClasses;
    // Runs as a pass of its own before anything is made, so a method entry is skipped with its
    // class wherever the two stand in the list.
    for (const ModuleScriptingEntry& entry : entries)
    {
        if (lacks && lacks(entry) && IsClassEntry(entry))
            lackedClasses.insert(FullName(entry));
    }
    for (const ModuleScriptingEntry& entry : entries)
    {
        const std::string name = FullName(entry);
        // The name check covers whole classes, while the direct call to lacks covers single method
        // entries.
        if (lackedClasses.count(name) != 0 || (lacks && lacks(entry)))
            continue;
        // A reference into the map: a new key starts as null, and the assignment below stores the
        // new class for later entries. VideoPlayer, for example, is defined at its class entry and
        // found again by its eight method entries.
        Tarvik::Class*& klass = image.classes[name];
        if (klass == nullptr)
        {
            // A backtick in the name marks a generic class, which is made as a generic definition
            // based on the plain object class. Other classes are made over ImageObject, which is
            // why Tag can read a tag from their objects.
            klass = std::strchr(entry.className, '`') != nullptr
                        ? Tarvik::GenericDefinition(fileName.c_str(), entry.nameSpace, entry.className,
                                                    Tarvik::Object::StaticClass())
                        : Tarvik::detail::DefineClass<ImageObject>(fileName.c_str(), entry.nameSpace, entry.className,
                                                                   nullptr, nullptr);
        }
        if (IsClassEntry(entry))
            continue;
        Tarvik::ClassBuilder<ImageObject> builder(klass);
        bool own = false;
        // Matches on class and method name but not on the namespace. The loop does not stop at a
        // match, so a list should hold one row for each pair of names.
        for (const ScriptMethod& method : ownMethods)
        {
            if (std::strcmp(method.className, entry.className) == 0 &&
                std::strcmp(method.methodName, entry.methodName) == 0)
            {
                method.add(builder);
                own = true;
            }
        }
        // The method must still exist under its name, even though no test behaviour was given for
        // it, or the image would lack an entry that lacks did not ask to leave out.
        if (!own)
            builder.Method(entry.methodName, &NoScriptWork);
    }
}

// Looks a class up in the registered images rather than in MadeImages, so it also finds classes
// that were not made by MakeTestImage. It gives null both when there is no such image and when the
// image has no such class. Method entries work too, as only the namespace and class name are read.
Tarvik::Class* ImageClass(const std::string& fileName, const ModuleScriptingEntry& entry)
{
    Tarvik::Image* image = Tarvik::FindImage(fileName);
    return image != nullptr ? image->ClassFromName(entry.nameSpace, entry.className) : nullptr;
}

// Walks the methods of the entry's class and returns the first with the same name; parameters play
// no part. Null means that the image, the class or the method was not found. The entry must be a
// method entry, since its method name goes straight into strcmp.
const Tarvik::Method* ImageMethod(const std::string& fileName, const ModuleScriptingEntry& entry)
{
    Tarvik::Class* klass = ImageClass(fileName, entry);
    if (klass == nullptr)
        return nullptr;
    for (const Tarvik::Method* method : klass->Methods())
    {
        if (std::strcmp(method->Name(), entry.methodName) == 0)
            return method;
    }
    return nullptr;
}

const std::vector<TableUnderTest>& AllTables()
{
    // Built on first use and never changed afterwards, so references to its tables, such as those
    // FindTable returns, stay valid until the process ends.
    static const std::vector<TableUnderTest> tables = DescribeAllTables();
    return tables;
}

// Searches by the short table name, such as "VR", not by the assembly name.
const TableUnderTest& FindTable(const char* name)
{
    for (const TableUnderTest& table : AllTables())
    {
        if (std::strcmp(table.name, name) == 0)
            return table;
    }
    // An unknown name fails the test but does not stop it. The function still has to return a
    // reference, so the caller goes on with the first table, AI.
    ADD_FAILURE() << "no table " << name;
    return AllTables().front();
}

// Makes the images with no gaps, as no lacks is passed. Calling it again is harmless, because
// MakeTestImage returns at once for an image it has already made.
void MakeCompleteImages()
{
    // The input module's script side is the engine's own: its image is not made here.
    for (const TableUnderTest& table : AllTables())
    {
        if (std::strcmp(table.name, "Input") != 0)
            MakeTestImage(table.assembly, table.expected, table.ownMethods);
    }
}

void ModuleTableTest::SetUpTestSuite()
{
    EngineTest::SetUpTestSuite();
    scriptingtest::StartScriptDomain("Module Table Tests Domain");
    // The engine's own input script side reaches the input module through its internal calls.
    static bool registered = false;
    // Suite setup can run more than once in a process, for example when the tests are repeated,
    // and the static flag keeps the internal calls from being registered a second time.
    if (!registered)
        RegisterAllInternalCalls();
    registered = true;
    MakeCompleteImages();
}

// The manager has to exist before OpenAssemblies, which uses m_Manager. The log capture comes
// last, so whatever is logged while the basic assemblies are opened is not counted by MissesIn.
void ModuleTableTest::SetUp()
{
    EngineTest::SetUp();
    SeenCalls().clear();
    ScriptMethodsRaise() = false;
    m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone,
                                                          kMemBaseObject, kCreateObjectDefault));
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
    // An empty list opens just the three basic assemblies. Tests add module images later with
    // OpenAssemblies or OpenCompleteImages.
    OpenAssemblies({});
    m_Log = new LogCapture();
}

// Undoes SetUp roughly in reverse: the capture ends first, then the tables are cleaned up while
// the manager is still in its slot, and the base class finishes last.
void ModuleTableTest::TearDown()
{
    delete m_Log;
    CleanupAllTables();
    // The core classes are not part of AllTables, so CleanupAllTables does not reach them and they
    // need this separate step.
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    // The manager leaves the context before it is deleted, so the slot does not point to a
    // destroyed object in between.
    RemoveFromManagerContext(m_Manager);
    DeleteObjectAndUnregister(m_Manager);
    EngineTest::TearDown();
}

// Hands the manager a complete list: the three basic assemblies first, then the given modules. One
// module name therefore gives four entries.
void ModuleTableTest::OpenAssemblies(const std::vector<std::string>& moduleAssemblies)
{
    // The two arrays run in parallel, with the type at an index belonging to the name at the same
    // index. Each push to one needs a push to the other, or the types after it shift to the wrong
    // assemblies.
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    names.push_back("ZorvaEngine.dll");
    types.push_back(0);
    names.push_back("ZorvaEngine.CoreModule.dll");
    types.push_back(2);
    names.push_back(kTestImage);
    types.push_back(0);
    for (const std::string& name : moduleAssemblies)
    {
        names.push_back(name.c_str());
        types.push_back(2);
    }
    // The list has to be set before opening, as the second call takes no arguments and works from
    // what the manager was given.
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
}

// Takes the assembly of every table, including the input module, whose image MakeCompleteImages
// does not make.
void ModuleTableTest::OpenCompleteImages()
{
    std::vector<std::string> assemblies;
    for (const TableUnderTest& table : AllTables())
        assemblies.push_back(table.assembly);
    OpenAssemblies(assemblies);
}

// Cleans up just the tables that report themselves as built, so a test may build one table,
// several or none.
void ModuleTableTest::CleanupAllTables()
{
    for (const TableUnderTest& table : AllTables())
    {
        if (table.isBuilt())
            table.cleanup();
    }
}

// Searches for the assembly name together with its square brackets, so a name that is merely part
// of a longer assembly name does not match. The count starts from the capture made in SetUp and so
// covers the current test only.
int ModuleTableTest::MissesIn(const char* assembly) const
{
    return m_Log->Count(std::string("[") + assembly + "]");
}
} // namespace moduletabletests
