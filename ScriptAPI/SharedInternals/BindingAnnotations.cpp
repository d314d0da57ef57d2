/*
 * Defines the annotation constructors that need more than plain assignment, and registers the
 * annotation classes and the text formatter with the script runtime. Text passes through Validated
 * before it is stored wherever a null or empty value is refused; derived annotations get the same
 * check through the MethodBinding constructors. The registrations then list the argument types of
 * the constructors and the script names of the fields, which must stay in step with the class
 * declarations.
 */
#include "ScriptAPI/SharedInternals/BindingAnnotations.h"

#include "ScriptAPI/Core/FormatText.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// Returns the text unchanged so that it can be used inside a member initializer. A refused text
// therefore throws before the annotation is complete. The parameter name is passed on to the
// exception.
Tarvik::String* Validated(Tarvik::String* text, const char* parameter)
{
    // Null must be tested first, because the length test reads the string. The two cases raise
    // different exception types.
    if (text == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(parameter);
    if (text->Length() == 0)
        Tarvik::Throw<Tarvik::ArgumentException>("The text must not be empty.", parameter);
    return text;
}
} // namespace

namespace Bindings
{
HeaderBinding::HeaderBinding(Tarvik::String* header) : m_Header(Validated(header, "header")) {}

NameBinding::NameBinding(Tarvik::String* name) : m_Name(Validated(name, "name")) {}

MethodBinding::MethodBinding(Tarvik::String* name) : m_Name(Validated(name, "name")) {}

MethodBinding::MethodBinding(Tarvik::String* name, bool isFreeFunction)
    : m_Name(Validated(name, "name")), m_IsFreeFunction(isFreeFunction)
{
}

// The arguments run free function first, then thread flag, while the initializers follow the order
// in which the fields are declared. With (name, true, false), m_IsFreeFunction is true and
// m_ThreadFlag is false.
MethodBinding::MethodBinding(Tarvik::String* name, bool isFreeFunction, bool threadFlag)
    : m_Name(Validated(name, "name")), m_ThreadFlag(threadFlag), m_IsFreeFunction(isFreeFunction)
{
}

// Unlike the constructors above, this one accepts null: m_Name stays null and the declaration is
// just "struct " with nothing after it. A name of "Foo" gives "struct Foo".
NativeStructBinding::NativeStructBinding(Tarvik::String* name) : m_Name(name)
{
    const std::string declaration = "struct " + (name != nullptr ? name->ToUtf8() : std::string());
    m_Declaration = Tarvik::String::New(declaration.c_str());
}

// Kind 0 is also the field's default, so an annotation made from a header has the same kind as one
// made without arguments.
NativeTypeBinding::NativeTypeBinding(Tarvik::String* header) : m_Header(Validated(header, "header")), m_Kind(0) {}
} // namespace Bindings

// Adds no checks of its own; FormatText receives both arguments as they came.
Tarvik::String* ZorvaString::InvariantFormat(Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args)
{
    return FormatText(format, args);
}
} // namespace ZorvaEngine

namespace
{
constexpr const char* kBindingsNamespace = "ZorvaEngine.Bindings";
}

using namespace ZorvaEngine::Bindings;
using Text = Tarvik::String*;

// Scripts see the field as "header", without the C++ prefix, so renaming the member leaves the
// script name unchanged.
TARVIK_REGISTER(HeaderBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace, "HeaderBinding")
{
    r.Constructor<Text>();
    r.Field("header", &HeaderBinding::m_Header);
}

TARVIK_REGISTER(NameBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace, "NameBinding")
{
    r.Constructor<Text>();
    r.Field("name", &NameBinding::m_Name);
}

TARVIK_REGISTER(MethodBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace, "MethodBinding")
{
    r.Constructor<Text>();
    r.Constructor<Text, bool>();
    r.Constructor<Text, bool, bool>();
    r.Field("name", &MethodBinding::m_Name);
    r.Field("threadFlag", &MethodBinding::m_ThreadFlag);
    r.Field("isFreeFunction", &MethodBinding::m_IsFreeFunction);
    r.Field("errorOutParam", &MethodBinding::m_ErrorOutParam);
    r.Field("passesSelf", &MethodBinding::m_PassesSelf);
}

// Registers no fields, because the flags and the name belong to MethodBinding and are registered
// there.
TARVIK_REGISTER(FreeFunctionBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace,
                "FreeFunctionBinding")
{
    r.Constructor<Text>();
    r.Constructor<Text, bool>();
}

TARVIK_REGISTER(PropertyBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace, "PropertyBinding")
{
    r.Constructor<Text>();
    // The third argument is the target kind, not the thread flag that MethodBinding takes in that
    // place.
    r.Constructor<Text, bool, int32_t>();
    r.Field("targetKind", &PropertyBinding::m_TargetKind);
}

TARVIK_REGISTER(AccessorBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace, "AccessorBinding")
{
    r.Constructor<Text>();
    r.Constructor<Text, int32_t>();
    r.Field("expression", &AccessorBinding::m_Expression);
    r.Field("joinKind", &AccessorBinding::m_JoinKind);
}

TARVIK_REGISTER(NativeStructBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace,
                "NativeStructBinding")
{
    r.Constructor<Text>();
    // The second text is stored as the whole declaration, with no "struct " put before it.
    r.Constructor<Text, Text>();
    r.Field("name", &NativeStructBinding::m_Name);
    r.Field("declaration", &NativeStructBinding::m_Declaration);
}

TARVIK_REGISTER(NativeTypeBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace, "NativeTypeBinding")
{
    r.Constructor<Text>();
    // The argument type alone separates this from the header constructor, and an integer is not
    // validated.
    r.Constructor<int32_t>();
    r.Constructor<int32_t, Text>();
    r.Field("header", &NativeTypeBinding::m_Header);
    r.Field("intermediateStructure", &NativeTypeBinding::m_IntermediateStructure);
    r.Field("kind", &NativeTypeBinding::m_Kind);
}

TARVIK_REGISTER(ConditionBinding, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace, "ConditionBinding")
{
    r.Constructor<Text>();
    r.Field("condition", &ConditionBinding::m_Condition);
    // No constructor sets this; it starts true and changes only when the field itself is assigned.
    r.Field("enabled", &ConditionBinding::m_Enabled);
}

TARVIK_REGISTER(NativeCodeUse, ZorvaEngine::kSharedInternalsModuleImage, kBindingsNamespace, "NativeCodeUse")
{
    r.Constructor<Text>();
    // The setters are registered beside the fields they write, so both the property and the field
    // can be reached by name.
    r.Method("set_flag", &NativeCodeUse::set_flag);
    r.Method("set_hasProxy", &NativeCodeUse::set_hasProxy);
    r.Field("name", &NativeCodeUse::m_Name);
    r.Field("flag", &NativeCodeUse::m_Flag);
    r.Field("hasProxy", &NativeCodeUse::m_HasProxy);
}

// Belongs to the ZorvaEngine namespace, not to the bindings namespace used by the annotations
// above.
TARVIK_REGISTER(ZorvaEngine::ZorvaString, ZorvaEngine::kSharedInternalsModuleImage, "ZorvaEngine", "ZorvaString")
{
    r.Method("InvariantFormat", &ZorvaEngine::ZorvaString::InvariantFormat);
}
