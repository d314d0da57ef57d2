/*
 * Fetches the items array behind a script list through one engine internal call and registers the
 * helper under its script name.
 */
#include "ScriptAPI/Core/NoAllocHelpers.h"

#include "Runtime/Export/Graphics/NoAllocHelpersBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<NoAllocHelpers_ExtractArrayFromList_Function>
    s_ExtractArrayFromList("ZorvaEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)");
}

Tarvik::ArrayBase* NoAllocHelpers::ExtractArrayFromList(Tarvik::Object* list)
{
    return FromScriptingObject<Tarvik::ArrayBase>(s_ExtractArrayFromList(ToScriptingObject(list)));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::NoAllocHelpers, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "NoAllocHelpers")
{
    using ZorvaEngine::NoAllocHelpers;
    r.Method("ExtractArrayFromList", &NoAllocHelpers::ExtractArrayFromList);
    // The cast picks the array overload: LengthOrZero is also a template over Tarvik::List, and a
    // bare overloaded name would not tell the compiler which function to register.
    r.Method("LengthOrZero", static_cast<int32_t (*)(Tarvik::ArrayBase*)>(&NoAllocHelpers::LengthOrZero));
}
