/*
 * Makes one descriptor for each tracking kind under the kMemVR label and hands it straight to the
 * manager, keeping no pointer. The order of the four calls is the order of registration that the
 * header promises.
 */
#include "Modules/XR/Subsystems/XRTrackingKinds.h"

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystemDescriptor.h"
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystemDescriptor.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystemDescriptor.h"
#include "Modules/XR/Subsystems/Session/XRSessionSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"

void RegisterXRTrackingPrototypes(XRSubsystemManager& manager)
{
    manager.RegisterPrototype(ZORVA_NEW(XRPlaneSubsystemDescriptor, kMemVR)());
    manager.RegisterPrototype(ZORVA_NEW(XRRaycastSubsystemDescriptor, kMemVR)());
    manager.RegisterPrototype(ZORVA_NEW(XRReferencePointSubsystemDescriptor, kMemVR)());
    manager.RegisterPrototype(ZORVA_NEW(XRSessionSubsystemDescriptor, kMemVR)());
}
