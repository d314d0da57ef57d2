// Registration of script classes, beside the class, in its .cpp file:
//
//     // Enemy.h
//     class Enemy : public ZorvaEngine::MonoBehaviour
//     {
//         TARVIK_CLASS(Enemy, ZorvaEngine::MonoBehaviour)
//     public:
//         int32_t health = 3;
//         Tarvik::String* title = nullptr;
//         void Update();
//         virtual void TakeDamage(int32_t amount);
//         Tarvik::Enumerator Blink();
//     };
//
//     // Enemy.cpp
//     TARVIK_REGISTER(Game::Enemy, "Assembly-CSharp.dll", "Game", "Enemy")
//     {
//         r.Field("health", &Game::Enemy::health).Attribute<ZorvaEngine::SerializeField>();
//         r.Field("title", &Game::Enemy::title);
//         r.Method("Update", &Game::Enemy::Update);
//         r.Method("TakeDamage", &Game::Enemy::TakeDamage);
//         r.Method("Blink", &Game::Enemy::Blink);
//     }
//
// The class record (name, parent, sizes, flags) is made at start-up; the block runs on first use of
// the members, so classes may refer to each other freely. Offsets come from the member pointers, types
// from the C++ types (ClassOf.h); each registered function gets a call wrapper of its own (r.Method is a
// macro that hands the function over as a constant), so a call through a method record makes one
// indirect call, to the wrapper, which calls the function directly. A
// default-constructible class gets its parameterless constructor ".ctor" registered automatically.
// Value types use TARVIK_STRUCT in the struct and the same TARVIK_REGISTER; enums TARVIK_DECLARE_ENUM
// in the header and TARVIK_REGISTER_ENUM here; nested classes TARVIK_REGISTER_NESTED.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Object.h"

#include <atomic>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <utility>

#include <sched.h>

namespace Tarvik
{

namespace detail
{
template <class... A> struct TypeList
{
};

template <class F> struct FnTraits;
template <class R, class... A> struct FnTraits<R (*)(A...)>
{
    using Return = R;
    using Args = TypeList<A...>;
    using Owner = void;
    static constexpr bool kMember = false;
    static constexpr std::size_t kArity = sizeof...(A);
};
template <class R, class... A> struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)>
{
};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...)>
{
    using Return = R;
    using Args = TypeList<A...>;
    using Owner = C;
    static constexpr bool kMember = true;
    static constexpr std::size_t kArity = sizeof...(A);
};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)>
{
};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)>
{
};
template <class R, class C, class... A> struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)>
{
};

template <class T, class = void> struct HasToObject : std::false_type
{
};
template <class T> struct HasToObject<T, std::void_t<decltype(std::declval<T&>().ToObject())>> : std::true_type
{
};

// Whether a member function pointer names a virtual function (Itanium C++ ABI: odd first word).
template <class F> bool IsVirtualMember(F fn)
{
    struct Representation
    {
        uintptr_t ptr;
        ptrdiff_t adjust;
    };
    static_assert(sizeof(F) == sizeof(Representation));
    return (std::bit_cast<Representation>(fn).ptr & 1) != 0;
}

template <class C> C* ReferenceFrom(void* argument)
{
    Object* object = static_cast<Object*>(argument);
    if constexpr (std::is_base_of_v<Object, C>)
        return static_cast<C*>(object);
    else
        return Cast<C>(object);
}

// One argument of a call wrapper, from its pointer in the argument array.
template <class P> decltype(auto) ArgumentFrom(void* argument)
{
    using U = std::remove_cvref_t<P>;
    if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
        return *static_cast<U*>(argument); // by reference: the address of the caller's variable
    else if constexpr (std::is_pointer_v<U> && kIsReferenceClass<std::remove_cv_t<std::remove_pointer_t<U>>>)
        return ReferenceFrom<std::remove_cv_t<std::remove_pointer_t<U>>>(argument);
    else if constexpr (IsRef<U>::value)
        return U(ReferenceFrom<typename IsRef<U>::Element>(argument));
    else if constexpr (std::is_same_v<U, bool>)
        return *static_cast<const uint8_t*>(argument) != 0; // any non-zero byte is true
    else
        return static_cast<const U&>(*static_cast<U*>(argument));
}

