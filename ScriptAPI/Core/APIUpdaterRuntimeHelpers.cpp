#include "ScriptAPI/Core/APIUpdaterRuntimeHelpers.h"

#include "ScriptAPI/Core/ApiAttributes.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>
#include <string_view>

namespace ZorvaEngine::_Scripting::APIUpdating
{
namespace
{
constexpr std::string_view kRedirectionMarker = "(ZorvaUpgradable) ->";

// The only own attribute of that class, null when there is none or more than one.
Tarvik::Object* SingleOwnAttribute(Tarvik::SystemType* type, Tarvik::Class* attributeClass)
{
    Tarvik::Class* klass = Tarvik::ClassFromSystemType(type);
    const Tarvik::CustomAttributes* attributes = klass != nullptr ? klass->Attributes() : nullptr;
    Tarvik::Array<Tarvik::Object*>* all = attributes != nullptr ? attributes->Construct() : nullptr;
    Tarvik::Object* found = nullptr;
    for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
    {
        Tarvik::Object* attribute = (*all)[i];
        if (attribute == nullptr || !attribute->GetClass()->IsSubclassOf(attributeClass))
            continue;
        if (found != nullptr)
            return nullptr;
        found = attribute;
    }
    return found;
}

std::string_view Trim(std::string_view text)
{
    const std::string_view blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
} // namespace

bool APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType(Tarvik::SystemType* type, Tarvik::String*& assembly,
                                                                Tarvik::String*& nameSpace, Tarvik::String*& className)
{
    assembly = nullptr;
    nameSpace = nullptr;
    className = nullptr;
    auto* moved = Tarvik::As<MovedFromAttribute>(SingleOwnAttribute(type, MovedFromAttribute::StaticClass()));
    if (moved == nullptr)
        return false;
    assembly = moved->m_Assembly;
    nameSpace = moved->m_Namespace;
    className = moved->m_ClassName;
    return true;
}

bool APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection(Tarvik::SystemType* type, Tarvik::String*& assembly,
                                                          Tarvik::String*& nameSpace, Tarvik::String*& className)
{
    assembly = nullptr;
    nameSpace = nullptr;
    className = nullptr;
    auto* obsolete =
        Tarvik::As<Tarvik::ObsoleteAttribute>(SingleOwnAttribute(type, Tarvik::ObsoleteAttribute::StaticClass()));
    if (obsolete == nullptr || obsolete->m_message == nullptr)
        return false;
    const std::string message = obsolete->m_message->ToUtf8();
    const size_t marker = message.find(kRedirectionMarker);
    if (marker == std::string::npos)
        return false;
    std::string_view rest = Trim(std::string_view(message).substr(marker + kRedirectionMarker.size()));
    if (rest.empty())
        return false;
    Tarvik::Class* klass = Tarvik::ClassFromSystemType(type);
    std::string assemblyName;
    if (rest.front() == '[')
    {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return false;
        assemblyName = rest.substr(1, close - 1);
        rest = Trim(rest.substr(close + 1));
    }
    else
        assemblyName = klass->GetImage()->Name();
    const size_t dot = rest.rfind('.');
    std::string_view namespacePart = dot == std::string_view::npos ? std::string_view() : rest.substr(0, dot);
    std::string_view classPart = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
    assembly = Tarvik::String::New(std::string_view(assemblyName));
    nameSpace = namespacePart.empty() ? Tarvik::String::New(klass->Namespace()) : Tarvik::String::New(namespacePart);
    className = Tarvik::String::New(classPart);
    return true;
}
} // namespace ZorvaEngine::_Scripting::APIUpdating

TARVIK_REGISTER(ZorvaEngine::_Scripting::APIUpdating::APIUpdaterRuntimeHelpers, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine._Scripting.APIUpdating", "APIUpdaterRuntimeHelpers")
{
    using ZorvaEngine::_Scripting::APIUpdating::APIUpdaterRuntimeHelpers;
    r.Method("GetMovedFromAttributeDataForType", &APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType)
        .Out(1)
        .Out(2)
        .Out(3);
    r.Method("GetObsoleteTypeRedirection", &APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection).Out(1).Out(2).Out(3);
}
