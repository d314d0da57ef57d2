/*
 * Ties native XR code to the script classes of its module. One macro list names the classes and
 * methods, the XRScriptingClasses record takes its fields from that list, and the functions at the
 * end call some of the listed methods. Such a function reads its method field through
 * XRScriptingClasses::Get(), so the table has to be filled before the first call. Static methods
 * are called on the class, while subsystem events are called on the script object that the native
 * subsystem's handle resolves to.
 */
#pragma once
// The XR module's table ("ZorvaEngine.XRModule.dll") and its fourteen invokers. Every subsystem and
// descriptor class is optional (no script object is made for a native subsystem whose class is absent)
// while their event methods are required. A native subsystem or descriptor type names the class entry of
// its script class by its place in the record (XRScriptingClasses::kPlace_..., read with ClassAt).
//
// Each invoker takes, after its arguments, an optional exception slot: with a slot a script exception lands
// there unlogged, without one the invocation logs it. The instance invokers take their target from the
// native subsystem's handle and call nothing while it has no script object.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

#include <cstdint>

// A forward declaration is enough, because the functions below take the handle by const reference
// only. Code that calls a member such as Resolve() needs the full header, which the source file
// includes.
class ScriptingGCHandle;

// An entry makes a field and no Invoke_ function: Internal_AddDescriptor is listed, yet has no
// function below. For example, METHOD(xrPlaneSubsystem_InvokePlaneAddedEvent, true, ...) gives the
// field that Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent reads. Moving or inserting an entry
// shifts the places of those after it, so native types should use the kPlace_ constants and not
// plain numbers. The suffix `1 in a class string is the .NET way to name a generic class with one
// type parameter; a C++ name cannot hold a backtick, so the field ends in _1.
#define ZORVA_XR_SCRIPTING_CLASSES(CLASS, METHOD)                                                                      \
    CLASS(integratedSubsystem, false, "ZorvaEngine.Experimental", "IntegratedSubsystem")                               \
    CLASS(integratedSubsystem_1, false, "ZorvaEngine.Experimental", "IntegratedSubsystem`1")                           \
    CLASS(integratedSubsystemDescriptor, false, "ZorvaEngine.Experimental", "IntegratedSubsystemDescriptor")           \
    CLASS(integratedSubsystemDescriptor_1, false, "ZorvaEngine.Experimental", "IntegratedSubsystemDescriptor`1")       \
    METHOD(internal_SubsystemDescriptors_Internal_AddDescriptor, true, "ZorvaEngine.Experimental",                    \
           "Internal_SubsystemDescriptors", "Internal_AddDescriptor")                                                  \
    METHOD(internal_SubsystemDescriptors_Internal_ClearManagedDescriptors, true, "ZorvaEngine.Experimental",          \
           "Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors")                                        \
    METHOD(internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor, true, "ZorvaEngine.Experimental",      \
           "Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor")                                    \
    METHOD(internal_SubsystemInstances_Internal_ClearManagedInstances, true, "ZorvaEngine.Experimental",              \
           "Internal_SubsystemInstances", "Internal_ClearManagedInstances")                                            \
    METHOD(internal_SubsystemInstances_Internal_InitializeManagedInstance, true, "ZorvaEngine.Experimental",          \
           "Internal_SubsystemInstances", "Internal_InitializeManagedInstance")                                        \
    METHOD(internal_SubsystemInstances_Internal_RemoveInstanceByPtr, true, "ZorvaEngine.Experimental",                \
           "Internal_SubsystemInstances", "Internal_RemoveInstanceByPtr")                                              \
    METHOD(subsystemManager_Internal_ReloadSubsystemsCompleted, true, "ZorvaEngine.Experimental", "SubsystemManager", \
           "Internal_ReloadSubsystemsCompleted")                                                                       \
    METHOD(subsystemManager_Internal_ReloadSubsystemsStarted, true, "ZorvaEngine.Experimental", "SubsystemManager",   \
           "Internal_ReloadSubsystemsStarted")                                                                         \
    CLASS(boundedPlane, false, "ZorvaEngine.Experimental.XR", "BoundedPlane")                                          \
    CLASS(meshChangeState, false, "ZorvaEngine.Experimental.XR", "MeshChangeState")                                    \
    CLASS(meshGenerationResult, true, "ZorvaEngine.Experimental.XR", "MeshGenerationResult")                           \
    CLASS(meshGenerationStatus, true, "ZorvaEngine.Experimental.XR", "MeshGenerationStatus")                           \
    CLASS(meshInfo, false, "ZorvaEngine.Experimental.XR", "MeshInfo")                                                  \
    CLASS(meshVertexAttributes, false, "ZorvaEngine.Experimental.XR", "MeshVertexAttributes")                          \
    CLASS(planeAlignment, false, "ZorvaEngine.Experimental.XR", "PlaneAlignment")                                      \
    CLASS(referencePoint, false, "ZorvaEngine.Experimental.XR", "ReferencePoint")                                      \
    CLASS(trackableId, false, "ZorvaEngine.Experimental.XR", "TrackableId")                                            \
    CLASS(trackableType, false, "ZorvaEngine.Experimental.XR", "TrackableType")                                        \
    CLASS(trackingState, false, "ZorvaEngine.Experimental.XR", "TrackingState")                                        \
    CLASS(xrCameraSubsystem, false, "ZorvaEngine.Experimental.XR", "XRCameraSubsystem")                                \
    METHOD(xrCameraSubsystem_InvokeFrameReceivedEvent, true, "ZorvaEngine.Experimental.XR", "XRCameraSubsystem",      \
           "InvokeFrameReceivedEvent")                                                                                 \
    CLASS(xrCameraSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRCameraSubsystemDescriptor")            \
    CLASS(xrDepthSubsystem, false, "ZorvaEngine.Experimental.XR", "XRDepthSubsystem")                                  \
    METHOD(xrDepthSubsystem_InvokePointCloudUpdatedEvent, true, "ZorvaEngine.Experimental.XR", "XRDepthSubsystem",    \
           "InvokePointCloudUpdatedEvent")                                                                             \
    CLASS(xrDepthSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRDepthSubsystemDescriptor")              \
    CLASS(xrDisplaySubsystem, false, "ZorvaEngine.Experimental.XR", "XRDisplaySubsystem")                              \
    METHOD(xrDisplaySubsystem_InvokeDisplayFocusChanged, true, "ZorvaEngine.Experimental.XR", "XRDisplaySubsystem",   \
           "InvokeDisplayFocusChanged")                                                                                \
    CLASS(xrDisplaySubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRDisplaySubsystemDescriptor")          \
    CLASS(xrExampleSubsystem, false, "ZorvaEngine.Experimental.XR", "XRExampleSubsystem")                              \
    CLASS(xrExampleSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRExampleSubsystemDescriptor")          \
    CLASS(xrInputSubsystem, false, "ZorvaEngine.Experimental.XR", "XRInputSubsystem")                                  \
    CLASS(xrInputSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRInputSubsystemDescriptor")              \
    CLASS(xrMeshSubsystem, false, "ZorvaEngine.Experimental.XR", "XRMeshSubsystem")                                    \
    METHOD(xrMeshSubsystem_InvokeMeshReadyDelegate, true, "ZorvaEngine.Experimental.XR", "XRMeshSubsystem",           \
           "InvokeMeshReadyDelegate")                                                                                  \
    CLASS(xrMeshSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRMeshSubsystemDescriptor")                \
    CLASS(xrPlaneSubsystem, false, "ZorvaEngine.Experimental.XR", "XRPlaneSubsystem")                                  \
    METHOD(xrPlaneSubsystem_InvokePlaneAddedEvent, true, "ZorvaEngine.Experimental.XR", "XRPlaneSubsystem",           \
           "InvokePlaneAddedEvent")                                                                                    \
    METHOD(xrPlaneSubsystem_InvokePlaneRemovedEvent, true, "ZorvaEngine.Experimental.XR", "XRPlaneSubsystem",         \
           "InvokePlaneRemovedEvent")                                                                                  \
    METHOD(xrPlaneSubsystem_InvokePlaneUpdatedEvent, true, "ZorvaEngine.Experimental.XR", "XRPlaneSubsystem",         \
           "InvokePlaneUpdatedEvent")                                                                                  \
    CLASS(xrPlaneSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRPlaneSubsystemDescriptor")              \
    CLASS(xrRaycastHit, false, "ZorvaEngine.Experimental.XR", "XRRaycastHit")                                          \
    CLASS(xrRaycastSubsystem, false, "ZorvaEngine.Experimental.XR", "XRRaycastSubsystem")                              \
    CLASS(xrRaycastSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRRaycastSubsystemDescriptor")          \
    CLASS(xrReferencePointSubsystem, false, "ZorvaEngine.Experimental.XR", "XRReferencePointSubsystem")                \
    METHOD(xrReferencePointSubsystem_InvokeReferencePointUpdatedEvent, true, "ZorvaEngine.Experimental.XR",           \
           "XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent")                                            \
    CLASS(xrReferencePointSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR",                                   \
          "XRReferencePointSubsystemDescriptor")                                                                       \
    CLASS(xrSessionSubsystem, false, "ZorvaEngine.Experimental.XR", "XRSessionSubsystem")                              \
    METHOD(xrSessionSubsystem_InvokeTrackingStateChangedEvent, true, "ZorvaEngine.Experimental.XR",                   \
           "XRSessionSubsystem", "InvokeTrackingStateChangedEvent")                                                    \
    CLASS(xrSessionSubsystemDescriptor, false, "ZorvaEngine.Experimental.XR", "XRSessionSubsystemDescriptor")          \
    CLASS(bone, true, "ZorvaEngine.XR", "Bone")                                                                        \
    CLASS(eyes, true, "ZorvaEngine.XR", "Eyes")                                                                        \
    CLASS(hand, true, "ZorvaEngine.XR", "Hand")                                                                        \
    CLASS(inputDevice, false, "ZorvaEngine.XR", "InputDevice")                                                         \
    CLASS(inputDevices, false, "ZorvaEngine.XR", "InputDevices")                                                       \
    CLASS(inputFeatureUsage, true, "ZorvaEngine.XR", "InputFeatureUsage")                                              \
    CLASS(inputTracking, true, "ZorvaEngine.XR", "InputTracking")                                                      \
    METHOD(inputTracking_InvokeTrackingEvent, true, "ZorvaEngine.XR", "InputTracking", "InvokeTrackingEvent")         \
    CLASS(xrNodeState, false, "ZorvaEngine.XR", "XRNodeState")

// Get() returns the one table that the invokers in the source file share. Fields of entries
// flagged false can lack a class, so code that reads xrCameraSubsystem or a similar field must
// allow for that, even though the event method of the same class is flagged true.
struct XRScriptingClasses : ModuleScriptingClasses<XRScriptingClasses>
{
    // The list is handed over by its bare name. A function-like macro without parentheses is not
    // expanded, so the table macro can apply it with its own CLASS and METHOD, and can do so more
    // than once for different purposes.
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_XR_SCRIPTING_CLASSES, "ZorvaEngine.XRModule.dll",
                                 "artifacts/iOS/codegenerator/XRScriptingClasses")
};

