#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsScripts.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

bool AnalyticsScriptsPresent()
{
    if (GetScriptingManagerStub() == nullptr)
        return false;
    const char* assembly = "ZorvaEngine.ZorvaAnalyticsModule.dll";
    return ScriptingClassLookupNested(assembly, "ZorvaEngine.Analytics", "AnalyticsSessionInfo") != nullptr &&
           ScriptingClassLookupNested(assembly, "ZorvaEngine", "RemoteSettings") != nullptr;
}
