/*
 * Fills in the part of a descriptor that is common to the kinds, from its manifest entry.
 */
#include "Modules/XR/XRSubsystemDescriptor.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"

XRSubsystemDescriptor::XRSubsystemDescriptor()
{
    lifecycleProvider.descriptor = this;
}

void XRSubsystemDescriptor::ReadCommonKeys(JSONRead& reader)
{
    reader.Transfer(id, "id");
    reader.Transfer(overrideLegacyVR, "overrideLegacyVR");
    // Without "managedInfo" both texts stay empty, and CallProvider then passes the plain user
    // data instead of a context.
    reader.TransferField("managedInfo", "XRManagedProviderDescriptor", kNoTransferFlags,
                         [&]
                         {
                             reader.Transfer(supportName, "supportName");
                             reader.Transfer(supportVersion, "supportVersion");
                         });
    reader.Transfer(disablesLegacyVR, "disablesLegacyVR");
}
