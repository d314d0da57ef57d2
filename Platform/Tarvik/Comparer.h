// System.Collections.Generic.IComparer`1, System.IComparable`1 and Comparer`1.Default: three-way comparison,
// negative, zero or positive for less, equal and greater.
//
// The default comparer orders numbers by value (a NaN below every other number and equal to itself, as the
// class library's CompareTo does) and objects through their IComparable`1, with null below every object;
// two objects of which the first does not implement it raise ArgumentException.
#pragma once

#include "Tarvik/Exception.h"
#include "Tarvik/Generic.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Tarvik
{

template <class T> class IComparer
{
public:
    static Class* StaticClass()
    {
        return GenericInterfaceOf<IComparer, T>("mscorlib.dll", "System.Collections.Generic", "IComparer`1");
    }
    virtual int32_t Compare(T x, T y) = 0;

protected:
    ~IComparer() = default;
};

template <class T> class IComparable
{
public:
    static Class* StaticClass()
    {
        return GenericInterfaceOf<IComparable, T>("mscorlib.dll", "System", "IComparable`1");
    }
    virtual int32_t CompareTo(T other) = 0;

protected:
    ~IComparable() = default;
};

template <class T> class Comparer final : public Object, public IComparer<T>
{
    TARVIK_CLASS_BODY(Comparer, Object)

public:
    static Class* StaticClass()
    {
        return GenericClassOf<Comparer, T>("mscorlib.dll", "System.Collections.Generic", "Comparer`1", &Describe);
    }

    Comparer() = default;

    // One comparer per type argument, made on first use.
    static Comparer* get_Default()
    {
        static Comparer* const comparer = New<Comparer>(); // static data: seen by the collector
        return comparer;
    }

    int32_t Compare(T x, T y) override
    {
        if constexpr (std::is_floating_point_v<T>)
        {
            if (x < y)
                return -1;
            if (x > y)
                return 1;
            if (x == y)
                return 0;
            return std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1;
        }
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return x < y ? -1 : (y < x ? 1 : 0);
        else
        {
            static_assert(std::is_pointer_v<T>, "objects are compared by reference");
            if (x == nullptr)
                return y == nullptr ? 0 : -1;
            if (y == nullptr)
                return 1;
            auto* comparable = dynamic_cast<IComparable<T>*>(x);
            if (comparable == nullptr)
                Throw<ArgumentException>("At least one object must implement IComparable.");
            return comparable->CompareTo(y);
        }
    }

private:
    static void Describe(Class* klass)
    {
        ClassBuilder<Comparer> r(klass);
        r.template Constructor<>();
        r.template Implements<IComparer<T>>();
        r.Method("get_Default", &Comparer::get_Default);
        r.Method("Compare", &Comparer::Compare);
    }
};

} // namespace Tarvik