template <class R> Object* ResultToObject(R&& value)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<U> && kIsReferenceClass<std::remove_cv_t<std::remove_pointer_t<U>>>)
        return AsObject(const_cast<std::remove_cv_t<std::remove_pointer_t<U>>*>(value));
    else if constexpr (IsRef<U>::value)
        return AsObject(value.Get());
    else if constexpr (HasToObject<U>::value)
        return value.ToObject();
    else
        return Box(ClassOf<U>(), &value);
}

template <class Owner> Owner* TargetAs(void* target)
{
    if (target == nullptr)
        ThrowNullReference();
    if constexpr (std::is_base_of_v<Object, Owner>)
        return static_cast<Owner*>(static_cast<Object*>(target));
    else if constexpr (std::is_polymorphic_v<Owner>)
        return Cast<Owner>(static_cast<Object*>(target));
    else
        return static_cast<Owner*>(target);
}

// The function a method record calls, as a constant: `Get` is a captureless lambda returning it (see the
// Method macro below), so each registered function has a call wrapper of its own and the call inside it is
// direct. `Direct` converts the function to a plain function pointer (a compiler extension, GCC only).
struct NoDirectCall
{
};

// Whether a virtual member function's wrapper may call the function directly when the object's vtable
// slot holds it: a concrete class of the object model (so the function is defined, single inheritance
// puts the class at the object's start) and a result passed in registers.
template <class F, class Direct>
inline constexpr bool kMayCallDirectly =
    !std::is_same_v<Direct, NoDirectCall> && FnTraits<F>::kMember &&
    std::is_base_of_v<Object, typename FnTraits<F>::Owner> && !std::is_abstract_v<typename FnTraits<F>::Owner> &&
    (std::is_void_v<typename FnTraits<F>::Return> || std::is_scalar_v<typename FnTraits<F>::Return>);

