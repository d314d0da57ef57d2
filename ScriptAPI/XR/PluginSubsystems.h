/*
 * Declares the script-facing shape of the plug-in subsystems: value records that mirror engine
 * data, argument records that wrap them, and subsystem classes that hold the handlers. A script
 * subscribes through an add method, the engine calls the matching Invoke method, and the handler
 * receives an argument record or, for display and mesh, a bare value. Handlers are stored per
 * instance except for display focus, which is shared by the class. Macros produce the parts that
 * repeat, namely the descriptor classes and the plane argument records.
 */
#pragma once
// ZorvaEngine.Experimental.XR's plug-in subsystems: one script class per kind the engine raises events for, each
// with its descriptor class, its events and their records. Each entry point raises its event only when it has
// a handler.

#include "ScriptAPI/Core/Pose.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/XR/Subsystems.h"

namespace ZorvaEngine::Experimental::XR
{
// The values are fixed because the engine's int32 state is cast straight to this type in the
// Invoke methods and is also read in place as part of ReferencePoint.
enum class TrackingState : int32_t
{
    Unknown = 0,
    Tracking = 1,
    Unavailable = 2,
};

// A plane as the engine reports it, field for field.
struct BoundedPlane
{
    TARVIK_STRUCT(BoundedPlane)

    uint32_t m_InstanceId = 0;
    // Spelled out as a field so that the gap after the 32-bit instance id is part of the declared
    // layout.
    uint32_t m_Padding0 = 0;
    TrackableId m_Id;
    TrackableId m_SubsumedById;
    Pose m_Pose{};
    Vector3 m_Center{};
    Vector2 m_Size{};
    // Kept as the raw unsigned number. The source file checks its offset against the engine's
    // struct at compile time.
    uint32_t m_Alignment = 0;
    // Fills the record out to a multiple of eight bytes together with m_Alignment; the size check
    // in the source file depends on it.
    uint32_t m_Padding1 = 0;
};

// Shares its layout with the engine's reference point, so fields can be added, resized or moved
// only together with the engine struct. The source file checks the total size and the place of the
// pose.
struct ReferencePoint
{
    TARVIK_STRUCT(ReferencePoint)

