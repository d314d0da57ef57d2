// The "Localization" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(LocalizationAsset)

void RegisterLocalizationClasses()
{
    RegisterClass_LocalizationAsset("Localization");
}