// The subsystem manager's bookkeeping (static methods).
void Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors(ScriptingExceptionPtr* exception = nullptr);
// Passes the address of the native descriptor and the script object made for it, in that order.
// Neither is checked for null before the call. The default for the exception slot stands in this
// declaration alone, since C++ does not allow the definition to repeat it.
void Invoke_Internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor(
    void* nativeDescriptor, ScriptingObjectPtr descriptor, ScriptingExceptionPtr* exception = nullptr);
// Takes no subsystem, because the script method is static and gets no arguments: the call concerns
// the script side's instances as a whole and not a single one.
void Invoke_Internal_SubsystemInstances_Internal_ClearManagedInstances(ScriptingExceptionPtr* exception = nullptr);
// The counterpart of the descriptor call for a running subsystem, built by the same helper: native
// address first, script object second. The object is passed directly and not through a handle, so
// it must be a live reference when the call is made.
void Invoke_Internal_SubsystemInstances_Internal_InitializeManagedInstance(void* nativeSubsystem,
                                                                           ScriptingObjectPtr subsystem,
                                                                           ScriptingExceptionPtr* exception = nullptr);
// Reports the start of a reload to scripts as a static call without arguments. It does no
// reloading itself.
void Invoke_SubsystemManager_Internal_ReloadSubsystemsStarted(ScriptingExceptionPtr* exception = nullptr);
// The matching notice for the end of a reload. Nothing here pairs it with the start notice or
// checks their order, so that is up to the caller.
void Invoke_SubsystemManager_Internal_ReloadSubsystemsCompleted(ScriptingExceptionPtr* exception = nullptr);