template <class T> struct TypeTag
{
    using Type = T;
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#endif
// A member's result as its wrapper sees it: a void member gives the wrapper's null result.
template <class R> using MemberResult = std::conditional_t<std::is_void_v<R>, Object*, R>;

template <class R, class F, class... Args> [[gnu::always_inline]] inline MemberResult<R> CallFor(F f, Args&&... args)
{
    if constexpr (std::is_void_v<R>)
    {
        std::invoke(f, std::forward<Args>(args)...);
        return nullptr;
    }
    else
        return std::invoke(f, std::forward<Args>(args)...);
}

// A void member's override, out of line so that the wrapper leaves by a tail call.
template <class Get, class Owner, class... P> [[gnu::noinline]] Object* CallThroughSlot(Owner* self, P... args)
{
    return CallFor<void>(Get{}(), self, std::forward<P>(args)...);
}

// A member function call that stays virtual: when the object's slot holds the very function the wrapper
// was made for, it is called directly (its body may inline here); an override is called through the slot.
// A void member's override leaves by a tail call, so that a wrapper whose inlined body calls nothing is a
// leaf without a frame of its own.
template <class Get, class Direct, class Owner, class R, class... P, class... Args>
[[gnu::always_inline]] inline MemberResult<R> CallMember(TypeList<P...>, Owner* self, Args&&... args)
{
    constexpr auto fn = Get{}();
    if constexpr (kMayCallDirectly<std::remove_cv_t<decltype(fn)>, Direct>)
    {
#if defined(__GNUC__) && !defined(__clang__)
        if (IsVirtualMember(fn))
        {
            using Plain = R (*)(Owner*, P...);
            const Plain direct = Direct{}(TypeTag<Plain>{});
            if ((Plain)(self->*fn) == direct) [[likely]]
                return CallFor<R>(direct, self, std::forward<Args>(args)...);
            if constexpr (std::is_void_v<R>)
                return CallThroughSlot<Get, Owner, P...>(self, std::forward<Args>(args)...);
        }
#endif
    }
    return CallFor<R>(fn, self, std::forward<Args>(args)...);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Raises the NullReferenceException of a call on a null target. It returns the wrapper's result type and is
// defined out of line, so that a wrapper reaches it by a tail call.
Object* NullTargetCall();

template <class Get, class Direct, class... A, std::size_t... I>
[[gnu::always_inline]] inline Object* CallUnpacked(void* target, [[maybe_unused]] void* const* args, TypeList<A...>,
                                                   std::index_sequence<I...>)
{
    constexpr auto fn = Get{}();
    using Traits = FnTraits<std::remove_cv_t<decltype(fn)>>;
    using R = typename Traits::Return;
    if constexpr (Traits::kMember)
    {
        using Owner = typename Traits::Owner;
        // A null target raises before any argument is read; a void member's by a tail call.
        if constexpr (std::is_void_v<R>)
        {
            if (target == nullptr) [[unlikely]]
                return NullTargetCall();
        }
        auto* self = TargetAs<Owner>(target);
        if constexpr (std::is_void_v<R>)
            return CallMember<Get, Direct, Owner, R>(TypeList<A...>{}, self, ArgumentFrom<A>(args[I])...);
        else
            return ResultToObject<R>(
                CallMember<Get, Direct, Owner, R>(TypeList<A...>{}, self, ArgumentFrom<A>(args[I])...));
    }
    else
    {
        (void)target;
        if constexpr (std::is_void_v<R>)
        {
            fn(ArgumentFrom<A>(args[I])...);
            return nullptr;
        }
        else
            return ResultToObject<R>(fn(ArgumentFrom<A>(args[I])...));
    }
}

// The call wrapper of one registered function; the function is also kept in the method record (stack
// traces name methods by its address).
template <class Get, class Direct> Object* CallWrapper(const Method*, void* target, void* const* args)
{
    using Traits = FnTraits<std::remove_cv_t<decltype(Get{}())>>;
    return CallUnpacked<Get, Direct>(target, args, typename Traits::Args{},
                                     std::make_index_sequence<Traits::kArity>{});
}

template <class A> Object* CreateAttribute()
{
    return New<A>();
}

template <class T, class... A, std::size_t... I>
Object* ConstructorUnpacked(void* target, [[maybe_unused]] void* const* args, std::index_sequence<I...>)
{
    Object* object = static_cast<Object*>(target);
    if (object == nullptr)
        ThrowNullReference();
    Class* klass = object->GetClass();
    if (klass != T::StaticClass())
        ThrowInvalidCast(); // a constructor rebuilds exactly its own class
    t_constructingClass = klass;
    if constexpr (sizeof...(A) == 0)
        ::new (static_cast<void*>(object)) T; // default-initialisation: fields without initialisers keep their value
    else
        ::new (static_cast<void*>(object)) T(ArgumentFrom<A>(args[I])...);
    ObjectAccess::SetClass(object, klass);
    AfterConstruction(static_cast<T*>(object));
    return nullptr;
}

template <class T, class... A> Object* ConstructorWrapper(const Method*, void* target, void* const* args)
{
    return ConstructorUnpacked<T, A...>(target, args, std::index_sequence_for<A...>{});
}

Object* ConstructBoxed(void* memory);

template <class P> const Type* ParamTypeOf()
{
    using U = std::remove_cvref_t<P>;
    if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
        return ClassOf<U>()->GetByRefType();
    else
        return ClassOf<U>()->GetType();
}

template <class R> const Type* ReturnTypeOf()
{
    return ClassOf<std::remove_cvref_t<R>>()->GetType();
}

template <class... A> void AppendParamTypes(std::vector<const Type*>& out, TypeList<A...>)
{
    (out.push_back(ParamTypeOf<A>()), ...);
}

Class* ValueTypeClass();
Class* EnumClass();
Field* NewField(Class* klass);
Method* NewMethod(Class* klass);
void AddInterface(Class* klass, Class* iface);
void AddClassFlags(Class* klass, uint32_t flags);
void AddClassAttribute(Class* klass, CustomAttributes::Entry entry);
void SetStaticConstructor(Class* klass, void (*constructor)());
} // namespace detail

class FieldBuilder
{
public:
    explicit FieldBuilder(Field* field) : m_field(field) {}
    FieldBuilder& Flags(uint32_t flags)
    {
        m_field->m_flags = flags;
        return *this;
    }
    template <class A> FieldBuilder& Attribute(Object* (*create)() = &detail::CreateAttribute<A>)
    {
        m_field->m_attributes.Add({ClassOf<A>(), create});
        return *this;
    }

private:
    Field* m_field;
};

class MethodBuilder
{
public:
    // Every builder path ends here, with the name and flags set.
    explicit MethodBuilder(Method* method) : m_method(method) { m_method->UpdateKind(); }
    MethodBuilder& Flags(uint32_t flags)
    {
        m_method->m_flags = flags;
        m_method->UpdateKind();
        return *this;
    }
    // Marks a by-reference parameter as `out`.
    MethodBuilder& Out(int32_t index)
    {
        const Type* t = m_method->m_params.at(static_cast<std::size_t>(index));
        m_method->m_params[static_cast<std::size_t>(index)] = t->GetClass()->GetOutType();
        return *this;
    }
    template <class A> MethodBuilder& Attribute(Object* (*create)() = &detail::CreateAttribute<A>)
    {
        m_method->m_attributes.Add({ClassOf<A>(), create});
        return *this;
    }

private:
    Method* m_method;
};

template <class T> class ClassBuilder
{
public:
    explicit ClassBuilder(Class* klass) : m_class(klass) {}
    Class* GetClass() const { return m_class; }

    template <class F, class Owner> FieldBuilder Field(const char* name, F Owner::*member)
    {
        static_assert(std::is_base_of_v<Owner, T>, "a field of this class or a base");
        Tarvik::Field* f = detail::NewField(m_class);
        f->m_name = name;
        f->m_type = ClassOf<F>()->GetType();
        f->m_parent = m_class;
        // Itanium C++ ABI: a data member pointer holds the member's offset. For value types the
        // offset is reported as in a boxed value (after the 16-byte header).
        f->m_offset = static_cast<int32_t>(std::bit_cast<std::ptrdiff_t>(static_cast<F T::*>(member))) +
                      (std::is_base_of_v<Object, T> ? 0 : 16);
        return FieldBuilder(f);
    }

    template <class F> FieldBuilder StaticField(const char* name, F* address)
    {
        Tarvik::Field* f = detail::NewField(m_class);
        f->m_name = name;
        f->m_type = ClassOf<F>()->GetType();
        f->m_parent = m_class;
        f->m_flags = FieldAttributes::Public | FieldAttributes::Static;
        f->m_staticAddress = const_cast<void*>(static_cast<const void*>(address));
        return FieldBuilder(f);
    }

    // A method: a member function (instance; virtual when the C++ function is) or a plain function
    // (static). Lambdas without captures go in with a leading `+`. Written r.Method(name, function): the
    // macro below turns the function into the constant these take.
    template <class Get, class Direct> MethodBuilder Method(const char* name, Get, Direct)
    {
        return AddMethod<Get, Direct>(name, false);
    }
    // An instantiation of a generic method (a template), e.g. GenericInstance("Get", &C::Get<int32_t>).
    template <class Get, class Direct> MethodBuilder GenericInstance(const char* name, Get, Direct)
    {
        return AddMethod<Get, Direct>(name, true);
    }

    // An open generic method: found by name, skipped by method search, never callable.
    MethodBuilder GenericDefinition(const char* name, int32_t paramCount)
    {
        Tarvik::Method* m = detail::NewMethod(m_class);
        m->m_name = name;
        m->m_class = m_class;
        m->m_params.assign(static_cast<std::size_t>(paramCount), PrimitiveClass(TypeCode::Object)->GetType());
        m->m_return = PrimitiveClass(TypeCode::Object)->GetType();
        m->m_genericDefinition = true;
        return MethodBuilder(m);
    }

    // A constructor ".ctor" with the given parameter types.
    template <class... A> MethodBuilder Constructor()
    {
        static_assert(std::is_base_of_v<Object, T> && !std::is_abstract_v<T>);
        Tarvik::Method* m = detail::NewMethod(m_class);
        m->m_name = ".ctor";
        m->m_class = m_class;
        detail::AppendParamTypes(m->m_params, detail::TypeList<A...>{});
        m->m_return = PrimitiveClass(TypeCode::Void)->GetType();
        m->m_flags = MethodAttributes::Public | MethodAttributes::HideBySig | MethodAttributes::SpecialName |
                     MethodAttributes::RTSpecialName;
        m->m_invoker = &detail::ConstructorWrapper<T, A...>;
        return MethodBuilder(m);
    }

    void StaticConstructor(void (*constructor)()) { detail::SetStaticConstructor(m_class, constructor); }
    template <class I> void Implements() { detail::AddInterface(m_class, ClassOf<I>()); }
    void Flags(uint32_t flags) { detail::AddClassFlags(m_class, flags); }
    template <class A> void Attribute(Object* (*create)() = &detail::CreateAttribute<A>)
    {
        detail::AddClassAttribute(m_class, {ClassOf<A>(), create});
    }

private:
    template <class Get, class Direct> MethodBuilder AddMethod(const char* name, bool genericInstance)
    {
        static_assert(std::is_empty_v<Get> && std::is_default_constructible_v<Get>, "a function constant");
        constexpr auto fn = Get{}();
        using F = std::remove_cv_t<decltype(fn)>;
        using Traits = detail::FnTraits<F>;
        static_assert(sizeof(F) <= sizeof(Tarvik::Method::FunctionBytes));
        Tarvik::Method* m = detail::NewMethod(m_class);
        m->m_name = name;
        m->m_class = m_class;
        detail::AppendParamTypes(m->m_params, typename Traits::Args{});
        m->m_return = detail::ReturnTypeOf<typename Traits::Return>();
        m->m_flags = MethodAttributes::Public | MethodAttributes::HideBySig;
        if constexpr (!Traits::kMember)
            m->m_flags |= MethodAttributes::Static;
        else if (detail::IsVirtualMember(fn))
            m->m_flags |= MethodAttributes::Virtual;
        m->m_genericInstance = genericInstance;
        std::memcpy(m->m_function.bytes, static_cast<const void*>(&fn), sizeof(F));
        m->m_invoker = &detail::CallWrapper<Get, Direct>;
        return MethodBuilder(m);
    }

    Class* m_class;
};

namespace detail
{
template <class T, void (*Describe)(ClassBuilder<T>&)> void RunDescribe(Class* klass)
{
    ClassBuilder<T> builder(klass);
    if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        builder.template Constructor<>();
    Describe(builder);
}

template <class T, class = void> struct BaseOf
{
    using Type = Object;
};
template <class T> struct BaseOf<T, std::void_t<typename T::TarvikBase>>
{
    using Type = typename T::TarvikBase;
};

template <class T> bool OverridesFinalize()
{
    if constexpr (std::is_base_of_v<Object, T>)
        return !std::is_same_v<decltype(&T::Finalize), void (Object::*)()>;
    else
        return false;
}

// A value type's own Equals(Object*), GetHashCode() and ToString(), when it has them, become the entries
// its boxed values call: the adjustor takes the box's value address and calls the member on it.
template <class T> BoxedEntries BoxedEntriesOf()
{
    BoxedEntries entries;
    if constexpr (requires(const T& v, Object* o) {
                      { v.Equals(o) } -> std::same_as<bool>;
                  })
        entries.equals = [](const void* value, Object* other) { return static_cast<const T*>(value)->Equals(other); };
    if constexpr (requires(const T& v) {
                      { v.GetHashCode() } -> std::same_as<int32_t>;
                  })
        entries.getHashCode = [](const void* value) { return static_cast<const T*>(value)->GetHashCode(); };
    if constexpr (requires(const T& v) {
                      { v.ToString() } -> std::same_as<String*>;
                  })
        entries.toString = [](const void* value) { return static_cast<const T*>(value)->ToString(); };
    return entries;
}

template <class T>
[[gnu::cold]] Class* DefineClass(const char* image, const char* nameSpace, const char* name, Class* (*declaringType)(),
                                 void (*describe)(Class*))
{
    ClassDescription description;
    description.image = image;
    description.nameSpace = nameSpace;
    description.name = name;
    description.declaringType = declaringType != nullptr ? declaringType() : nullptr;
    description.describe = describe;
    if constexpr (std::is_base_of_v<Object, T>)
    {
        description.parent = ClassOf<typename BaseOf<T>::Type>();
        description.instanceSize = static_cast<int32_t>(sizeof(T));
        description.flags |= (std::is_abstract_v<T> ? TypeAttributes::Abstract : 0u) |
                             (std::is_final_v<T> ? TypeAttributes::Sealed : 0u);
        description.hasFinalizer = OverridesFinalize<T>();
        if constexpr (!std::is_abstract_v<T>)
            description.construct = &ConstructUninitialized<T>;
    }
    else if constexpr (std::is_polymorphic_v<T>)
    {
        description.isInterface = true;
        description.flags |= TypeAttributes::Interface | TypeAttributes::Abstract;
    }
    else
    {
        static_assert(std::is_trivially_copyable_v<T>, "script value types are plain structs");
        description.parent = ValueTypeClass();
        description.valueType = true;
        description.code = TypeCode::ValueType;
        description.flags |= TypeAttributes::Sealed;
        description.instanceSize = static_cast<int32_t>(16 + sizeof(T));
        description.valueSize = static_cast<int32_t>(sizeof(T));
        description.construct = &ConstructBoxed;
        description.boxed = BoxedEntriesOf<T>();
    }
    Class* klass = CreateClass(description);
    if constexpr (std::is_base_of_v<Object, T> || std::is_polymorphic_v<T>)
        SetArrayConstructor(klass, &ConstructArray<Array<T*>>);
    else
        SetArrayConstructor(klass, &ConstructArray<Array<T>>);
    return klass;
}

template <class E>
[[gnu::cold]] Class* DefineEnum(const char* image, const char* nameSpace, const char* name,
                                Class* (*declaringType)() = nullptr)
{
    static_assert(std::is_enum_v<E>);
    ClassDescription description;
    description.image = image;
    description.nameSpace = nameSpace;
    description.name = name;
    description.declaringType = declaringType != nullptr ? declaringType() : nullptr;
    description.parent = EnumClass();
    description.valueType = true;
    description.isEnum = true;
    description.code = TypeCode::ValueType;
    description.flags |= TypeAttributes::Sealed;
    description.instanceSize = static_cast<int32_t>(16 + sizeof(E));
    description.valueSize = static_cast<int32_t>(sizeof(E));
    description.hasReferences = false;
    description.enumUnderlying = ClassOf<std::underlying_type_t<E>>();
    description.construct = &ConstructBoxed;
    Class* klass = CreateClass(description);
    SetArrayConstructor(klass, &ConstructArray<Array<E>>);
    return klass;
}

// The class of a generic class instantiated with `arguments` (each instantiation of a C++ template
// is one instance class); its parent is the template's TARVIK_CLASS_BODY base.
template <class T>
Class* DefineGenericInstance(Class* definition, std::initializer_list<Class*> arguments, void (*describe)(Class*))
{
    Class* klass = GenericInstanceOf(definition, std::span<Class* const>(arguments.begin(), arguments.size()),
                                     ClassOf<typename BaseOf<T>::Type>(), describe, static_cast<int32_t>(sizeof(T)),
                                     &ConstructUninitialized<T>, OverridesFinalize<T>());
    SetArrayConstructor(klass, &ConstructArray<Array<T*>>);
    return klass;
}

// Makes the class record at start-up, so lookups by name find it.
struct AutoRegister
{
    explicit AutoRegister(Class* (*make)()) { make(); }
};

// Where a registered class's record is kept: constant-initialised, so that it may be asked for before its
// file's start-up code has run. StaticClass reads it; the record is made once, by the first that finds it empty
// (the registration's arguments are read in StaticClass, where its names resolve as in the class).
struct ClassSlot
{
    std::atomic<Class*> klass{nullptr};
    std::atomic<bool> claimed{false};
};

// The making of a record runs once per process, at start-up: it is kept out of line and cold, so that the
// thousands of these lie together instead of beside each class's hot code, and start-up touches few pages.
// The classes' StaticClass functions (each asked for at start-up, and all the time later) are hot for the
// same reason: together they fill a few pages.
// The first caller makes it; another thread asking meanwhile waits for it (as for a function's static).
template <class Create> [[gnu::cold, gnu::noinline]] Class* MakeOnce(ClassSlot& slot, Create create)
{
    if (!slot.claimed.exchange(true, std::memory_order_acq_rel))
    {
        Class* made = create();
        slot.klass.store(made, std::memory_order_release);
        return made;
    }
    Class* k;
    while ((k = slot.klass.load(std::memory_order_acquire)) == nullptr)
        sched_yield();
    return k;
}

template <class T>
[[gnu::cold, gnu::noinline]] Class* MakeClassOnce(ClassSlot& slot, const char* image, const char* nameSpace,
                                                  const char* name, Class* (*declaringType)(),
                                                  void (*describe)(Class*))
{
    return MakeOnce(slot, [&] { return DefineClass<T>(image, nameSpace, name, declaringType, describe); });
}

template <class E>
[[gnu::cold, gnu::noinline]] Class* MakeEnumOnce(ClassSlot& slot, const char* image, const char* nameSpace,
                                                 const char* name, Class* (*declaringType)())
{
    return MakeOnce(slot, [&] { return DefineEnum<E>(image, nameSpace, name, declaringType); });
}
} // namespace detail

} // namespace Tarvik

