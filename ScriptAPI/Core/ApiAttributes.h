#pragma once
// Markers and records of the script API's own shape: types the object factory and presets leave out, script
// classes extending native ones, members kept from stripping, former field names, texts of parameter
// defaults, API rules, engine version stamps and where a type lived before. Nothing in the player reads
// their data except the type-relocation helpers (MovedFromAttribute).

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class ExcludeFromObjectFactoryAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(ExcludeFromObjectFactoryAttribute, Tarvik::Attribute)
};

class ExcludeFromPresetAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(ExcludeFromPresetAttribute, Tarvik::Attribute)
};

class ExtensionOfNativeClassAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(ExtensionOfNativeClassAttribute, Tarvik::Attribute)
};

// Carries the text of a parameter's default value ("0", "null", "SendMessageOptions.RequireReceiver").
class ParameterDefaultTextAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(ParameterDefaultTextAttribute, Tarvik::Attribute)

public:
    ParameterDefaultTextAttribute() = default;
    explicit ParameterDefaultTextAttribute(Tarvik::String* value) : m_Value(value) {}

    Tarvik::Object* get_Value() const { return m_Value; }
    bool Equals(Tarvik::Object* other) override;
    int32_t GetHashCode() override;

    Tarvik::Object* m_Value = nullptr;
};

class ApiMarkerAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(ApiMarkerAttribute, Tarvik::Attribute)
};

// Four rules, 0 to 3; the program keeps only their texts.
enum class ApiRule : int32_t
{
    Stable = 0,
    Experimental = 1,
    Internal = 2,
    Deprecated = 3,
};

class ApiRuleAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(ApiRuleAttribute, Tarvik::Attribute)

public:
    ApiRuleAttribute() = default;
    // The text is the rule's member name.
    explicit ApiRuleAttribute(int32_t rule);
    explicit ApiRuleAttribute(Tarvik::String* rule) : m_Rule(rule) {}

    Tarvik::String* ToString() override { return m_Rule; }

    Tarvik::String* m_Rule = nullptr;
};

class EngineVersionStampAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(EngineVersionStampAttribute, Tarvik::Attribute)

public:
    EngineVersionStampAttribute() = default;
    explicit EngineVersionStampAttribute(Tarvik::String* version) : m_Version(version) {}
    // System.ArgumentException when the flag is false.
    EngineVersionStampAttribute(Tarvik::String* version, bool confirmed);

    Tarvik::String* m_Version = nullptr;
};

namespace Scripting
{
class PreserveAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(PreserveAttribute, Tarvik::Attribute)
};
} // namespace Scripting

namespace _Scripting::APIUpdating
{
// Where a type lived before: the constructor records a former namespace.
class MovedFromAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(MovedFromAttribute, Tarvik::Attribute)

public:
    MovedFromAttribute() = default;
    explicit MovedFromAttribute(Tarvik::String* sourceNamespace)
        : m_Namespace(sourceNamespace), m_NamespaceHasChanged(sourceNamespace != nullptr), m_IsInDifferentAssembly(true)
    {
    }

    Tarvik::String* m_ClassName = nullptr;
    Tarvik::String* m_Namespace = nullptr;
    Tarvik::String* m_Assembly = nullptr;
    bool m_ClassHasChanged = false;
    bool m_NamespaceHasChanged = false;
    bool m_AssemblyHasChanged = false;
    bool m_IsInDifferentAssembly = false;
};
} // namespace _Scripting::APIUpdating
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::ApiRule)
