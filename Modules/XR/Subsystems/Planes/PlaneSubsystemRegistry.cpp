/*
 * Hands each plane subsystem its number from a process-wide counter: the first gets 0, the next 1.
 */
#include "Modules/XR/Subsystems/Planes/PlaneSubsystemRegistry.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<PlaneSubsystemRegistry> s_Registry(kMemVR, 16, "VR", "PlaneSubsystemRegistry");
} // namespace

PlaneSubsystemRegistry& PlaneSubsystemRegistry::Get()
{
    return *s_Registry;
}

uint32_t PlaneSubsystemRegistry::Add(XRPlaneSubsystem* subsystem)
{
    const uint32_t index = m_NextIndex++;
    m_Subsystems.insert(index, subsystem);
    return index;
}
