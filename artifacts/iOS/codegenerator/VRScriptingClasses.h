#pragma once
// The table of the VR module ("ZorvaEngine.VRModule.dll"). The VR device manager tells scripts the name of a device
// it has loaded.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

#define ZORVA_VR_SCRIPTING_CLASSES(CLASS, METHOD)                                                                      \
    METHOD(xrDevice_InvokeDeviceLoaded, true, "ZorvaEngine.XR", "XRDevice", "InvokeDeviceLoaded")

struct VRScriptingClasses : ModuleScriptingClasses<VRScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_VR_SCRIPTING_CLASSES, "ZorvaEngine.VRModule.dll",
                                 "artifacts/iOS/codegenerator/VRScriptingClasses")
};
