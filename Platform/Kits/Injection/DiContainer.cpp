/*
 * Registers services under contract types, makes each when it is first needed, and fills objects
 * with the services their metadata asks for. Bind stores a provider; Resolve finds it,
 * ProvideInstance makes or loads its object, and Inject calls Resolve again for that object's
 * marked fields and method parameters, so one request can build a whole graph. Providers hold the
 * finished instances, and each Bind empties the slot cache in front of them. Start gathers the
 * services that Tick and Dispose work on.
 */
#include "Platform/Kits/Injection/DiContainer.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Zorva::Kits
{
namespace
{
using Tarvik::Class;
using Tarvik::Object;
using Tarvik::SystemType;

[[noreturn]] void Fail(const std::string& message)
{
    Tarvik::Throw<Tarvik::InvalidOperationException>(message.c_str());
}

std::string NameOf(Class* klass)
{
    return klass->FullName();
}

// What injection does to objects of one class, read once from its metadata.
struct InjectionPlan
{
    struct FieldStep
    {
        const Tarvik::Field* field;
        // Null means the service's own address goes into the field unchanged.
        void* (*adjust)(Object* service);
    };
    std::vector<FieldStep> fields;
    std::vector<const Tarvik::Method*> methods;
};

// Inject holds the returned reference while nested injections add more plans. That works because
// unordered_map keeps its elements in place as it grows; a container that moves them would break
// it.
const InjectionPlan& PlanFor(Class* klass)
{
    // Class records live for the process and hold no script objects, so plain memory keeps the plans.
    static std::unordered_map<const Class*, InjectionPlan> s_Plans;
    auto found = s_Plans.find(klass);
    if (found != s_Plans.end())
        return found->second;
    std::vector<Class*> chain;
    for (Class* c = klass; c != nullptr; c = c->GetParent())
        chain.push_back(c);
    InjectionPlan plan;
    Class* inject = InjectAttribute::StaticClass();
    // Read backwards to put base members first: for C derived from B derived from A the chain
    // holds C, B, A and is walked A, B, C.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        (*it)->EnsureDescribed();
        for (Tarvik::Field* field : (*it)->Fields())
        {
            const Tarvik::CustomAttributes* attributes = field->Attributes();
            if (field->IsStatic() || attributes == nullptr || !attributes->Has(inject))
                continue;
            // Only the function pointer is copied; the attribute is a script object and must not
            // be kept in plain memory.
            auto* attribute = static_cast<InjectAttribute*>(attributes->Get(inject));
            plan.fields.push_back({field, attribute->adjust});
        }
        for (Tarvik::Method* method : (*it)->Methods())
        {
            const Tarvik::CustomAttributes* attributes = method->Attributes();
            if (!method->IsStatic() && attributes != nullptr && attributes->Has(inject))
                plan.methods.push_back(method);
        }
    }
    return s_Plans.emplace(klass, std::move(plan)).first->second;
}

// Recursion adds the interfaces that an interface itself extends. The Contains test stops one
// reached by two paths from being registered twice, which Resolve would report as ambiguous.
void CollectInterfaces(Class* klass, Tarvik::List<SystemType*>* out)
{
    for (Class* c = klass; c != nullptr; c = c->GetParent())
    {
        c->EnsureDescribed();
        for (Class* iface : c->Interfaces())
        {
            SystemType* type = iface->GetSystemType();
            if (!out->Contains(type))
            {
                out->Add(type);
                CollectInterfaces(iface, out);
            }
        }
    }
}
} // namespace