// The subsystems' events (instance methods on the subsystem's script object). Records are passed by pointer
// and must outlive the call; tracking states as the script enumeration's value.
void Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(const ScriptingGCHandle& subsystem,
                                                       ScriptingExceptionPtr* exception = nullptr);
// Carries no point data, just the notice on the subsystem's script object; a listener has to fetch
// the points itself.
void Invoke_XRDepthSubsystem_InvokePointCloudUpdatedEvent(const ScriptingGCHandle& subsystem,
                                                          ScriptingExceptionPtr* exception = nullptr);
// The display's focus changed (a static method): whether it has the focus now.
void Invoke_XRDisplaySubsystem_InvokeDisplayFocusChanged(bool focused, ScriptingExceptionPtr* exception = nullptr);
// A finished mesh request (a static method): its MeshGenerationResult record and the callback the script gave.
void Invoke_XRMeshSubsystem_InvokeMeshReadyDelegate(void* result, ScriptingObjectPtr onComplete,
                                                    ScriptingExceptionPtr* exception = nullptr);
// The plane is an untyped pointer to the event's record, so the compiler cannot catch a pointer to
// some other type. If the handle resolves to no object, the record is not used, and a given
// exception slot is set to null.
void Invoke_XRPlaneSubsystem_InvokePlaneAddedEvent(const ScriptingGCHandle& subsystem, void* plane,
                                                   ScriptingExceptionPtr* exception = nullptr);
