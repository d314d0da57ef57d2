/*
 * Builds the one project-wide container on first request and ties its life to a game object that
 * outlasts scenes. Get makes the context, runs the listed installers and starts the container; the
 * kernel component then passes each Update to Tick and its own destruction to Shutdown. A scene
 * injector asks for the context on awakening and has it inject the script components it finds. The
 * installer list and the instance pointer are static state, and Shutdown resets both.
 */
#include "Platform/Kits/Injection/ProjectContext.h"

#include "Platform/Kits/Injection/Installers.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>
#include <vector>

namespace Zorva::Kits
{
namespace
{
// Class records are not script objects: plain memory may list them.
std::vector<Tarvik::Class*>& InstallerClasses()
{
    static std::vector<Tarvik::Class*> s_Classes;
    return s_Classes;
}
} // namespace

ProjectContext* ProjectContext::s_Instance = nullptr;

// The list is read only while Get makes the context, so a class has to be added before the first
// Get. Duplicates are kept, and a class listed twice runs twice.
void ProjectContext::AddInstaller(Tarvik::SystemType* installerType)
{
    if (installerType == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("installerType");
    if (!installerType->TypeClass()->IsSubclassOf(IInstaller::StaticClass()))
        Tarvik::Throw<Tarvik::ArgumentException>("an installer class is expected", "installerType");
    InstallerClasses().push_back(installerType->TypeClass());
}

ProjectContext* ProjectContext::Get()
{
    if (s_Instance != nullptr)
        return s_Instance;
    auto* context = Tarvik::New<ProjectContext>();
    context->m_madeAssets = Tarvik::New<Tarvik::List<ZorvaEngine::Object*>>();
    context->m_container = Tarvik::New<DiContainer>();
    context->m_container->Bind<SignalBus>()->AsSingle();
    // Published before the installers run, so that a service made during installation finds it.
    s_Instance = context;
    context->m_gameObject = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("ProjectContext"));
    // If a scene change destroyed this object, its kernel would shut the whole context down.
    ZorvaEngine::Object::DontDestroyOnLoad(context->m_gameObject);
    for (Tarvik::Class* klass : InstallerClasses())
    {
        // Components and settings assets have to be made through the engine; only a plain class is
        // constructed directly.
        Tarvik::Object* installer = nullptr;
        if (klass->IsSubclassOf(ZorvaEngine::Component::StaticClass()))
            installer = context->m_gameObject->AddComponent(klass->GetSystemType());
        else if (klass->IsSubclassOf(ZorvaEngine::ScriptableObject::StaticClass()))
        {
            ZorvaEngine::ScriptableObject* asset =
                ZorvaEngine::ScriptableObject::CreateInstance(klass->GetSystemType());
            // Component installers go with the game object, but these assets need Shutdown to
            // destroy them.
            if (asset != nullptr)
                context->m_madeAssets->Add(asset);
            installer = asset;
        }
        else
        {
            Tarvik::Exception* error = nullptr;
            installer = Tarvik::NewObjectAndConstruct(klass, &error);
            if (error != nullptr)
                Tarvik::Raise(error);
        }
        if (installer == nullptr)
            Tarvik::Throw<Tarvik::InvalidOperationException>(
                ("Unable to make installer '" + klass->FullName() + "'").c_str());
        // The container is set before the binding step, which registers through it.
        IInstaller* asInstaller = Tarvik::Cast<IInstaller>(installer);
        asInstaller->SetContainer(context->m_container);
        asInstaller->InstallBindings();
    }
    // Starts only after all installers have run, so a service can depend on one registered by a
    // later installer.
    context->m_container->Start();
    context->m_gameObject->AddComponent<ProjectKernel>();
    // The signal bus counts too: installers making 3 and 2 registrations log 6.
    ZorvaEngine::Debug::Log(Tarvik::String::New("Project context started with " +
                                                std::to_string(context->m_container->RegistrationCount()) +
                                                " registrations"));
    return context;
}

// Clears the instance first, so a nested call returns early. The game object is not destroyed
// here; a kernel still on it no longer drives anything.
void ProjectContext::Shutdown()
{
    ProjectContext* context = s_Instance;
    s_Instance = nullptr;
    InstallerClasses().clear();
    if (context == nullptr)
        return;
    // Comes before the assets are destroyed, so services can still use them while being disposed
    // of.
    context->m_container->Dispose();
    for (int32_t i = 0; i < context->m_madeAssets->Count(); ++i)
        ZorvaEngine::Object::DestroyImmediate((*context->m_madeAssets)[i]);
    context->m_madeAssets->Clear();
}

// A component found again by a later call is injected again and its inject-marked methods run
// again, so they must bear repetition.
void ProjectContext::InjectSceneComponents()
{
    Tarvik::Array<ZorvaEngine::Object*>* components =
        ZorvaEngine::Object::FindObjectsOfType(Tarvik::TypeOf<ZorvaEngine::MonoBehaviour>());
    if (components == nullptr)
        return;
    for (int32_t i = 0; i < components->Length(); ++i)
        m_container->Inject((*components)[i]);
}

// Only the kernel on the context's own game object drives it: a kernel component anywhere else (a scene that
// names the class) would tick the services twice a frame and, when its scene goes, shut the context down.
bool ProjectKernel::DrivesContext()
{
    // HasInstance is tested first because Get would otherwise make a new context, even during
    // shutdown.
    return ProjectContext::HasInstance() && ProjectContext::Get()->get_GameObject() == get_gameObject();
}

void ProjectKernel::Update()
{
    if (DrivesContext())
        ProjectContext::Get()->Tick();
}

void ProjectKernel::OnDestroy()
{
    if (DrivesContext())
        ProjectContext::Shutdown();
}

// Makes the context if none exists yet, so the installers have run before the components are
// injected.
void SceneInjector::Awake()
{
    ProjectContext::Get()->InjectSceneComponents();
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::IInstaller, Zorva::Kits::kImage, "Zorva.Kits.Injection", "IInstaller")
{
    r.Method("InstallBindings", &Zorva::Kits::IInstaller::InstallBindings);
}
TARVIK_REGISTER(Zorva::Kits::InstallerBase, Zorva::Kits::kImage, "Zorva.Kits.Injection", "InstallerBase")
{
    // Declares the interface in the metadata, which AddInstaller's class check relies on.
    r.Implements<Zorva::Kits::IInstaller>();
    r.Field("Container", &Zorva::Kits::InstallerBase::Container);
}
TARVIK_REGISTER(Zorva::Kits::ComponentInstallerBase, Zorva::Kits::kImage, "Zorva.Kits.Injection",
                "ComponentInstallerBase")
{
    r.Implements<Zorva::Kits::IInstaller>();
    r.Field("Container", &Zorva::Kits::ComponentInstallerBase::Container);
}
TARVIK_REGISTER(Zorva::Kits::AssetInstallerBase, Zorva::Kits::kImage, "Zorva.Kits.Injection", "AssetInstallerBase")
{
    r.Implements<Zorva::Kits::IInstaller>();
    r.Field("Container", &Zorva::Kits::AssetInstallerBase::Container);
}
TARVIK_REGISTER(Zorva::Kits::ProjectContext, Zorva::Kits::kImage, "Zorva.Kits.Injection", "ProjectContext")
{
    r.Method("get_Container", &Zorva::Kits::ProjectContext::get_Container);
}
TARVIK_REGISTER(Zorva::Kits::ProjectKernel, Zorva::Kits::kImage, "Zorva.Kits.Injection", "ProjectKernel")
{
    // These methods are not virtual, so the engine has to find them by their registered names.
    r.Method("Update", &Zorva::Kits::ProjectKernel::Update);
    r.Method("OnDestroy", &Zorva::Kits::ProjectKernel::OnDestroy);
}
TARVIK_REGISTER(Zorva::Kits::SceneInjector, Zorva::Kits::kImage, "Zorva.Kits.Injection", "SceneInjector")
{
    r.Method("Awake", &Zorva::Kits::SceneInjector::Awake);
}
