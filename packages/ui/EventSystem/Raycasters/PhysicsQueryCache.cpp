/*
 * Looks physics queries up by reflection and wraps them as typed callbacks. The constructor finds
 * the two physics classes, and Bind turns each wanted method into a delegate, or null when nothing
 * matches exactly. Raycasters fetch the shared object through get_instance and must test a
 * delegate before invoking it. A call then passes through the lambda in BindTyped, which packs the
 * arguments, invokes the method and unpacks its result.
 */
#include "packages/ui/EventSystem/Raycasters/PhysicsQueryCache.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <type_traits>

namespace ZorvaEngine::UI
{
PhysicsQueryCache* PhysicsQueryCache::s_Instance = nullptr;

namespace
{
Tarvik::Class* FindClass(const char* image, const char* name)
{
    // A missing image yields null, which BindTyped accepts, so absent physics does not make the
    // constructor fail.
    Tarvik::Image* found = Tarvik::FindImage(image);
    return found != nullptr ? found->ClassFromName("ZorvaEngine", name) : nullptr;
}

template <class T> const Tarvik::Type* ParameterType()
{
    // A reference such as RaycastHit& must map to the by-reference type, or the exact lookup would
    // miss the method. A pointer to a reference class maps to that class, and other types map to
    // their own.
    if constexpr (std::is_lvalue_reference_v<T>)
        return Tarvik::ClassOf<std::remove_reference_t<T>>()->GetByRefType();
    else if constexpr (std::is_pointer_v<T> && Tarvik::detail::kIsReferenceClass<std::remove_pointer_t<T>>)
        return Tarvik::ClassOf<std::remove_pointer_t<T>>()->GetType();
    else
        return Tarvik::ClassOf<T>()->GetType();
}

// A callback of type D bound to the public static method `name` of klass whose parameters are exactly those
// of D and whose result is D's; null when there is none. A script exception of the query reaches the caller.
template <class D, class R, class... A>
D* BindTyped(Tarvik::Class* klass, const char* name, R (Tarvik::Delegate<R(A...)>::*)(A...) const)
{
    // The unnamed last parameter serves only to deduce R and A from the Invoke method of D.
    if (klass == nullptr)
        return nullptr;
    // One entry per argument, in order; the same pack gives the parameter count, four for
    // GetRaycastNonAllocFunction3D.
    const Tarvik::Type* parameters[] = {ParameterType<A>()...};
    const Tarvik::Method* method =
        klass->FindMethod(name, static_cast<int32_t>(sizeof...(A)),
                          Tarvik::MethodSearch::Static | Tarvik::MethodSearch::ThisClassOnly, parameters);
    // The comparison needs all the Public bits, not just some of them. Matching the result's class
    // ensures that the later cast or unboxing to R fits what the method returns.
    if (method == nullptr || (method->Flags() & Tarvik::MethodAttributes::Public) != Tarvik::MethodAttributes::Public ||
        method->ReturnType() == nullptr || method->ReturnType()->GetClass() != Tarvik::ClassOf<R>())
        return nullptr;
    return Tarvik::Delegate<R(A...)>::template FromLambda<D>(
        [method](A... args) -> R
        {
            void* arguments[] = {Tarvik::detail::ArgumentPointer(args)...};
            Tarvik::Exception* exception = nullptr;
            // The target is null because the method is static. The exception is checked before the
            // result is read, since a failed call has no result to unbox.
            Tarvik::Object* result = Tarvik::Invoke(method, nullptr, arguments, &exception);
            if (exception != nullptr)
                Tarvik::Raise(exception);
            if constexpr (std::is_pointer_v<R>)
                return static_cast<R>(result);
            else
                return Tarvik::Unbox<R>(result);
        });
}

template <class D> D* Bind(Tarvik::Class* klass, const char* name)
{
    return BindTyped<D>(klass, name, &D::Invoke);
}
} // namespace

PhysicsQueryCache::PhysicsQueryCache()
    : PhysicsQueryCache(FindClass(kPhysicsModuleImage, "Physics"), FindClass(kPhysics2DModuleImage, "Physics2D"))
{
}

PhysicsQueryCache::PhysicsQueryCache(Tarvik::Class* physics, Tarvik::Class* physics2D)
{
    // The two nearest-hit queries share their name; their parameters tell them apart.
    raycast3D = Bind<RaycastFunction3D>(physics, "Raycast");
    raycast2D = Bind<Raycast2DFunction>(physics2D, "Raycast");
    raycast3DAll = Bind<RaycastAllFunction3D>(physics, "RaycastAll");
    getRayIntersectionAll = Bind<GetRayIntersectionAllFunction2D>(physics2D, "GetRayIntersectionAll");
    // The method looked up is GetRayIntersectionNonAlloc; only the field and the callback type
    // have All in their names.
    getRayIntersectionAllNonAlloc =
        Bind<GetRayIntersectionAllNonAllocFunction2D>(physics2D, "GetRayIntersectionNonAlloc");
    getRaycastNonAlloc = Bind<GetRaycastNonAllocFunction3D>(physics, "RaycastNonAlloc");
}

PhysicsQueryCache* PhysicsQueryCache::get_instance()
{
    // Created on first use. A query that could not be bound at that moment stays null in this
    // object, even if its class turns up later.
    if (s_Instance == nullptr)
        s_Instance = Tarvik::New<PhysicsQueryCache>();
    return s_Instance;
}
} // namespace ZorvaEngine::UI

#define ZORVA_UI_REGISTER_PHYSICS_CALLBACK(Name)                                                                       \
    TARVIK_REGISTER_NESTED(ZorvaEngine::UI::PhysicsQueryCache::Name, ZorvaEngine::UI::PhysicsQueryCache,               \
                           ZorvaEngine::UI::kUIImage, "PhysicsQueryCache/" #Name)                                      \
    {                                                                                                                  \
    }
// Each line registers one callback type with an empty body, under a nested name such as
// PhysicsQueryCache/RaycastFunction3D.
ZORVA_UI_REGISTER_PHYSICS_CALLBACK(RaycastFunction3D)
ZORVA_UI_REGISTER_PHYSICS_CALLBACK(RaycastAllFunction3D)
ZORVA_UI_REGISTER_PHYSICS_CALLBACK(GetRaycastNonAllocFunction3D)
ZORVA_UI_REGISTER_PHYSICS_CALLBACK(Raycast2DFunction)
ZORVA_UI_REGISTER_PHYSICS_CALLBACK(GetRayIntersectionAllFunction2D)
ZORVA_UI_REGISTER_PHYSICS_CALLBACK(GetRayIntersectionAllNonAllocFunction2D)
#undef ZORVA_UI_REGISTER_PHYSICS_CALLBACK

TARVIK_REGISTER(ZorvaEngine::UI::PhysicsQueryCache, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "PhysicsQueryCache")
{
    using ZorvaEngine::UI::PhysicsQueryCache;
    r.Field("raycast3D", &PhysicsQueryCache::raycast3D);
    r.Field("raycast3DAll", &PhysicsQueryCache::raycast3DAll);
    r.Field("getRaycastNonAlloc", &PhysicsQueryCache::getRaycastNonAlloc);
    r.Field("raycast2D", &PhysicsQueryCache::raycast2D);
    r.Field("getRayIntersectionAll", &PhysicsQueryCache::getRayIntersectionAll);
    r.Field("getRayIntersectionAllNonAlloc", &PhysicsQueryCache::getRayIntersectionAllNonAlloc);
    r.StaticField("s_Instance", &PhysicsQueryCache::s_Instance)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("get_instance", &PhysicsQueryCache::get_instance);
}
