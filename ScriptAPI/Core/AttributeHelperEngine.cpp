/*
 * Answers questions about a script class by reading the attributes on it and, for three of the
 * four queries, on its base classes. Those three share WalkScriptLevels and differ in when their
 * visitor stops: the search for the most basic match goes through all levels, the edit-mode check
 * ends at its first match, and the required-component query ends early in one special case. The
 * execution order query looks at the given class alone. No results are cached, so attribute
 * objects are built anew when a query needs their contents.
 */
#include "ScriptAPI/Core/AttributeHelperEngine.h"

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/ComponentAttributes.h"

#include "Tarvik/Exception.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::Class;

// The levels of a walk: the class, then its bases, up to (not including) MonoBehaviour.
template <class Visit> void WalkScriptLevels(Class* klass, Visit&& visit)
{
    // For C : B : A : MonoBehaviour the visitor sees C, B, A. A null class or MonoBehaviour itself
    // gives no visits, and a class outside that hierarchy is climbed until its parents run out.
    // The visitor returns false to end the walk.
    Class* stop = MonoBehaviour::StaticClass();
    for (; klass != nullptr && klass != stop; klass = klass->GetParent())
        if (!visit(klass))
            return;
}

// New instances of the level's own attributes, in declaration order; null when it has none.
Tarvik::Array<Tarvik::Object*>* OwnAttributes(Class* klass)
{
    // Construct creates objects on each call, so callers keep the array for a level instead of
    // asking twice.
    const Tarvik::CustomAttributes* attributes = klass->Attributes();
    return attributes != nullptr ? attributes->Construct() : nullptr;
}

Class* ClassOfType(Tarvik::SystemType* type)
{
    return Tarvik::ClassFromSystemType(type);
}
} // namespace

Tarvik::SystemType* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Tarvik::SystemType* type)
{
    Class* found = nullptr;
    WalkScriptLevels(ClassOfType(type),
                     [&](Class* level)
                     {
                         // Presence is all that matters here, so the attribute is looked up
                         // without constructing any instances.
                         const Tarvik::CustomAttributes* attributes = level->Attributes();
                         if (attributes != nullptr && attributes->Has(DisallowMultipleComponent::StaticClass()))
                             found = level;
                         // The walk must go on after a match, since a later match lies nearer the
                         // root and replaces it. With C : B : A, where C and B carry the
                         // attribute, found is first C and then B, and B is returned.
                         return true;
                     });
    return found != nullptr ? found->GetSystemType() : nullptr;
}

Tarvik::Array<Tarvik::SystemType*>* AttributeHelperEngine::GetRequiredComponents(Tarvik::SystemType* type)
{
    using TypeList = Tarvik::List<Tarvik::SystemType*>;
    TypeList* list = nullptr;
    Tarvik::Array<Tarvik::SystemType*>* lone = nullptr;
    WalkScriptLevels(ClassOfType(type),
                     [&](Class* level)
                     {
                         // This array serves both passes: the first counts the matching
                         // attributes, the second collects their types.
                         Tarvik::Array<Tarvik::Object*>* attributes = OwnAttributes(level);
                         int32_t count = 0;
                         RequireComponent* first = nullptr;
                         for (int32_t i = 0; attributes != nullptr && i < attributes->Length(); ++i)
                             if (auto* required = Tarvik::As<RequireComponent>((*attributes)[i]))
                             {
                                 if (first == nullptr)
                                     first = required;
                                 ++count;
                             }
                         if (count == 0)
                             return true;
                         // Three conditions have to hold: no more derived level has contributed,
                         // this level has exactly one such attribute, and its parent is
                         // MonoBehaviour. One attribute naming only X then gives the array X,
                         // null, null, so callers must expect null entries. Two attributes on the
                         // same class take the list path, which leaves nulls out.
                         if (list == nullptr && count == 1 && level->GetParent() == MonoBehaviour::StaticClass())
                         {
                             lone = Tarvik::Array<Tarvik::SystemType*>::New(3);
                             (*lone)[0] = first->m_Type0;
                             (*lone)[1] = first->m_Type1;
                             (*lone)[2] = first->m_Type2;
                             // Ending here skips nothing, because the parent is the class at which
                             // the walk would stop anyway.
                             return false;
                         }
                         if (list == nullptr)
                             list = Tarvik::New<TypeList>();
                         // Types are added in declaration order, and duplicates stay. If D
                         // requires X and its base B requires Y and then X, the result is X, Y, X.
                         for (int32_t i = 0; i < attributes->Length(); ++i)
                             if (auto* required = Tarvik::As<RequireComponent>((*attributes)[i]))
                                 for (Tarvik::SystemType* t : {required->m_Type0, required->m_Type1, required->m_Type2})
                                     if (t != nullptr)
                                         list->Add(t);
                         return true;
                     });
    // At most one of the two results is set: lone needs an empty list and ends the walk at once.
    if (lone != nullptr)
        return lone;
    return list != nullptr ? list->ToArray() : nullptr;
}

int32_t AttributeHelperEngine::CheckIsEditorScript(Tarvik::SystemType* type)
{
    // Tested before the walk, which would otherwise have to make sense of a null type.
    if (type == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    int32_t result = 0;
    WalkScriptLevels(ClassOfType(type),
                     [&](Class* level)
                     {
                         Tarvik::Array<Tarvik::Object*>* attributes = OwnAttributes(level);
                         // The result test in the loop condition makes the first match in
                         // declaration order final. ExecuteInEditMode followed by ExecuteAlways on
                         // one class gives 1, not 2; likewise a derived class's 1 hides a base
                         // class's 2.
                         for (int32_t i = 0; attributes != nullptr && i < attributes->Length() && result == 0; ++i)
                         {
                             if (Tarvik::As<ExecuteAlways>((*attributes)[i]) != nullptr)
                                 result = 2;
                             else if (Tarvik::As<ExecuteInEditMode>((*attributes)[i]) != nullptr)
                                 result = 1;
                         }
                         return result == 0;
                     });
    return result;
}

int32_t AttributeHelperEngine::GetDefaultExecutionOrderFor(Tarvik::SystemType* type)
{
    Class* klass = ClassOfType(type);
    // Bases are not consulted: if a base has order 50 and the derived class has no attribute of
    // its own, the derived class gets 0. A type without a class, or a class without attributes,
    // also ends at 0.
    const Tarvik::CustomAttributes* attributes = klass != nullptr ? klass->Attributes() : nullptr;
    auto* order = attributes != nullptr
                      ? Tarvik::As<DefaultExecutionOrder>(attributes->Get(DefaultExecutionOrder::StaticClass()))
                      : nullptr;
    return order != nullptr ? order->m_Order : 0;
}
} // namespace ZorvaEngine

// Methods are registered by name, so a renamed C++ function must keep its string here for lookups
// to go on working.
TARVIK_REGISTER(ZorvaEngine::AttributeHelperEngine, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                "AttributeHelperEngine")
{
    using ZorvaEngine::AttributeHelperEngine;
    r.Method("GetParentTypeDisallowingMultipleInclusion",
             &AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion);
    r.Method("GetRequiredComponents", &AttributeHelperEngine::GetRequiredComponents);
    r.Method("CheckIsEditorScript", &AttributeHelperEngine::CheckIsEditorScript);
    r.Method("GetDefaultExecutionOrderFor", &AttributeHelperEngine::GetDefaultExecutionOrderFor);
}
