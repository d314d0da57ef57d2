/*
 * Answers script pose queries for one node, trying the tracked XR nodes first, then the backup
 * provider, and last zero or the identity. The provider is held as a bare pointer and is not owned
 * here, so it must be cleared before it is destroyed.
 */
#include "Modules/XR/XRInputTrackingFacade.h"

#include "Modules/XR/XRInputTracking.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<XRInputTrackingFacade> s_TrackingFacade(kMemVR, 16, "VR", "XRInputTrackingFacade");
} // namespace

XRInputTrackingFacade& XRInputTrackingFacade::Get()
{
    return *s_TrackingFacade.Get();
}

Vector3f XRInputTrackingFacade::GetLocalPosition(int32_t node) const
{
    // Nodes 6 to 8 (gamepad, tracking base, tracker) can occur more than once, so a query by type
    // alone would not say which is meant.
    if (node >= kXRNodeSingletonCount)
    {
        WarningString("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use "
                      "InputTracking.GetNodeStates to retrieve variable quantity XRNode types.");
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    Vector3f position;
    if (XRInputTracking::Get().TryGetNodePosition(node, position))
        return position;
    // Reached also when the node exists but is untracked or its position is not valid.
    return m_BackupProvider != nullptr ? m_BackupProvider->GetLocalPosition(node) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf XRInputTrackingFacade::GetLocalRotation(int32_t node) const
{
    if (node >= kXRNodeSingletonCount)
    {
        WarningString("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node.  Please use "
                      "InputTracking.GetNodeStates to retrieve variable quantity XRNode types.");
        return Quaternionf::identity();
    }
    Quaternionf rotation;
    if (XRInputTracking::Get().TryGetNodeRotation(node, rotation))
        return rotation;
    return m_BackupProvider != nullptr ? m_BackupProvider->GetLocalRotation(node) : Quaternionf::identity();
}