// Whether the class fits the contract is tested only in ProvideInstance, so a mismatch shows at
// the first resolution, not here.
BindingBuilder* BindingBuilder::To(SystemType* concrete)
{
    if (concrete == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("concrete");
    provider->concrete = concrete;
    return this;
}

// Checks all contracts before storing the path, so a rejected call leaves the provider as it was.
// A missing asset is reported only on resolution.
BindingBuilder* BindingBuilder::FromResource(Tarvik::String* resourcePath)
{
    if (Tarvik::String::IsNullOrEmpty(resourcePath))
        Tarvik::Throw<Tarvik::ArgumentException>("a resource path is expected", "resourcePath");
    for (SystemType* contract : *contracts)
    {
        Class* klass = contract->TypeClass();
        if (!klass->IsInterface() && !klass->IsSubclassOf(ZorvaEngine::ScriptableObject::StaticClass()))
            Tarvik::Throw<Tarvik::ArgumentException>(
                ("'" + NameOf(klass) + "' is neither a settings asset nor an interface").c_str(), "resourcePath");
    }
    provider->resourcePath = resourcePath;
    return this;
}

// Changes nothing: a provider keeps one instance whether or not this is called.
BindingBuilder* BindingBuilder::AsSingle()
{
    return this;
}

// A contract maps to a list of providers so that Bind can accept a second registration and Resolve
// can report it.
DiContainer::DiContainer()
    : m_bindings(Tarvik::New<Tarvik::Dictionary<SystemType*, Tarvik::List<SingleProvider*>*>>()),
      m_lifecycle(Tarvik::New<Tarvik::List<SingleProvider*>>()), m_tickables(Tarvik::New<Tarvik::List<Object*>>()),
      m_disposables(Tarvik::New<Tarvik::List<Object*>>())
{
}

void DiContainer::ForgetResolved()
{
    for (ResolvedSlot& slot : m_resolved)
        slot = {};
}

BindingBuilder* DiContainer::Bind(SystemType* contract)
{
    if (contract == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("contract");
    // A second registration under a resolved contract makes its resolution fail from now on.
    ForgetResolved();
    auto* builder = Tarvik::New<BindingBuilder>();
    builder->provider = Tarvik::New<SingleProvider>();
    builder->provider->concrete = contract;
    builder->contracts = Tarvik::New<Tarvik::List<SystemType*>>();
    builder->contracts->Add(contract);
    Tarvik::List<SingleProvider*>* providers = nullptr;
    if (!m_bindings->TryGetValue(contract, providers))
    {
        providers = Tarvik::New<Tarvik::List<SingleProvider*>>();
        m_bindings->Add(contract, providers);
    }
    providers->Add(builder->provider);
    ++m_registrationCount;
    return builder;
}

// One provider serves the class and its interfaces, so all these contracts share one object. Two
// services with a common interface make it ambiguous for Resolve, but Start reaches both through
// m_lifecycle.
BindingBuilder* DiContainer::BindInterfacesAndSelfTo(SystemType* concrete)
{
    BindingBuilder* builder = Bind(concrete);
    builder->provider->lifecycle = true;
    m_lifecycle->Add(builder->provider);
    CollectInterfaces(concrete->TypeClass(), builder->contracts);
    // Index 0 is the class itself, already registered by Bind. For a class implementing two
    // interfaces, only indices 1 and 2 are added here.
    for (int32_t i = 1; i < builder->contracts->Count(); ++i)
    {
        SystemType* contract = (*builder->contracts)[i];
        Tarvik::List<SingleProvider*>* providers = nullptr;
        if (!m_bindings->TryGetValue(contract, providers))
        {
            providers = Tarvik::New<Tarvik::List<SingleProvider*>>();
            m_bindings->Add(contract, providers);
        }
        providers->Add(builder->provider);
    }
    return builder;
}

// Also true for a contract with several registrations, which Resolve would refuse.
bool DiContainer::HasBinding(SystemType* contract)
{
    return contract != nullptr && m_bindings->ContainsKey(contract);
}

Object* DiContainer::Resolve(SystemType* contract)
{
    if (contract == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("contract");
    // An unused slot has a null contract and cannot match, since null was refused above.
    ResolvedSlot& slot = m_resolved[ResolvedSlotOf(contract)];
    if (slot.contract == contract)
        return slot.instance;
    Tarvik::List<SingleProvider*>* providers = nullptr;
    if (!m_bindings->TryGetValue(contract, providers))
        Fail("Unable to resolve '" + NameOf(contract->TypeClass()) + "': nothing is registered under that type");
    if (providers->Count() > 1)
        Fail("Unable to resolve '" + NameOf(contract->TypeClass()) + "': " + std::to_string(providers->Count()) +
             " registrations match where one was expected");
    // Making the instance may run script code that calls Bind. If the count goes from 5 to 6
    // meanwhile, the instance is returned but not cached, and the next call checks the provider
    // list again.
    const int32_t registrations = m_registrationCount;
    Object* instance = ProvideInstance((*providers)[0], contract);
    // Kept once made, unless making it registered more: a resolution that raised is asked again, and so is
    // one that a registration made meanwhile may have made ambiguous.
    if (registrations == m_registrationCount)
        m_resolved[ResolvedSlotOf(contract)] = {contract, instance};
    return instance;
}

// Stores the instance only after injection has finished, so the container does not hand out a
// half-filled object. If A needs B and B needs A, resolving A marks A, then B; the second request
// for A finds the mark without an instance and fails.
Object* DiContainer::ProvideInstance(SingleProvider* provider, SystemType* contract)
{
    if (provider->instance != nullptr)
        return provider->instance;
    if (provider->creating)
        Fail("Unable to resolve '" + NameOf(contract->TypeClass()) + "': it depends on itself");
    Class* concrete = provider->concrete->TypeClass();
    if (!concrete->IsSubclassOf(contract->TypeClass()))
        Fail("Unable to resolve '" + NameOf(contract->TypeClass()) + "': '" + NameOf(concrete) +
             "' is not of that type");
    provider->creating = true;
    try
    {
        if (provider->resourcePath != nullptr)
        {
            Object* asset = ZorvaEngine::Resources::Load(provider->resourcePath, provider->concrete);
            if (asset == nullptr || !asset->GetClass()->IsSubclassOf(contract->TypeClass()))
                Fail("Unable to resolve '" + NameOf(contract->TypeClass()) + "': no such settings asset at \"" +
                     provider->resourcePath->ToUtf8() + "\" in the resources");
            Inject(asset);
            provider->instance = asset;
        }
        else
            provider->instance = Instantiate(provider->concrete);
    }
    catch (...)
    {
        // Left set, the mark would make the next attempt report a dependency cycle instead of
        // trying again.
        provider->creating = false;
        throw;
    }
    provider->creating = false;
    return provider->instance;
}

// Records nothing in the container: a direct caller gets a new object each time, while
// ProvideInstance keeps the one it receives.
Object* DiContainer::Instantiate(SystemType* concrete)
{
    if (concrete == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("concrete");
    Class* klass = concrete->TypeClass();
    if (klass->IsInterface() || klass->IsAbstract() || klass->IsValueType())
        Fail("Unable to make '" + NameOf(klass) + "': it is not a class with instances");
    Tarvik::Exception* error = nullptr;
    Object* object = Tarvik::NewObjectAndConstruct(klass, &error);
    if (error != nullptr)
        Tarvik::Raise(error);
    if (object == nullptr)
        Fail("Unable to make '" + NameOf(klass) + "'");
    Inject(object);
    return object;
}

void DiContainer::Inject(Object* target)
{
    if (target == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("target");
    const InjectionPlan& plan = PlanFor(target->GetClass());
    for (const InjectionPlan::FieldStep& step : plan.fields)
    {
        Object* service = Resolve(step.field->GetType()->GetClass()->GetSystemType());
        // The raw write below converts nothing, so an interface-typed field must get its adjusted
        // address here or calls through it would go wrong.
        void* stored = step.adjust != nullptr ? step.adjust(service) : service;
        *reinterpret_cast<void**>(reinterpret_cast<char*>(target) + step.field->Offset()) = stored;
    }
    // Runs after the fields are set, so these methods may use them, including those of derived
    // classes.
    for (const Tarvik::Method* method : plan.methods)
    {
        // Holds script objects across further Resolve calls, which can allocate, hence the
        // collector's allocator instead of plain memory.
        std::vector<Object*, Tarvik::GcAllocator<Object*>> arguments;
        for (int32_t i = 0; i < method->ParamCount(); ++i)
            arguments.push_back(Resolve(method->ParamType(i)->GetClass()->GetSystemType()));
        Tarvik::Exception* error = nullptr;
        Tarvik::InvokeConverted(method, target, arguments.data(), static_cast<int32_t>(arguments.size()), &error);
        if (error != nullptr)
            Tarvik::Raise(error);
    }
}

// Makes the services in one pass and initialises them in another, so each Initialize finds the
// others made. It bypasses Resolve, so contracts with several registrations do not stop it.
void DiContainer::Start()
{
    if (m_started)
        return;
    // Set before the work, so a service calling Start while being made does not begin a second
    // pass.
    m_started = true;
    Tarvik::List<Object*>* initializables = Tarvik::New<Tarvik::List<Object*>>();
    // The count is read on each turn, so a registration added while a service is being made is
    // reached too.
    for (int32_t i = 0; i < m_lifecycle->Count(); ++i)
    {
        SingleProvider* provider = (*m_lifecycle)[i];
        Class* klass = provider->concrete->TypeClass();
        const bool initializable = klass->IsSubclassOf(IInitializable::StaticClass());
        const bool tickable = klass->IsSubclassOf(ITickable::StaticClass());
        const bool disposable = klass->IsSubclassOf(Tarvik::IDisposable::StaticClass());
        if (!initializable && !tickable && !disposable)
            continue;
        Object* instance = ProvideInstance(provider, provider->concrete);
        if (initializable)
            initializables->Add(instance);
        if (tickable)
            m_tickables->Add(instance);
        if (disposable)
            m_disposables->Add(instance);
    }
    for (Object* instance : *initializables)
        Tarvik::Cast<IInitializable>(instance)->Initialize();
}

// Does nothing before Start has filled the list. A service that disposes of the container during
// its tick empties the list, which ends this loop.
void DiContainer::Tick()
{
    for (int32_t i = 0; i < m_tickables->Count(); ++i)
        Tarvik::Cast<ITickable>((*m_tickables)[i])->Tick();
}

// Walks the list backwards: services registered as A, B, C and gathered by Start are disposed of
// as C, B, A.
void DiContainer::Dispose()
{
    if (m_disposed)
        return;
    // Set first, so a service that calls back into this method does not restart the loop.
    m_disposed = true;
    for (int32_t i = m_disposables->Count() - 1; i >= 0; --i)
        Tarvik::Cast<Tarvik::IDisposable>((*m_disposables)[i])->Dispose();
    m_tickables->Clear();
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::IInitializable, Zorva::Kits::kImage, "Zorva.Kits.Injection", "IInitializable")
{
    r.Method("Initialize", &Zorva::Kits::IInitializable::Initialize);
}
TARVIK_REGISTER(Zorva::Kits::ITickable, Zorva::Kits::kImage, "Zorva.Kits.Injection", "ITickable")
{
    r.Method("Tick", &Zorva::Kits::ITickable::Tick);
}
TARVIK_REGISTER(Zorva::Kits::InjectAttribute, Zorva::Kits::kImage, "Zorva.Kits.Injection", "InjectAttribute") {}
TARVIK_REGISTER(Zorva::Kits::SingleProvider, Zorva::Kits::kImage, "Zorva.Kits.Injection", "SingleProvider") {}
TARVIK_REGISTER(Zorva::Kits::BindingBuilder, Zorva::Kits::kImage, "Zorva.Kits.Injection", "BindingBuilder")
{
    using Zorva::Kits::BindingBuilder;
    r.Method("FromResource", &BindingBuilder::FromResource);
    r.Method("AsSingle", &BindingBuilder::AsSingle);
}
TARVIK_REGISTER(Zorva::Kits::DiContainer, Zorva::Kits::kImage, "Zorva.Kits.Injection", "DiContainer")
{
    using Zorva::Kits::DiContainer;
    // The cast selects the overload taking a type, because Resolve also has a template form.
    r.Method("Resolve", static_cast<Tarvik::Object* (DiContainer::*)(Tarvik::SystemType*)>(&DiContainer::Resolve));
    r.Method("Inject", &DiContainer::Inject);
}