#define TARVIK_CONCAT_INNER(a, b) a##b
#define TARVIK_CONCAT(a, b) TARVIK_CONCAT_INNER(a, b)
#define TARVIK_UNIQUE(prefix) TARVIK_CONCAT(prefix, __COUNTER__)

#define TARVIK_REGISTER_IMPL(Type, imageName, nameSpace, className, declaringType, Describe, Auto)                     \
    static void Describe(::Tarvik::ClassBuilder<Type>& r);                                                             \
    constinit static ::Tarvik::detail::ClassSlot TARVIK_CONCAT(Auto, Slot);                                            \
    [[gnu::hot]] ::Tarvik::Class* Type::StaticClass()                                                                  \
    {                                                                                                                  \
        if (::Tarvik::Class* k = TARVIK_CONCAT(Auto, Slot).klass.load(std::memory_order_acquire)) [[likely]]           \
            return k;                                                                                                  \
        return ::Tarvik::detail::MakeClassOnce<Type>(TARVIK_CONCAT(Auto, Slot), imageName, nameSpace, className,       \
                                                     declaringType, &::Tarvik::detail::RunDescribe<Type, &Describe>);  \
    }                                                                                                                  \
    static const ::Tarvik::detail::AutoRegister Auto(&Type::StaticClass);                                              \
    static void Describe([[maybe_unused]] ::Tarvik::ClassBuilder<Type>& r)

