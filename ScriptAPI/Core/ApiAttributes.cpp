#include "ScriptAPI/Core/ApiAttributes.h"

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine
{
bool ParameterDefaultTextAttribute::Equals(Tarvik::Object* other)
{
    auto* text = Tarvik::As<ParameterDefaultTextAttribute>(other);
    if (text == nullptr)
        return false;
    if (m_Value == nullptr)
        return text->m_Value == nullptr;
    return m_Value->Equals(text->m_Value);
}

int32_t ParameterDefaultTextAttribute::GetHashCode()
{
    return m_Value == nullptr ? Tarvik::Attribute::GetHashCode() : m_Value->GetHashCode();
}

ApiRuleAttribute::ApiRuleAttribute(int32_t rule)
{
    static const char* const kNames[] = {"Stable", "Experimental", "Internal", "Deprecated"};
    // An enumeration value without a member prints as its number.
    m_Rule =
        rule >= 0 && rule < 4 ? Tarvik::String::New(kNames[rule]) : Tarvik::String::New(std::to_string(rule).c_str());
}

EngineVersionStampAttribute::EngineVersionStampAttribute(Tarvik::String* version, bool confirmed)
{
    if (!confirmed)
        Tarvik::Throw<Tarvik::ArgumentException>("An engine version stamp must be confirmed.");
    m_Version = version;
}
} // namespace ZorvaEngine

using Tarvik::String;
TARVIK_REGISTER_ENUM(ZorvaEngine::ApiRule, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ApiRule");

namespace ZorvaEngine
{
TARVIK_REGISTER(ExcludeFromObjectFactoryAttribute, kCoreModuleImage, "ZorvaEngine", "ExcludeFromObjectFactoryAttribute")
{
}
TARVIK_REGISTER(ExcludeFromPresetAttribute, kCoreModuleImage, "ZorvaEngine", "ExcludeFromPresetAttribute") {}
TARVIK_REGISTER(ExtensionOfNativeClassAttribute, kCoreModuleImage, "ZorvaEngine", "ExtensionOfNativeClassAttribute") {}
TARVIK_REGISTER(ParameterDefaultTextAttribute, kCoreModuleImage, "ZorvaEngine", "ParameterDefaultTextAttribute")
{
    r.Field("m_Value", &ParameterDefaultTextAttribute::m_Value);
    r.Constructor<String*>();
    r.Method("get_Value", &ParameterDefaultTextAttribute::get_Value);
    r.Method("Equals", &ParameterDefaultTextAttribute::Equals);
    r.Method("GetHashCode", &ParameterDefaultTextAttribute::GetHashCode);
}
TARVIK_REGISTER(ApiMarkerAttribute, kCoreModuleImage, "ZorvaEngine", "ApiMarkerAttribute") {}
TARVIK_REGISTER(ApiRuleAttribute, kCoreModuleImage, "ZorvaEngine", "ApiRuleAttribute")
{
    r.Field("m_Rule", &ApiRuleAttribute::m_Rule);
    r.Constructor<int32_t>();
    r.Constructor<String*>();
    r.Method("ToString", &ApiRuleAttribute::ToString);
}
TARVIK_REGISTER(EngineVersionStampAttribute, kCoreModuleImage, "ZorvaEngine", "EngineVersionStampAttribute")
{
    r.Field("m_Version", &EngineVersionStampAttribute::m_Version);
    r.Constructor<String*>();
    r.Constructor<String*, bool>();
}
TARVIK_REGISTER(Scripting::PreserveAttribute, kCoreModuleImage, "ZorvaEngine.Scripting", "PreserveAttribute") {}
TARVIK_REGISTER(_Scripting::APIUpdating::MovedFromAttribute, kCoreModuleImage, "ZorvaEngine._Scripting.APIUpdating",
                "MovedFromAttribute")
{
    using _Scripting::APIUpdating::MovedFromAttribute;
    r.Field("m_ClassName", &MovedFromAttribute::m_ClassName);
    r.Field("m_Namespace", &MovedFromAttribute::m_Namespace);
    r.Field("m_Assembly", &MovedFromAttribute::m_Assembly);
    r.Constructor<String*>();
}
} // namespace ZorvaEngine
