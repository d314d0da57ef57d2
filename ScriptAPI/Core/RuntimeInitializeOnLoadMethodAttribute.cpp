/*
 * Registers the load-type enum and the attribute class with its field, its accessors and its own
 * usage rule.
 */
#include "ScriptAPI/Core/RuntimeInitializeOnLoadMethodAttribute.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"

using ZorvaEngine::RuntimeInitializeOnLoadMethodAttribute;

TARVIK_REGISTER_ENUM(ZorvaEngine::RuntimeInitializeLoadType, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "RuntimeInitializeLoadType");

TARVIK_REGISTER(RuntimeInitializeOnLoadMethodAttribute, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                "RuntimeInitializeOnLoadMethodAttribute")
{
    r.Field("m_LoadType", &RuntimeInitializeOnLoadMethodAttribute::m_LoadType);
    r.Method("get_loadType", &RuntimeInitializeOnLoadMethodAttribute::get_loadType);
    r.Method("set_loadType", &RuntimeInitializeOnLoadMethodAttribute::set_loadType);
    // Limits the attribute to methods. The leading + turns the captureless lambda into a plain
    // function pointer, and the usage object is created when that factory is called, not at this
    // line.
    r.Attribute<Tarvik::AttributeUsageAttribute>(
        +[]() -> Tarvik::Object* { return Tarvik::New<Tarvik::AttributeUsageAttribute>(Tarvik::AttributeTargets::Method); });
}