// Takes the same kind of arguments as the added event and runs through the same helper. The record
// is still read during the call, so the native plane data must not be released until this returns.
void Invoke_XRPlaneSubsystem_InvokePlaneRemovedEvent(const ScriptingGCHandle& subsystem, void* plane,
                                                     ScriptingExceptionPtr* exception = nullptr);
// Differs from the other two plane events only in the script method it reaches, so a mix-up
// between the three compiles without complaint.
void Invoke_XRPlaneSubsystem_InvokePlaneUpdatedEvent(const ScriptingGCHandle& subsystem, void* plane,
                                                     ScriptingExceptionPtr* exception = nullptr);
// Gives scripts both sides of a change: the reference point's record as it is now, and the
// tracking state and pose it had before. The caller must therefore save the old state and pose
// before it overwrites them. The two record pointers are both void*, so swapping them would go
// unnoticed by the compiler.
void Invoke_XRReferencePointSubsystem_InvokeReferencePointUpdatedEvent(const ScriptingGCHandle& subsystem,
                                                                       void* referencePoint,
                                                                       int32_t previousTrackingState,
                                                                       void* previousPose,
                                                                       ScriptingExceptionPtr* exception = nullptr);
// Passes one state value, with no previous one beside it, unlike the reference-point event. The
// value goes to scripts as given, so a native state numbered differently from the script
// enumeration must be converted by the caller first.
void Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(const ScriptingGCHandle& subsystem,
                                                               int32_t trackingState,
                                                               ScriptingExceptionPtr* exception = nullptr);
