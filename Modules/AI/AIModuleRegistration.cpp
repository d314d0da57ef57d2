// Class registration of the navigation module, in the module's order; the components take their places
// when they are built.
#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(NavMeshData)
ZORVA_DECLARE_CLASS_REGISTRATION(NavMeshProjectSettings)
ZORVA_DECLARE_CLASS_REGISTRATION(NavMeshSettings)

void RegisterAIClasses()
{
    RegisterClass_NavMeshData("AI");
    RegisterClass_NavMeshProjectSettings("AI");
    RegisterClass_NavMeshSettings("AI");
}
