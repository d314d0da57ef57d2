#pragma once
// The shared-internals module's annotation classes: how an engine script member binds to native code
// (header, native name, free function, static accessor, native structure, build condition). They carry no
// behaviour at run time; they are made only when something asks for a member's annotations. The one-text
// constructors of the header, name, method and native-type annotations refuse a null or empty text.

#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kSharedInternalsModuleImage = "ZorvaEngine.SharedInternalsModule.dll";

namespace Bindings
{
class HeaderBinding final : public Tarvik::Attribute
{
    TARVIK_CLASS(HeaderBinding, Tarvik::Attribute)

public:
    explicit HeaderBinding(Tarvik::String* header);

    Tarvik::String* m_Header = nullptr;
};

class NameBinding final : public Tarvik::Attribute
{
    TARVIK_CLASS(NameBinding, Tarvik::Attribute)

public:
    explicit NameBinding(Tarvik::String* name);

    Tarvik::String* m_Name = nullptr;
};

class MethodBinding : public Tarvik::Attribute
{
    TARVIK_CLASS(MethodBinding, Tarvik::Attribute)

public:
    MethodBinding() = default;
    explicit MethodBinding(Tarvik::String* name);
    MethodBinding(Tarvik::String* name, bool isFreeFunction);
    MethodBinding(Tarvik::String* name, bool isFreeFunction, bool threadFlag);

    Tarvik::String* m_Name = nullptr;
    bool m_ThreadFlag = false;
    // The native function is no member of the engine class; its name is qualified.
    bool m_IsFreeFunction = false;
    // The native function reports a script error through an extra out-parameter.
    bool m_ErrorOutParam = false;
    // A free function that receives the script object's native object first.
    bool m_PassesSelf = false;
};

class FreeFunctionBinding final : public MethodBinding
{
    TARVIK_CLASS(FreeFunctionBinding, MethodBinding)

public:
    FreeFunctionBinding() { m_IsFreeFunction = true; }
    explicit FreeFunctionBinding(Tarvik::String* name) : MethodBinding(name) { m_IsFreeFunction = true; }
    FreeFunctionBinding(Tarvik::String* name, bool threadFlag) : MethodBinding(name, true, threadFlag) {}
};

class PropertyBinding final : public MethodBinding
{
    TARVIK_CLASS(PropertyBinding, MethodBinding)

public:
    PropertyBinding() = default;
    explicit PropertyBinding(Tarvik::String* name) : MethodBinding(name) {}
    PropertyBinding(Tarvik::String* name, bool isFreeFunction, int32_t targetKind)
        : MethodBinding(name, isFreeFunction), m_TargetKind(targetKind)
    {
    }

    int32_t m_TargetKind = 0;
};

class AccessorBinding final : public Tarvik::Attribute
{
    TARVIK_CLASS(AccessorBinding, Tarvik::Attribute)

public:
    explicit AccessorBinding(Tarvik::String* expression) : m_Expression(expression) {}
    AccessorBinding(Tarvik::String* expression, int32_t joinKind) : m_Expression(expression), m_JoinKind(joinKind) {}

    Tarvik::String* m_Expression = nullptr;
    int32_t m_JoinKind = 0;
};

class NativeStructBinding final : public Tarvik::Attribute
{
    TARVIK_CLASS(NativeStructBinding, Tarvik::Attribute)

public:
    // The declaration is the name after "struct ".
    explicit NativeStructBinding(Tarvik::String* name);
    NativeStructBinding(Tarvik::String* name, Tarvik::String* declaration) : m_Name(name), m_Declaration(declaration) {}

    Tarvik::String* m_Name = nullptr;
    Tarvik::String* m_Declaration = nullptr;
};

class NativeTypeBinding final : public Tarvik::Attribute
{
    TARVIK_CLASS(NativeTypeBinding, Tarvik::Attribute)

public:
    NativeTypeBinding() = default;
    explicit NativeTypeBinding(Tarvik::String* header);
    explicit NativeTypeBinding(int32_t kind) : m_Kind(kind) {}
    NativeTypeBinding(int32_t kind, Tarvik::String* intermediateStructure)
        : m_IntermediateStructure(intermediateStructure), m_Kind(kind)
    {
    }

    Tarvik::String* m_Header = nullptr;
    Tarvik::String* m_IntermediateStructure = nullptr;
    int32_t m_Kind = 0;
};

class ConditionBinding final : public Tarvik::Attribute
{
    TARVIK_CLASS(ConditionBinding, Tarvik::Attribute)

public:
    explicit ConditionBinding(Tarvik::String* condition) : m_Condition(condition) {}

    Tarvik::String* m_Condition = nullptr;
    bool m_Enabled = true;
};

class NativeCodeUse final : public Tarvik::Attribute
{
    TARVIK_CLASS(NativeCodeUse, Tarvik::Attribute)

public:
    NativeCodeUse() = default;
    explicit NativeCodeUse(Tarvik::String* name) : m_Name(name) {}

    void set_flag(bool value) { m_Flag = value; }
    // Set on value types the engine's scripting-class tables list as proxies.
    void set_hasProxy(bool value) { m_HasProxy = value; }

    Tarvik::String* m_Name = nullptr;
    bool m_Flag = false;
    bool m_HasProxy = false;
};
} // namespace Bindings

// The text form the engine modules' value types share: composite formatting in the invariant culture.
class ZorvaString final : public Tarvik::Object
{
    TARVIK_CLASS(ZorvaString, Tarvik::Object)

public:
    static Tarvik::String* InvariantFormat(Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args);
};
} // namespace ZorvaEngine