// Registers a class, interface or value type under an image file name, namespace and name; the block
// that follows (with the builder `r`) lists its members.
#define TARVIK_REGISTER(Type, imageName, nameSpace, className)                                                         \
    TARVIK_REGISTER_IMPL(Type, imageName, nameSpace, className, nullptr, TARVIK_UNIQUE(tarvikDescribe),                \
                         TARVIK_UNIQUE(tarvikAutoRegister))

// A nested class: same image as its enclosing class, empty namespace, full name "Outer/Inner".
#define TARVIK_REGISTER_NESTED(Type, Outer, imageName, className)                                                      \
    TARVIK_REGISTER_IMPL(Type, imageName, "", className, &Outer::StaticClass, TARVIK_UNIQUE(tarvikDescribe),           \
                         TARVIK_UNIQUE(tarvikAutoRegister))

#define TARVIK_REGISTER_ENUM_IMPL(Enum, imageName, nameSpace, className, declaringType, Auto)                          \
    constinit static ::Tarvik::detail::ClassSlot TARVIK_CONCAT(Auto, Slot);                                            \
    [[gnu::hot]] ::Tarvik::Class* Tarvik::ExternalClass<Enum>::Get()                                                   \
    {                                                                                                                  \
        if (::Tarvik::Class* k = TARVIK_CONCAT(Auto, Slot).klass.load(std::memory_order_acquire)) [[likely]]           \
            return k;                                                                                                  \
        return ::Tarvik::detail::MakeEnumOnce<Enum>(TARVIK_CONCAT(Auto, Slot), imageName, nameSpace, className,        \
                                                    declaringType);                                                    \
    }                                                                                                                  \
    static const ::Tarvik::detail::AutoRegister Auto(&::Tarvik::ExternalClass<Enum>::Get)

