// Class registration of the navigation module, in the module's order.
#include "Runtime/BaseClasses/ObjectDefines.h"

// Declares the registration function of each navigation class and calls them one after another in
// RegisterAIClasses, passing the module name "AI" each time, so a single call registers all six
// classes.
ZORVA_DECLARE_CLASS_REGISTRATION(NavMeshAgent)
ZORVA_DECLARE_CLASS_REGISTRATION(NavMeshObstacle)
ZORVA_DECLARE_CLASS_REGISTRATION(OffMeshLink)
ZORVA_DECLARE_CLASS_REGISTRATION(NavMeshData)
ZORVA_DECLARE_CLASS_REGISTRATION(NavMeshProjectSettings)
ZORVA_DECLARE_CLASS_REGISTRATION(NavMeshSettings)

void RegisterAIClasses()
{
    RegisterClass_NavMeshAgent("AI");
    RegisterClass_NavMeshObstacle("AI");
    RegisterClass_OffMeshLink("AI");
    RegisterClass_NavMeshData("AI");
    RegisterClass_NavMeshProjectSettings("AI");
    RegisterClass_NavMeshSettings("AI");
}
