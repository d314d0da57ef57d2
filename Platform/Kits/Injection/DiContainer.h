#pragma once
// The dependency-injection container of the script side: services registered by class, made once (single
// scope) on first resolution, with their inject-marked fields and `Construct` methods filled from the
// container. Services registered under their interfaces as well reach the lifecycle: the container
// initialises them when it starts, ticks them once per frame and disposes of them when it is disposed.
// Main thread only.
//
//     container->Bind<ScoreService>()->AsSingle();                    // as itself
//     container->Bind<IClock>()->To<ServerClock>()->AsSingle();       // interface to implementation
//     container->BindInterfacesAndSelfTo<Autosave>()->AsSingle();     // self plus every interface
//     ScoreService* score = container->Resolve<ScoreService>();

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"
#include "Tarvik/TypeOf.h"

#include <cstdint>

namespace Zorva::Kits
{
// Lifecycle interfaces; disposal is System.IDisposable.
class IInitializable
{
    TARVIK_INTERFACE(IInitializable)

public:
    virtual void Initialize() = 0;

protected:
    ~IInitializable() = default;
};

class ITickable
{
    TARVIK_INTERFACE(ITickable)

public:
    virtual void Tick() = 0;

protected:
    ~ITickable() = default;
};

// Makes and keeps the one instance of a registration.
class SingleProvider final : public Tarvik::Object
{
    TARVIK_CLASS(SingleProvider, Tarvik::Object)

public:
    Tarvik::SystemType* concrete = nullptr;
    Tarvik::String* resourcePath = nullptr; // set: the instance is this settings asset of the resources
    Tarvik::Object* instance = nullptr;
    bool creating = false;  // set while the instance is being made: a cycle back to it is an error
    bool lifecycle = false; // registered under its interfaces: the lifecycle reaches it
};

class DiContainer;

// The registration being described; each call returns the builder for the next.
class BindingBuilder final : public Tarvik::Object
{
    TARVIK_CLASS(BindingBuilder, Tarvik::Object)

public:
    // The class made for the registration (by default the contract itself).
    BindingBuilder* To(Tarvik::SystemType* concrete);
    template <class T> BindingBuilder* To() { return To(Tarvik::TypeOf<T>()); }
    // The instance is the settings asset loaded from the resources under that path (on first resolution)
    // rather than a new object. ArgumentException for an empty path and for a contract that is neither a
    // settings-asset class nor an interface.
    BindingBuilder* FromResource(Tarvik::String* resourcePath);
    // One instance per container, made on first resolution: the only scope there is.
    BindingBuilder* AsSingle();

    SingleProvider* provider = nullptr;
    Tarvik::List<Tarvik::SystemType*>* contracts = nullptr;
};

class DiContainer final : public Tarvik::Object
{
    TARVIK_CLASS(DiContainer, Tarvik::Object)

public:
    DiContainer();

    BindingBuilder* Bind(Tarvik::SystemType* contract);
    template <class T> BindingBuilder* Bind() { return Bind(Tarvik::TypeOf<T>()); }
    // The class under itself and under every interface it implements, its bases' included.
    BindingBuilder* BindInterfacesAndSelfTo(Tarvik::SystemType* concrete);
    template <class T> BindingBuilder* BindInterfacesAndSelfTo()
    {
        return BindInterfacesAndSelfTo(Tarvik::TypeOf<T>());
    }

    bool HasBinding(Tarvik::SystemType* contract);
    // The registrations made (one per Bind, whatever number of contracts it serves).
    int32_t RegistrationCount() const { return m_registrationCount; }
    // The one instance registered under the contract. An unregistered contract, a contract registered
    // twice, a class that cannot be made and a dependency cycle raise InvalidOperationException naming it.
    Tarvik::Object* Resolve(Tarvik::SystemType* contract);
    template <class T> T* Resolve() { return Tarvik::Cast<T>(Resolve(Tarvik::TypeOf<T>())); }

    // Makes an object of the class with its parameterless constructor, then injects it.
    Tarvik::Object* Instantiate(Tarvik::SystemType* concrete);
    // Fills the object's inject-marked fields (base classes first), then calls its inject-marked methods
    // with resolved arguments.
    void Inject(Tarvik::Object* target);

    // Makes every lifecycle registration whose class has a lifecycle interface, then initialises the
    // initialisable ones in registration order. Once.
    void Start();
    // One frame of the tickable services, in registration order.
    void Tick();
    // Disposes of the disposable lifecycle services, last made first. Once.
    void Dispose();

    bool IsStarted() const { return m_started; }

private:
    Tarvik::Object* ProvideInstance(SingleProvider* provider, Tarvik::SystemType* contract);
    // Registrations change only by Bind: until then a contract resolved once answers the same instance.
    // Services are resolved per element and per step, so the answers are kept in a few slots by the
    // contract's address (a slot keeps the last contract mapped to it); every Bind forgets them all.
    struct ResolvedSlot
    {
        Tarvik::SystemType* contract = nullptr;
        Tarvik::Object* instance = nullptr;
    };
    static constexpr int kResolvedSlotBits = 4;
    static int ResolvedSlotOf(const Tarvik::SystemType* contract)
    {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(contract));
        return static_cast<int>((bits * 0x9E3779B97F4A7C15ull) >> (64 - kResolvedSlotBits));
    }
    void ForgetResolved();
    ResolvedSlot m_resolved[1 << kResolvedSlotBits] = {};

    Tarvik::Dictionary<Tarvik::SystemType*, Tarvik::List<SingleProvider*>*>* m_bindings = nullptr;
    Tarvik::List<SingleProvider*>* m_lifecycle = nullptr;
    Tarvik::List<Tarvik::Object*>* m_tickables = nullptr;
    Tarvik::List<Tarvik::Object*>* m_disposables = nullptr;
    int32_t m_registrationCount = 0;
    bool m_started = false;
    bool m_disposed = false;
};
} // namespace Zorva::Kits