#define TARVIK_REGISTER_ENUM(Enum, imageName, nameSpace, className)                                                    \
    TARVIK_REGISTER_ENUM_IMPL(Enum, imageName, nameSpace, className, nullptr, TARVIK_UNIQUE(tarvikAutoRegister))

// An enum declared inside a registered class ("Outer/Name").
#define TARVIK_REGISTER_NESTED_ENUM(Enum, Outer, imageName, className)                                                 \
    TARVIK_REGISTER_ENUM_IMPL(Enum, imageName, "", className, &Outer::StaticClass, TARVIK_UNIQUE(tarvikAutoRegister))

// r.Method(name, function) and r.GenericInstance(name, function) hand the builder the function as a constant
// (a lambda returning it), so that its call wrapper is made for it alone; on GCC also a lambda converting it
// to a plain function pointer, which the wrapper of a virtual function compares with the object's slot.
#if defined(__GNUC__) && !defined(__clang__)
#define TARVIK_DIRECT_CALL(...)                                                                                        \
    [](auto plain) {                                                                                                   \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wpmf-conversions\"") return (                \
            typename decltype(plain)::Type)(__VA_ARGS__);                                                              \
        _Pragma("GCC diagnostic pop")                                                                                  \
    }
#else
#define TARVIK_DIRECT_CALL(...) ::Tarvik::detail::NoDirectCall{}
#endif
#define TARVIK_FUNCTION_CONSTANT(...) [] { return (__VA_ARGS__); }, TARVIK_DIRECT_CALL(__VA_ARGS__)
#define Method(name, ...) Method(name __VA_OPT__(, TARVIK_FUNCTION_CONSTANT(__VA_ARGS__)))
#define GenericInstance(name, ...) GenericInstance(name __VA_OPT__(, TARVIK_FUNCTION_CONSTANT(__VA_ARGS__)))
