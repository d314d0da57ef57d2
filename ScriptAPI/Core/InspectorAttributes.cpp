/*
 * Ties the script-visible names of the inspector attributes to their C++ classes, fields and
 * constructors. Each block works on one class through the registrar `r`, and the strings, not the
 * C++ identifiers, are the names handed to the runtime.
 */
#include "ScriptAPI/Core/InspectorAttributes.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Registration.h"

using Tarvik::String;
namespace ZorvaEngine
{

TARVIK_REGISTER(ContextMenu, kCoreModuleImage, "ZorvaEngine", "ContextMenu")
{
    r.Field("menuItem", &ContextMenu::menuItem);
    r.Field("validate", &ContextMenu::validate);
    r.Field("priority", &ContextMenu::priority);
    // The shorter forms are overloads rather than default arguments, so each one needs its own
    // entry with its exact parameter types.
    r.Constructor<String*>();
    r.Constructor<String*, bool>();
    r.Constructor<String*, bool, int32_t>();
}
TARVIK_REGISTER(HelpURLAttribute, kCoreModuleImage, "ZorvaEngine", "HelpURLAttribute")
{
    r.Field("m_Url", &HelpURLAttribute::m_Url);
    r.Constructor<String*>();
}
// Nothing to list: the class has no fields, and its presence on a member is all it says.
TARVIK_REGISTER(HideInInspector, kCoreModuleImage, "ZorvaEngine", "HideInInspector") {}
TARVIK_REGISTER(FieldDecoratorAttribute, kCoreModuleImage, "ZorvaEngine", "FieldDecoratorAttribute") {}
TARVIK_REGISTER(FieldHeadingAttribute, kCoreModuleImage, "ZorvaEngine", "FieldHeadingAttribute")
{
    r.Field("header", &FieldHeadingAttribute::header);
    r.Constructor<String*>();
}
TARVIK_REGISTER(FieldHintAttribute, kCoreModuleImage, "ZorvaEngine", "FieldHintAttribute")
{
    r.Field("tooltip", &FieldHintAttribute::tooltip);
    r.Constructor<String*>();
}
TARVIK_REGISTER(FieldGapAttribute, kCoreModuleImage, "ZorvaEngine", "FieldGapAttribute")
{
    r.Field("height", &FieldGapAttribute::height);
    // Only the form with a value is listed; the C++ default constructor has no entry, here or in
    // the other blocks.
    r.Constructor<float>();
}
TARVIK_REGISTER(MultiLineTextBoxAttribute, kCoreModuleImage, "ZorvaEngine", "MultiLineTextBoxAttribute")
{
    r.Field("minLines", &MultiLineTextBoxAttribute::minLines);
    r.Field("maxLines", &MultiLineTextBoxAttribute::maxLines);
    r.Constructor<int32_t, int32_t>();
}
} // namespace ZorvaEngine
