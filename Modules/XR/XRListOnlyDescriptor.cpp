/*
 * Holds the table of four subsystem kinds and the descriptor code they can share, in which
 * everything specific to a kind comes from the table row that m_Kind points at. The rows are
 * static, so descriptors can keep that pointer for good.
 */
#include "Modules/XR/XRListOnlyDescriptor.h"

#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"
#include "Modules/XR/XRManifestListReader.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

namespace
{
typedef XRScriptingClasses XR;

// Row order is registration order in the XR module. Every row here names its own prototype maker,
// so the module calls that instead of making an XRListOnlyDescriptor.
const XRListOnlyKind kListOnlyKinds[] = {
    {"cameras", "XRCameraSubsystemDescriptor", XR::kPlace_xrCameraSubsystemDescriptor, 0, &NewXRCameraPrototype},
    {"displays", "XRDisplaySubsystemDescriptor", XR::kPlace_xrDisplaySubsystemDescriptor, kXRLegacyVRRoleDisplay,
     &NewXRDisplayPrototype},
    {"depths", "XRDepthSubsystemDescriptor", XR::kPlace_xrDepthSubsystemDescriptor, 0, &NewXRDepthPrototype},
    {"meshings", "XRMeshSubsystemDescriptor", XR::kPlace_xrMeshSubsystemDescriptor, 0, &NewXRMeshPrototype},
};

class XRListOnlyJsonObject : public XRJsonObjectOf<XRListOnlyDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};
} // namespace

const XRListOnlyKind* GetXRListOnlyKinds(size_t& count)
{
    count = sizeof(kListOnlyKinds) / sizeof(kListOnlyKinds[0]);
    return kListOnlyKinds;
}

XRJsonObject* XRListOnlyDescriptor::ReadManifestList(const char* manifestText) const
{
    const XRListOnlyKind& kind = *m_Kind;
    // The setup step runs for each descriptor before its entry is read; MakeDescriptors leaves
    // m_Kind null, and GetManifestKey and the other row lookups dereference it.
    return ReadManifestListOf<XRListOnlyJsonObject>(manifestText, kind.manifestKey, kind.descriptorClassName,
                                                    [&](XRListOnlyDescriptor& descriptor)
                                                    { descriptor.SetKind(kind); });
}

ScriptingClassPtr XRListOnlyDescriptor::GetScriptDescriptorClass() const
{
    return XRScriptingClasses::Get().ClassAt(m_Kind->scriptDescriptorPlace);
}
