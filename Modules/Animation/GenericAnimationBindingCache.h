#pragma once
// The engine's one binding cache: it turns a curve's text description (path, class, script, attribute) into
// a GenericBinding of hashes, and binds a GenericBinding under a transform to the live value it drives:
// the game object's active state, a plain float, bool or int field of a built-in component or of a script
// (found in per-class tables made once from the class's type tree), or a module's custom binding.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;
class TypeTreeIterator;
struct RuntimeType;
struct ClassBindingTable;

// How a bound value is stored (BoundCurve::bindType).
enum AnimationBindType : uint32_t
{
    kUnbound = 0,
    kBindFloat = 5,
    kBindBool = 6,
    kBindGameObjectActive = 7,
    kBindScriptObjectReference = 9,
    kBindInt = 10,
    kBindScriptEnum = 11,
    kMinCustomBindType = 20,
};

// Transform attributes of CreateTransformBinding; humanoid curves of the Animator carry kMuscleCustomType.
enum : uint32_t
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
    kBindTransformEuler = 4,
    kMuscleCustomType = 8,
};

class GenericAnimationBindingCache
{
public:
    static constexpr uint32_t kCustomBindingCount = 41;

    GenericAnimationBindingCache();
    ~GenericAnimationBindingCache();
    GenericAnimationBindingCache(const GenericAnimationBindingCache&) = delete;
    GenericAnimationBindingCache& operator=(const GenericAnimationBindingCache&) = delete;

    // Appends (class, index) and stores the binding at the index; the caller keeps ownership. A null binding
    // empties the index and drops its registrations (a module that goes away unregisters so).
    void RegisterIAnimationBinding(const RuntimeType* type, uint32_t index, IAnimationBinding* binding);

    // The binding at `index`; null past the table or where none is registered.
    IAnimationBinding* GetCustomBinding(uint32_t index) const
    {
        return index < kCustomBindingCount ? m_CustomBindings[index] : nullptr;
    }
    struct Registration
    {
        const RuntimeType* type;
        uint32_t index;
    };
    // In registration order.
    const dynamic_array<Registration>& GetRegistrations() const { return m_Registrations; }

    void CreateGenericBinding(const core::string& path, const RuntimeType* type, InstanceID script,
                              const core::string& attribute, bool pptrCurve, GenericBinding& output) const;
    static void CreateTransformBinding(const core::string& path, uint32_t attribute, GenericBinding& output);
    static bool IsMuscleBinding(const GenericBinding& binding);

    // Bind under the transform found at the binding's path: the value's type, or null when unbound.
    const RuntimeType* BindGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    const RuntimeType* BindPPtrGeneric(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    // Frees the script classes' tables (the script world they describe is going away).
    void ClearScriptTables();
    // Tables made so far: built-in classes', script classes'.
    size_t GetClassTableCount() const;
    size_t GetScriptTableCount() const { return m_ScriptTables.size(); }

private:
    const RuntimeType* BindCustom(const GenericBinding& binding, Transform& transform, BoundCurve& bound) const;
    const RuntimeType* BindScriptField(const GenericBinding& binding, Transform& transform, BoundCurve& bound);
    const RuntimeType* BindBuiltinField(const GenericBinding& binding, Transform& transform, BoundCurve& bound);

    dynamic_array<Registration> m_Registrations;
    dynamic_array<IAnimationBinding*> m_CustomBindings;
    dynamic_array<ClassBindingTable*> m_ClassTables;
    dynamic_array<ClassBindingTable*> m_ScriptTables;
    uint32_t m_IsActiveHash;
};

// Null before start-up and after shutdown.
GenericAnimationBindingCache* GetGenericAnimationBindingCache();

// The bind type a serialized field of this node gets: 5 float, 6 bool (or a byte marked boolean), 10 int,
// else 0 (and 0 for nodes marked not animatable).
uint32_t GetBindingValueKind(const TypeTreeIterator& node);

float GetBoundCurveFloatValue(const BoundCurve& bound);
// True when the stored value changed (plain fields only; custom bindings and the active state report false).
bool SetBoundCurveFloatValue(const BoundCurve& bound, float value);
InstanceID GetBoundCurvePPtrValue(const BoundCurve& bound);
bool SetBoundCurvePPtrValue(const BoundCurve& bound, InstanceID value);
