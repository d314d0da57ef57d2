/*
 * Raises the plug-in subsystems' events and registers their classes, descriptors and records with
 * the script runtime. An Invoke method takes plain engine values, wraps them in the event's
 * argument record where it has one, and calls the stored handler; the mesh callback is the
 * exception, as it comes in with the call. The compile-time checks at the top tie the plane and
 * reference point records to the engine's own structs. The registrations below repeat the header's
 * member names as strings, so a member that is renamed or added there has to be changed here too.
 */
#include "ScriptAPI/XR/PluginSubsystems.h"

#include "Modules/XR/Subsystems/Planes/XRBoundedPlane.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRManagedReferencePoint.h"

#include "Tarvik/Registration.h"

// The engine passes its plane and reference point records in place.
static_assert(sizeof(ZorvaEngine::Experimental::XR::BoundedPlane) == sizeof(::BoundedPlane));
// Alignment sits near the end of the record, so this offset also covers the combined size of the
// fields before it. Two neighbours of equal size, such as m_Id and m_SubsumedById, could trade
// places without changing it, so their order has to be kept in step with the engine struct by
// hand.
static_assert(offsetof(ZorvaEngine::Experimental::XR::BoundedPlane, m_Alignment) ==
              offsetof(::BoundedPlane, alignment));
static_assert(sizeof(ZorvaEngine::Experimental::XR::ReferencePoint) == sizeof(::ReferencePoint));
// The pose follows the id and the tracking state, so a change in the width of either one shows up
// here.
static_assert(offsetof(ZorvaEngine::Experimental::XR::ReferencePoint, m_Pose) == offsetof(::ReferencePoint, pose));

namespace ZorvaEngine::Experimental::XR
{
// The display event is the one static event among these subsystems and therefore needs a
// definition outside its class; the others are instance members initialised in the header.
XRDisplaySubsystem::Handler* XRDisplaySubsystem::displayFocusChanged = nullptr;

void XRCameraSubsystem::InvokeFrameReceivedEvent()
{
    // The handler is read once into a local, so the pointer that is tested is the one that is
    // called. The argument record is built only when there is a handler.
    if (Handler* handler = FrameReceived)
        handler->Invoke(FrameReceivedEventArgs{this});
}

void XRDepthSubsystem::InvokePointCloudUpdatedEvent()
{
    if (Handler* handler = PointCloudUpdated)
        handler->Invoke(PointCloudUpdatedEventArgs{this});
}

// Static, so the handler receives the focus flag alone and no subsystem to tell displays apart.
void XRDisplaySubsystem::InvokeDisplayFocusChanged(bool focus)
{
    if (Handler* handler = displayFocusChanged)
        handler->Invoke(focus);
}

// Nothing is stored between request and result: the callback comes back as an argument, and a null
// one means that the result is dropped here.
void XRMeshSubsystem::InvokeMeshReadyDelegate(MeshGenerationResult result, ReadyHandler* onMeshGenerationComplete)
{
    if (onMeshGenerationComplete != nullptr)
        onMeshGenerationComplete->Invoke(result);
}

// The three plane events differ only in handler and record type. The braces fill the record by
// position, so the subsystem has to stay its first member and the plane its second.
void XRPlaneSubsystem::InvokePlaneAddedEvent(BoundedPlane plane)
{
    if (AddedHandler* handler = PlaneAdded)
        handler->Invoke(PlaneAddedEventArgs{this, plane});
}
void XRPlaneSubsystem::InvokePlaneUpdatedEvent(BoundedPlane plane)
{
    if (UpdatedHandler* handler = PlaneUpdated)
        handler->Invoke(PlaneUpdatedEventArgs{this, plane});
}
void XRPlaneSubsystem::InvokePlaneRemovedEvent(BoundedPlane plane)
{
    if (RemovedHandler* handler = PlaneRemoved)
        handler->Invoke(PlaneRemovedEventArgs{this, plane});
}

// The record carries no subsystem, unlike those of the camera, depth, plane and session events.
// The new state travels inside the point and the old one beside it: a previousTrackingState of 1
// with a point whose state is 2 tells the handler that tracking went from Tracking to Unavailable.
void XRReferencePointSubsystem::InvokeReferencePointUpdatedEvent(ReferencePoint updated, int32_t previousTrackingState,
                                                                 Pose previousPose)
{
    if (Handler* handler = ReferencePointUpdated)
        handler->Invoke(
            ReferencePointUpdatedEventArgs{updated, static_cast<TrackingState>(previousTrackingState), previousPose});
}

void XRSessionSubsystem::InvokeTrackingStateChangedEvent(int32_t trackingState)
{
    // The engine's number is cast with no range check, so 1 arrives as Tracking and a number
    // outside the enumeration arrives as it is.
    if (Handler* handler = TrackingStateChanged)
        handler->Invoke(SessionTrackingStateChangedEventArgs{this, static_cast<TrackingState>(trackingState)});
}
} // namespace ZorvaEngine::Experimental::XR

