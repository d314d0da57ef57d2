/*
 * Finds the display mask attached to a named instance method through the runtime's metadata, and
 * registers the attribute class and its lookup for scripts.
 */
#include "ScriptAPI/IMGUI/GUITargetAttribute.h"

#include "ScriptAPI/IMGUI/Event.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
int32_t GUITargetAttribute::GetGUITargetAttrValue(Tarvik::Object* type, Tarvik::String* method)
{
    // Only a null type raises; a null method name, or a type without a runtime class, reads as -1.
    if (type == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(Tarvik::String::New("type"));
    Tarvik::Class* klass = Tarvik::ClassFromSystemType(type);
    if (klass == nullptr || method == nullptr)
        return -1;
    const Tarvik::Method* found = klass->FindMethod(method->ToUtf8(), -1, Tarvik::MethodSearch::Instance);
    if (found == nullptr || found->Attributes() == nullptr)
        return -1;
    // The class must match exactly and the first match wins: a mask of 5 (displays 0 and 2)
    // returns 5.
    for (const Tarvik::CustomAttributes::Entry& entry : found->Attributes()->Entries())
        if (entry.attributeClass == StaticClass())
            return static_cast<GUITargetAttribute*>(entry.create())->displayMask;
    return -1;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::GUITargetAttribute, ZorvaEngine::kIMGUIModuleImage, "ZorvaEngine", "GUITargetAttribute")
{
    using ZorvaEngine::GUITargetAttribute;
    r.Field("displayMask", &GUITargetAttribute::displayMask);
    r.Constructor<int32_t>();
    r.Method("GetGUITargetAttrValue", &GUITargetAttribute::GetGUITargetAttrValue);
}
