// ClassOf<T>(): the class record of a C++ type as scripts see it.
//   - script classes, structs and interfaces carry `static Class* StaticClass()` (TARVIK_CLASS,
//     TARVIK_STRUCT, TARVIK_INTERFACE);
//   - enums cannot, so TARVIK_DECLARE_ENUM specialises ExternalClass<E> for them;
//   - primitives map to their System classes: bool Boolean, char16_t Char, int8_t SByte, uint8_t Byte,
//     int16_t/uint16_t, int32_t/uint32_t, int64_t/uint64_t, float Single, double Double;
//   - a pointer to a script class or interface (or Ref<T>) is that class; any other pointer is IntPtr.
#pragma once

#include "Tarvik/Metadata.h"

#include <type_traits>

namespace Tarvik
{

template <class T> class Ref;

// Specialised for types that cannot hold a StaticClass member (enums; see TARVIK_DECLARE_ENUM).
template <class T> struct ExternalClass;

namespace detail
{
template <class T, class = void> struct HasStaticClass : std::false_type
{
};
template <class T> struct HasStaticClass<T, std::void_t<decltype(T::StaticClass())>> : std::true_type
{
};

template <class T> struct IsRef : std::false_type
{
};
template <class T> struct IsRef<Ref<T>> : std::true_type
{
    using Element = T;
};

// A C++ type whose pointers are script references: script classes and interfaces.
template <class T>
inline constexpr bool kIsReferenceClass = std::is_base_of_v<Object, T> ||
                                          (HasStaticClass<T>::value && std::is_polymorphic_v<T>);

template <class T> constexpr TypeCode PrimitiveCode()
{
    if constexpr (std::is_same_v<T, bool>)
        return TypeCode::Boolean;
    else if constexpr (std::is_same_v<T, char16_t>)
        return TypeCode::Char;
    else if constexpr (std::is_same_v<T, float>)
        return TypeCode::R4;
    else if constexpr (std::is_same_v<T, double>)
        return TypeCode::R8;
    else if constexpr (std::is_integral_v<T>)
    {
        static_assert(!std::is_same_v<T, char>, "plain char has no script type: use int8_t or uint8_t");
        constexpr bool s = std::is_signed_v<T>;
        if constexpr (sizeof(T) == 1)
            return s ? TypeCode::I1 : TypeCode::U1;
        else if constexpr (sizeof(T) == 2)
            return s ? TypeCode::I2 : TypeCode::U2;
        else if constexpr (sizeof(T) == 4)
            return s ? TypeCode::I4 : TypeCode::U4;
        else
            return s ? TypeCode::I8 : TypeCode::U8;
    }
    else
        return TypeCode::Void;
}
} // namespace detail

template <class T> Class* ClassOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_void_v<U>)
        return PrimitiveClass(TypeCode::Void);
    else if constexpr (std::is_arithmetic_v<U>)
        return PrimitiveClass(detail::PrimitiveCode<U>());
    else if constexpr (std::is_pointer_v<U>)
    {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (detail::kIsReferenceClass<P>)
            return ClassOf<P>();
        else
            return PrimitiveClass(TypeCode::I);
    }
    else if constexpr (detail::IsRef<U>::value)
        return ClassOf<typename detail::IsRef<U>::Element>();
    else if constexpr (detail::HasStaticClass<U>::value)
        return U::StaticClass();
    else
        return ExternalClass<U>::Get();
}

} // namespace Tarvik

// In-class declarations. Place first in the class body; they end in `private:`.
//
// A script class: declares its class record and inherits its base's constructors, among them the
// tag constructor that builds an uninitialised object (used when the engine creates an object without
// running a constructor). Default member initialisers still run there; fields without one stay zero.
// Inheriting declares no constructor, so the class keeps its implicit default constructor. TarvikSelf marks the
// class the record belongs to: a C++ subclass without its own TARVIK_CLASS inherits a name that is not its own.
#define TARVIK_CLASS(Self, Base)                                                                                       \
public:                                                                                                                \
    static ::Tarvik::Class* StaticClass();                                                                             \
    using TarvikSelf = Self;                                                                                           \
    TARVIK_CLASS_BODY(Self, Base)

// The same for a class template, which defines StaticClass() itself (see List.h).
#define TARVIK_CLASS_BODY(Self, Base)                                                                                  \
public:                                                                                                                \
    using TarvikBase = Base;                                                                                           \
    using TarvikBase::TarvikBase;                                                                                      \
                                                                                                                       \
private:

// A script interface: a data-less abstract class.
#define TARVIK_INTERFACE(Self)                                                                                         \
public:                                                                                                                \
    static ::Tarvik::Class* StaticClass();                                                                             \
                                                                                                                       \
private:

// A script value type (a plain struct): adds no data, keeps the struct a plain aggregate.
#define TARVIK_STRUCT(Self)                                                                                            \
public:                                                                                                                \
    static ::Tarvik::Class* StaticClass();

// An enum's class record; at global scope, after the enum, with the enum's qualified name.
#define TARVIK_DECLARE_ENUM(QualifiedEnum)                                                                             \
    template <> struct Tarvik::ExternalClass<QualifiedEnum>                                                            \
    {                                                                                                                  \
        static ::Tarvik::Class* Get();                                                                                 \
    };
