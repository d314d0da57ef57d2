/*
 * Registers the component attributes with the script runtime so that they can be found and read by
 * name. Each one also carries a usage attribute limiting it to classes, built by a small factory
 * function. Those that hold data expose their fields as well.
 */
#include "ScriptAPI/Core/ComponentAttributes.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

using Tarvik::AttributeUsageAttribute;
namespace ZorvaEngine
{

TARVIK_REGISTER(DisallowMultipleComponent, kCoreModuleImage, "ZorvaEngine", "DisallowMultipleComponent")
{
    // The factory is a captureless lambda turned into a function pointer, so the usage object is
    // made when the factory is called, not here.
    r.Attribute<AttributeUsageAttribute>(
        +[]() -> Tarvik::Object* { return Tarvik::New<AttributeUsageAttribute>(Tarvik::AttributeTargets::Class); });
}
TARVIK_REGISTER(RequireComponent, kCoreModuleImage, "ZorvaEngine", "RequireComponent")
{
    // All three slots are registered, though the constructors below fill only the first one or
    // two; the others stay null.
    r.Field("m_Type0", &RequireComponent::m_Type0);
    r.Field("m_Type1", &RequireComponent::m_Type1);
    r.Field("m_Type2", &RequireComponent::m_Type2);
    r.Constructor<Tarvik::SystemType*>();
    r.Constructor<Tarvik::SystemType*, Tarvik::SystemType*>();
    // Passes two flags besides the target, where the other attributes here leave them at their
    // defaults.
    r.Attribute<AttributeUsageAttribute>(+[]() -> Tarvik::Object* {
        return Tarvik::New<AttributeUsageAttribute>(Tarvik::AttributeTargets::Class, true, true);
    });
}
TARVIK_REGISTER(DefaultExecutionOrder, kCoreModuleImage, "ZorvaEngine", "DefaultExecutionOrder")
{
    // Stays 0 when no order is given.
    r.Field("m_Order", &DefaultExecutionOrder::m_Order);
    r.Method("get_order", &DefaultExecutionOrder::get_order);
    r.Attribute<AttributeUsageAttribute>(
        +[]() -> Tarvik::Object* { return Tarvik::New<AttributeUsageAttribute>(Tarvik::AttributeTargets::Class); });
}
TARVIK_REGISTER(ExecuteAlways, kCoreModuleImage, "ZorvaEngine", "ExecuteAlways")
{
    r.Attribute<AttributeUsageAttribute>(
        +[]() -> Tarvik::Object* { return Tarvik::New<AttributeUsageAttribute>(Tarvik::AttributeTargets::Class); });
}
TARVIK_REGISTER(ExecuteInEditMode, kCoreModuleImage, "ZorvaEngine", "ExecuteInEditMode")
{
    r.Attribute<AttributeUsageAttribute>(
        +[]() -> Tarvik::Object* { return Tarvik::New<AttributeUsageAttribute>(Tarvik::AttributeTargets::Class); });
}
} // namespace ZorvaEngine