    TrackableId m_Id;
    TrackingState m_TrackingState = TrackingState::Unknown;
    Pose m_Pose{};
};

// Declares only the descriptor class, not the subsystem itself: XRMeshSubsystem yields
// XRMeshSubsystemDescriptor. The expansion ends in its own semicolon, so the uses below have none.
#define ZORVA_XR_SUBSYSTEM(Kind)                                                                                       \
    class Kind##Descriptor final : public IntegratedSubsystemDescriptor                                                \
    {                                                                                                                  \
        TARVIK_CLASS(Kind##Descriptor, IntegratedSubsystemDescriptor)                                                  \
    };

// Declared ahead because the two types refer to each other: the record holds a pointer to the
// subsystem, and the subsystem's handler type names the record. The depth, plane and session
// subsystems need the same.
class XRCameraSubsystem;
struct FrameReceivedEventArgs
{
    TARVIK_STRUCT(FrameReceivedEventArgs)
    XRCameraSubsystem* m_CameraSubsystem = nullptr;
};
class XRCameraSubsystem final : public IntegratedSubsystem
{
    TARVIK_CLASS(XRCameraSubsystem, IntegratedSubsystem)

public:
    using Handler = Tarvik::Action<FrameReceivedEventArgs>;
    void add_FrameReceived(Handler* handler) { Tarvik::AddHandler(FrameReceived, handler); }
    void remove_FrameReceived(Handler* handler) { Tarvik::RemoveHandler(FrameReceived, handler); }
    void InvokeFrameReceivedEvent();
    // Null while nobody is subscribed; the Invoke method tests for that before it builds the
    // record.
    Handler* FrameReceived = nullptr;
};
ZORVA_XR_SUBSYSTEM(XRCameraSubsystem)

class XRDepthSubsystem;
struct PointCloudUpdatedEventArgs
{
    TARVIK_STRUCT(PointCloudUpdatedEventArgs)
    XRDepthSubsystem* m_DepthSubsystem = nullptr;
};
// The event carries just the subsystem and no points, so a handler starts from m_DepthSubsystem to
// find out what changed.
class XRDepthSubsystem final : public IntegratedSubsystem
{
    TARVIK_CLASS(XRDepthSubsystem, IntegratedSubsystem)

public:
    using Handler = Tarvik::Action<PointCloudUpdatedEventArgs>;
    void add_PointCloudUpdated(Handler* handler) { Tarvik::AddHandler(PointCloudUpdated, handler); }
    void remove_PointCloudUpdated(Handler* handler) { Tarvik::RemoveHandler(PointCloudUpdated, handler); }
    void InvokePointCloudUpdatedEvent();
    Handler* PointCloudUpdated = nullptr;
};
ZORVA_XR_SUBSYSTEM(XRDepthSubsystem)

class XRDisplaySubsystem final : public IntegratedSubsystem
{
    TARVIK_CLASS(XRDisplaySubsystem, IntegratedSubsystem)

public:
    using Handler = Tarvik::Action<bool>;
    static void add_displayFocusChanged(Handler* handler) { Tarvik::AddHandler(displayFocusChanged, handler); }
    static void remove_displayFocusChanged(Handler* handler) { Tarvik::RemoveHandler(displayFocusChanged, handler); }
    static void InvokeDisplayFocusChanged(bool focus);
    // One handler chain for all displays. Being static it is defined in the source file, where it
    // starts as null.
    static Handler* displayFocusChanged;
};
ZORVA_XR_SUBSYSTEM(XRDisplaySubsystem)

class XRMeshSubsystem final : public IntegratedSubsystem
{
    TARVIK_CLASS(XRMeshSubsystem, IntegratedSubsystem)

public:
    using ReadyHandler = Tarvik::Action<MeshGenerationResult>;
    // The callback a script gave with its request, called with the result when not null.
    static void InvokeMeshReadyDelegate(MeshGenerationResult result, ReadyHandler* onMeshGenerationComplete);
};
ZORVA_XR_SUBSYSTEM(XRMeshSubsystem)

class XRPlaneSubsystem;
// Gives each plane event a type of its own although the contents are equal. The handler types then
// differ too, so a handler for added planes cannot be passed to add_PlaneRemoved by mistake. The
// plane is held by value and stays with the record after the engine's call has returned.
#define ZORVA_XR_PLANE_ARGS(Name)                                                                                      \
    struct Name                                                                                                        \
    {                                                                                                                  \
        TARVIK_STRUCT(Name)                                                                                            \
        XRPlaneSubsystem* m_PlaneSubsystem = nullptr;                                                                  \
        BoundedPlane m_Plane;                                                                                          \
    };
ZORVA_XR_PLANE_ARGS(PlaneAddedEventArgs)
ZORVA_XR_PLANE_ARGS(PlaneUpdatedEventArgs)
ZORVA_XR_PLANE_ARGS(PlaneRemovedEventArgs)
#undef ZORVA_XR_PLANE_ARGS
class XRPlaneSubsystem final : public IntegratedSubsystem
{
    TARVIK_CLASS(XRPlaneSubsystem, IntegratedSubsystem)

public:
    using AddedHandler = Tarvik::Action<PlaneAddedEventArgs>;
    using UpdatedHandler = Tarvik::Action<PlaneUpdatedEventArgs>;
    using RemovedHandler = Tarvik::Action<PlaneRemovedEventArgs>;
    void add_PlaneAdded(AddedHandler* handler) { Tarvik::AddHandler(PlaneAdded, handler); }
    void remove_PlaneAdded(AddedHandler* handler) { Tarvik::RemoveHandler(PlaneAdded, handler); }
    void add_PlaneUpdated(UpdatedHandler* handler) { Tarvik::AddHandler(PlaneUpdated, handler); }
    void remove_PlaneUpdated(UpdatedHandler* handler) { Tarvik::RemoveHandler(PlaneUpdated, handler); }
    void add_PlaneRemoved(RemovedHandler* handler) { Tarvik::AddHandler(PlaneRemoved, handler); }
    void remove_PlaneRemoved(RemovedHandler* handler) { Tarvik::RemoveHandler(PlaneRemoved, handler); }
    void InvokePlaneAddedEvent(BoundedPlane plane);
    void InvokePlaneUpdatedEvent(BoundedPlane plane);
    void InvokePlaneRemovedEvent(BoundedPlane plane);
    // The three chains are independent: subscribing to one event brings no calls for the other
    // two.
    AddedHandler* PlaneAdded = nullptr;
    UpdatedHandler* PlaneUpdated = nullptr;
    RemovedHandler* PlaneRemoved = nullptr;
};
ZORVA_XR_SUBSYSTEM(XRPlaneSubsystem)

struct ReferencePointUpdatedEventArgs
{
    TARVIK_STRUCT(ReferencePointUpdatedEventArgs)
    ReferencePoint m_ReferencePoint;
    // The state before the update; the current one is m_ReferencePoint.m_TrackingState.
    TrackingState m_PreviousTrackingState = TrackingState::Unknown;
    Pose m_PreviousPose{};
};
// Needs no forward declaration, since its argument record does not point back to the subsystem.
class XRReferencePointSubsystem final : public IntegratedSubsystem
{
    TARVIK_CLASS(XRReferencePointSubsystem, IntegratedSubsystem)

public:
    using Handler = Tarvik::Action<ReferencePointUpdatedEventArgs>;
    void add_ReferencePointUpdated(Handler* handler) { Tarvik::AddHandler(ReferencePointUpdated, handler); }
    void remove_ReferencePointUpdated(Handler* handler) { Tarvik::RemoveHandler(ReferencePointUpdated, handler); }
    void InvokeReferencePointUpdatedEvent(ReferencePoint updated, int32_t previousTrackingState, Pose previousPose);
    Handler* ReferencePointUpdated = nullptr;
};
ZORVA_XR_SUBSYSTEM(XRReferencePointSubsystem)

class XRSessionSubsystem;
struct SessionTrackingStateChangedEventArgs
{
    TARVIK_STRUCT(SessionTrackingStateChangedEventArgs)
    XRSessionSubsystem* m_Session = nullptr;
    // Only the new state is passed, so a handler that needs the old one has to remember it.
    TrackingState m_NewState = TrackingState::Unknown;
};
class XRSessionSubsystem final : public IntegratedSubsystem
{
    TARVIK_CLASS(XRSessionSubsystem, IntegratedSubsystem)

public:
    using Handler = Tarvik::Action<SessionTrackingStateChangedEventArgs>;
    void add_TrackingStateChanged(Handler* handler) { Tarvik::AddHandler(TrackingStateChanged, handler); }
    void remove_TrackingStateChanged(Handler* handler) { Tarvik::RemoveHandler(TrackingStateChanged, handler); }
    void InvokeTrackingStateChangedEvent(int32_t trackingState);
    Handler* TrackingStateChanged = nullptr;
};
ZORVA_XR_SUBSYSTEM(XRSessionSubsystem)
#undef ZORVA_XR_SUBSYSTEM
} // namespace ZorvaEngine::Experimental::XR

// Placed outside the namespace, which is why the type is written with its full name.
TARVIK_DECLARE_ENUM(ZorvaEngine::Experimental::XR::TrackingState)