// The script namespace shared by the registrations below. It is a macro so that it stands as a
// string literal in each of them.
#define XR_KINDS "ZorvaEngine.Experimental.XR"
using ZorvaEngine::Experimental::XR::kXRModuleImage;
namespace xrk = ZorvaEngine::Experimental::XR;

TARVIK_REGISTER_ENUM(xrk::TrackingState, kXRModuleImage, XR_KINDS, "TrackingState");
// Lists every data member in declaration order, the two padding words included, so the registered
// record accounts for the same fields as the C++ struct.
TARVIK_REGISTER(xrk::BoundedPlane, kXRModuleImage, XR_KINDS, "BoundedPlane")
{
    using P = xrk::BoundedPlane;
    r.Field("m_InstanceId", &P::m_InstanceId);
    r.Field("m_Padding0", &P::m_Padding0);
    r.Field("m_Id", &P::m_Id);
    r.Field("m_SubsumedById", &P::m_SubsumedById);
    r.Field("m_Pose", &P::m_Pose);
    r.Field("m_Center", &P::m_Center);
    r.Field("m_Size", &P::m_Size);
    r.Field("m_Alignment", &P::m_Alignment);
    r.Field("m_Padding1", &P::m_Padding1);
}
TARVIK_REGISTER(xrk::ReferencePoint, kXRModuleImage, XR_KINDS, "ReferencePoint")
{
    r.Field("m_Id", &xrk::ReferencePoint::m_Id);
    r.Field("m_TrackingState", &xrk::ReferencePoint::m_TrackingState);
    r.Field("m_Pose", &xrk::ReferencePoint::m_Pose);
}

