#pragma once
// The inject attribute: marks the fields and the `Construct` methods the container fills when it makes an
// object or is asked to inject one. Register a field with InjectField (it records how to store a service
// into an interface-typed field) and a method with `.Attribute<InjectAttribute>()`.

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <type_traits>

namespace Zorva::Kits
{
class InjectAttribute : public Tarvik::Attribute
{
    TARVIK_CLASS(InjectAttribute, Tarvik::Attribute)

public:
    InjectAttribute() = default;

    // The address to store in a field of the declared type for a service object: an interface-typed field
    // holds the interface's sub-object, not the object's start. Null for class-typed fields.
    void* (*adjust)(Tarvik::Object* service) = nullptr;

    template <class F> static Tarvik::Object* CreateFor()
    {
        InjectAttribute* attribute = Tarvik::New<InjectAttribute>();
        using Pointee = std::remove_cv_t<std::remove_pointer_t<F>>;
        if constexpr (std::is_pointer_v<F> && !std::is_base_of_v<Tarvik::Object, Pointee>)
            attribute->adjust = [](Tarvik::Object* service) -> void* { return Tarvik::Cast<Pointee>(service); };
        return attribute;
    }
};

// Registers a field that the container injects.
template <class T, class F, class Owner>
Tarvik::FieldBuilder InjectField(Tarvik::ClassBuilder<T>& r, const char* name, F Owner::*member)
{
    static_assert(std::is_pointer_v<F>, "only references to services are injected");
    return r.Field(name, member).template Attribute<InjectAttribute>(&InjectAttribute::CreateFor<F>);
}
} // namespace Zorva::Kits