// The descriptors add no members to their base, hence the empty body. The class name is pasted
// together and the script name is joined from two literals: XRCameraSubsystem gives
// xrk::XRCameraSubsystemDescriptor and "XRCameraSubsystemDescriptor".
#define XR_DESCRIPTOR(Kind)                                                                                            \
    TARVIK_REGISTER(xrk::Kind##Descriptor, kXRModuleImage, XR_KINDS, #Kind "Descriptor") {}
XR_DESCRIPTOR(XRCameraSubsystem)
XR_DESCRIPTOR(XRDepthSubsystem)
XR_DESCRIPTOR(XRDisplaySubsystem)
XR_DESCRIPTOR(XRMeshSubsystem)
XR_DESCRIPTOR(XRPlaneSubsystem)
XR_DESCRIPTOR(XRReferencePointSubsystem)
XR_DESCRIPTOR(XRSessionSubsystem)
#undef XR_DESCRIPTOR

TARVIK_REGISTER(xrk::FrameReceivedEventArgs, kXRModuleImage, XR_KINDS, "FrameReceivedEventArgs")
{
    r.Field("m_CameraSubsystem", &xrk::FrameReceivedEventArgs::m_CameraSubsystem);
}
TARVIK_REGISTER(xrk::XRCameraSubsystem, kXRModuleImage, XR_KINDS, "XRCameraSubsystem")
{
    using S = xrk::XRCameraSubsystem;
    // An instance field, so each camera subsystem keeps its own handlers; compare the static one
    // of the display subsystem.
    r.Field("FrameReceived", &S::FrameReceived);
    r.Method("add_FrameReceived", &S::add_FrameReceived);
    r.Method("remove_FrameReceived", &S::remove_FrameReceived);
    r.Method("InvokeFrameReceivedEvent", &S::InvokeFrameReceivedEvent);
}
TARVIK_REGISTER(xrk::PointCloudUpdatedEventArgs, kXRModuleImage, XR_KINDS, "PointCloudUpdatedEventArgs")
{
    r.Field("m_DepthSubsystem", &xrk::PointCloudUpdatedEventArgs::m_DepthSubsystem);
}
TARVIK_REGISTER(xrk::XRDepthSubsystem, kXRModuleImage, XR_KINDS, "XRDepthSubsystem")
{
    using S = xrk::XRDepthSubsystem;
    r.Field("PointCloudUpdated", &S::PointCloudUpdated);
    r.Method("add_PointCloudUpdated", &S::add_PointCloudUpdated);
    r.Method("remove_PointCloudUpdated", &S::remove_PointCloudUpdated);
    r.Method("InvokePointCloudUpdatedEvent", &S::InvokePointCloudUpdatedEvent);
}
TARVIK_REGISTER(xrk::XRDisplaySubsystem, kXRModuleImage, XR_KINDS, "XRDisplaySubsystem")
{
    using S = xrk::XRDisplaySubsystem;
    // Registered with StaticField and flagged to match, because the handler belongs to the class
    // and not to one display.
    r.StaticField("displayFocusChanged", &S::displayFocusChanged)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("add_displayFocusChanged", &S::add_displayFocusChanged);
    r.Method("remove_displayFocusChanged", &S::remove_displayFocusChanged);
    r.Method("InvokeDisplayFocusChanged", &S::InvokeDisplayFocusChanged);
}
TARVIK_REGISTER(xrk::XRMeshSubsystem, kXRModuleImage, XR_KINDS, "XRMeshSubsystem")
{
    // No event field or add and remove pair here, since the callback is supplied per request.
    r.Method("InvokeMeshReadyDelegate", &xrk::XRMeshSubsystem::InvokeMeshReadyDelegate);
}
// The three plane records have the same two fields, so one macro registers them all; the type name
// doubles as the script name.
#define XR_PLANE_ARGS(Name)                                                                                            \
    TARVIK_REGISTER(xrk::Name, kXRModuleImage, XR_KINDS, #Name)                                                        \
    {                                                                                                                  \
        r.Field("m_PlaneSubsystem", &xrk::Name::m_PlaneSubsystem);                                                     \
        r.Field("m_Plane", &xrk::Name::m_Plane);                                                                       \
    }
XR_PLANE_ARGS(PlaneAddedEventArgs)
XR_PLANE_ARGS(PlaneUpdatedEventArgs)
XR_PLANE_ARGS(PlaneRemovedEventArgs)
#undef XR_PLANE_ARGS
TARVIK_REGISTER(xrk::XRPlaneSubsystem, kXRModuleImage, XR_KINDS, "XRPlaneSubsystem")
{
    using S = xrk::XRPlaneSubsystem;
    r.Field("PlaneAdded", &S::PlaneAdded);
    r.Field("PlaneUpdated", &S::PlaneUpdated);
    r.Field("PlaneRemoved", &S::PlaneRemoved);
    r.Method("add_PlaneAdded", &S::add_PlaneAdded);
    r.Method("remove_PlaneAdded", &S::remove_PlaneAdded);
    r.Method("add_PlaneUpdated", &S::add_PlaneUpdated);
    r.Method("remove_PlaneUpdated", &S::remove_PlaneUpdated);
    r.Method("add_PlaneRemoved", &S::add_PlaneRemoved);
    r.Method("remove_PlaneRemoved", &S::remove_PlaneRemoved);
    r.Method("InvokePlaneAddedEvent", &S::InvokePlaneAddedEvent);
    r.Method("InvokePlaneUpdatedEvent", &S::InvokePlaneUpdatedEvent);
    r.Method("InvokePlaneRemovedEvent", &S::InvokePlaneRemovedEvent);
}
TARVIK_REGISTER(xrk::ReferencePointUpdatedEventArgs, kXRModuleImage, XR_KINDS, "ReferencePointUpdatedEventArgs")
{
    using A = xrk::ReferencePointUpdatedEventArgs;
    r.Field("m_ReferencePoint", &A::m_ReferencePoint);
    r.Field("m_PreviousTrackingState", &A::m_PreviousTrackingState);
    // The previous pose is kept next to the updated point, so a handler can work out the movement
    // without remembering earlier poses.
    r.Field("m_PreviousPose", &A::m_PreviousPose);
}
TARVIK_REGISTER(xrk::XRReferencePointSubsystem, kXRModuleImage, XR_KINDS, "XRReferencePointSubsystem")
{
    using S = xrk::XRReferencePointSubsystem;
    r.Field("ReferencePointUpdated", &S::ReferencePointUpdated);
    r.Method("add_ReferencePointUpdated", &S::add_ReferencePointUpdated);
    r.Method("remove_ReferencePointUpdated", &S::remove_ReferencePointUpdated);
    r.Method("InvokeReferencePointUpdatedEvent", &S::InvokeReferencePointUpdatedEvent);
}
TARVIK_REGISTER(xrk::SessionTrackingStateChangedEventArgs, kXRModuleImage, XR_KINDS,
                "SessionTrackingStateChangedEventArgs")
{
    r.Field("m_Session", &xrk::SessionTrackingStateChangedEventArgs::m_Session);
    r.Field("m_NewState", &xrk::SessionTrackingStateChangedEventArgs::m_NewState);
}
TARVIK_REGISTER(xrk::XRSessionSubsystem, kXRModuleImage, XR_KINDS, "XRSessionSubsystem")
{
    using S = xrk::XRSessionSubsystem;
    r.Field("TrackingStateChanged", &S::TrackingStateChanged);
    r.Method("add_TrackingStateChanged", &S::add_TrackingStateChanged);
    r.Method("remove_TrackingStateChanged", &S::remove_TrackingStateChanged);
    r.Method("InvokeTrackingStateChangedEvent", &S::InvokeTrackingStateChangedEvent);
}
