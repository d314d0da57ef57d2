// The container: registrations as self, interface to implementation and self plus interfaces; injection of
// fields and Construct from metadata; the lifecycle; errors named by type; and the project context made on
// first use from its installers and ticked by the player loop's update.

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Injection/Installers.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ResourceManager.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <functional>
#include <string>
#include <vector>

namespace InjectionTests
{
using namespace Zorva::Kits;

// Function-local static, so one list outlives every test in the process. The services append to it
// as they are made, started and disposed, and tests compare its order to check when the container
// acted.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

class IScore
{
    TARVIK_INTERFACE(IScore)

public:
    virtual int32_t Points() = 0;

protected:
    // Protected and non-virtual: code that holds an IScore* cannot delete through it, so the
    // interface never owns the service behind it.
    ~IScore() = default;
};

class ScoreService final : public Tarvik::Object, public IScore
{
    TARVIK_CLASS(ScoreService, Tarvik::Object)

public:
    // One line per instance, so the number of "score made" entries is the number of services
    // built. A second entry would mean AsSingle had not shared the first.
    ScoreService() { Journal().push_back("score made"); }
    int32_t Points() override { return 42; }
};

// Self plus interfaces: initialised at start, ticked each frame, disposed at the end.
class Autosave final : public Tarvik::Object, public IInitializable, public ITickable, public Tarvik::IDisposable
{
    TARVIK_CLASS(Autosave, Tarvik::Object)

public:
    void Initialize() override { Journal().push_back("autosave initialised"); }
    // Counts without writing to the journal, so running frames leaves the order of journal lines
    // undisturbed.
    void Tick() override { ++ticks; }
    void Dispose() override { Journal().push_back("autosave disposed"); }
    int32_t ticks = 0;
};

// Takes services through an interface-typed field, a class-typed field and Construct.
class Board final : public Tarvik::Object
{
    TARVIK_CLASS(Board, Tarvik::Object)

public:
    // The container supplies both arguments by their types. The score is dereferenced without a
    // check, so an unresolvable service has to raise before this call is reached.
    void Construct(SignalBus* bus, IScore* score)
    {
        constructedBus = bus;
        constructedPoints = score->Points();
        // The field starts as null, so this turns true only if injection filled it before calling
        // Construct. The false default also covers a Construct that was never called.
        sawFieldsFirst = scoreField != nullptr;
    }
    IScore* scoreField = nullptr;
    SignalBus* busField = nullptr;
    SignalBus* constructedBus = nullptr;
    int32_t constructedPoints = 0;
    bool sawFieldsFirst = false;
};

class Needy final : public Tarvik::Object
{
    TARVIK_CLASS(Needy, Tarvik::Object)

public:
    // The errors test never registers Autosave, so a registered Needy still fails to resolve, and
    // the message has to name this field's type rather than Needy.
    Autosave* missing = nullptr;
};

class Loop final : public Tarvik::Object
{
    TARVIK_CLASS(Loop, Tarvik::Object)

public:
    // Asks for the very object being made. The container has to notice the cycle and raise, as
    // plain recursion would never end.
    Loop* self = nullptr;
};

// A settings asset that asks for a service.
class GameSettings final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(GameSettings, ZorvaEngine::ScriptableObject)

public:
    IScore* score = nullptr;
};

// A scene component that asks for a service.
class Hud final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Hud, ZorvaEngine::MonoBehaviour)

public:
    IScore* score = nullptr;
};

// An installer that is not a component. It binds what the context tests need: a score known by its
// interface, and an Autosave reachable through its lifecycle interfaces.
class PlainInstaller final : public InstallerBase
{
    TARVIK_CLASS(PlainInstaller, InstallerBase)

public:
    void InstallBindings() override
    {
        Container->Bind<IScore>()->To<ScoreService>()->AsSingle();
        Container->BindInterfacesAndSelfTo<Autosave>()->AsSingle();
    }
};

class SceneInstaller final : public ComponentInstallerBase
{
    TARVIK_CLASS(SceneInstaller, ComponentInstallerBase)

public:
    void InstallBindings() override
    {
        // Leaves a mark so the context test can see that bindings are installed before any service
        // is initialised.
        Journal().push_back("component installer ran");
        // Board also needs IScore, which PlainInstaller binds, and a SignalBus, which neither
        // installer here binds. Resolving a Board from the context therefore draws on
        // registrations from several sources.
        Container->Bind<Board>()->AsSingle();
    }
};
} // namespace InjectionTests

// The namespace and name given here are what error messages print, as 'KitsTests.IScore'. Renaming
// them breaks the expected texts below, whatever the C++ names are.
TARVIK_REGISTER(InjectionTests::IScore, kitstest::kTestImage, "KitsTests", "IScore") {}
TARVIK_REGISTER(InjectionTests::ScoreService, kitstest::kTestImage, "KitsTests", "ScoreService")
{
    // Metadata has to state the interface besides the C++ base list: the ambiguity test binds
    // ScoreService with its interfaces and expects that to count as a registration under IScore.
    r.Implements<InjectionTests::IScore>();
}
TARVIK_REGISTER(InjectionTests::Autosave, kitstest::kTestImage, "KitsTests", "Autosave")
{
    r.Implements<Zorva::Kits::IInitializable>();
    r.Implements<Zorva::Kits::ITickable>();
    r.Implements<Tarvik::IDisposable>();
}
TARVIK_REGISTER(InjectionTests::Board, kitstest::kTestImage, "KitsTests", "Board")
{
    using InjectionTests::Board;
    // The two injected fields are named here one by one. The constructed... members are not
    // registered, so a value in them can only have come from Construct.
    Zorva::Kits::InjectField(r, "scoreField", &Board::scoreField);
    Zorva::Kits::InjectField(r, "busField", &Board::busField);
    r.Method("Construct", &Board::Construct).Attribute<Zorva::Kits::InjectAttribute>();
}
TARVIK_REGISTER(InjectionTests::Needy, kitstest::kTestImage, "KitsTests", "Needy")
{
    Zorva::Kits::InjectField(r, "missing", &InjectionTests::Needy::missing);
}
TARVIK_REGISTER(InjectionTests::Loop, kitstest::kTestImage, "KitsTests", "Loop")
{
    Zorva::Kits::InjectField(r, "self", &InjectionTests::Loop::self);
}
TARVIK_REGISTER(InjectionTests::GameSettings, kitstest::kTestImage, "KitsTests", "GameSettings")
{
    Zorva::Kits::InjectField(r, "score", &InjectionTests::GameSettings::score);
}
TARVIK_REGISTER(InjectionTests::Hud, kitstest::kTestImage, "KitsTests", "Hud")
{
    Zorva::Kits::InjectField(r, "score", &InjectionTests::Hud::score);
}
TARVIK_REGISTER(InjectionTests::PlainInstaller, kitstest::kTestImage, "KitsTests", "PlainInstaller") {}
TARVIK_REGISTER(InjectionTests::SceneInstaller, kitstest::kTestImage, "KitsTests", "SceneInstaller") {}

namespace
{
using namespace InjectionTests;
using Zorva::Kits::DiContainer;
using Zorva::Kits::ProjectContext;

class InjectionTest : public kitstest::KitsTest
{
protected:
    void SetUp() override
    {
        KitsTest::SetUp();
        // Cleared at the start rather than the end, because the fixture's tear-down may destroy a
        // project context after the test body, and that disposal still writes "autosave disposed".
        Journal().clear();
    }
    // The message of the script exception the call raises ("" when none).
    template <class F> static std::string RaisedBy(F&& call)
    {
        // Only script exceptions become text; any other C++ exception escapes and fails the test.
        // The result reads "Class: message", including the "Parameter name" line of an argument
        // error.
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->Name() + std::string(": ") + e.Get()->GetMessage()->ToUtf8();
        }
        return "";
    }
};

TEST_F(InjectionTest, SingleInstanceIsSharedUnderSelfAndEveryInterfaceAndMadeOnFirstResolution)
{
    DiContainer* container = Tarvik::New<DiContainer>();
    container->BindInterfacesAndSelfTo<Autosave>()->AsSingle();
    container->Bind<IScore>()->To<ScoreService>()->AsSingle();
    EXPECT_TRUE(Journal().empty()) << "nothing is made while registering";

    Autosave* autosave = container->Resolve<Autosave>();
    EXPECT_EQ(autosave, container->Resolve<Autosave>());
    // With several bases, an interface pointer has a different address from the object it belongs
    // to. AsObject leads back to the object itself, so the comparison is of identity, not of base
    // offsets.
    EXPECT_EQ(autosave, Tarvik::AsObject(container->Resolve<Zorva::Kits::ITickable>()));
    EXPECT_EQ(autosave, Tarvik::AsObject(container->Resolve<Zorva::Kits::IInitializable>()));
    EXPECT_EQ(autosave, Tarvik::AsObject(container->Resolve<Tarvik::IDisposable>()));

    IScore* score = container->Resolve<IScore>();
    EXPECT_EQ(42, score->Points());
    EXPECT_EQ(score, container->Resolve<IScore>());
    // Two resolutions left one entry. Autosave was resolved as well but wrote nothing, so a bare
    // container makes services without calling Initialize; starting them is the project context's
    // part.
    EXPECT_EQ(std::vector<std::string>{"score made"}, Journal());
    EXPECT_FALSE(container->HasBinding(Tarvik::TypeOf<ScoreService>())) << "bound under the interface only";
}

TEST_F(InjectionTest, FieldsThenConstructReceiveTheirServicesFromMetadata)
{
    DiContainer* container = Tarvik::New<DiContainer>();
    container->Bind<IScore>()->To<ScoreService>()->AsSingle();
    container->Bind<Zorva::Kits::SignalBus>()->AsSingle();
    container->Bind<Board>()->AsSingle();

    // Board is resolved before the bus has been asked for, so the bus is first made as a
    // dependency. The next line must then return that same instance.
    Board* board = container->Resolve<Board>();
    auto* bus = container->Resolve<Zorva::Kits::SignalBus>();
    EXPECT_EQ(bus, board->busField);
    EXPECT_EQ(bus, board->constructedBus);
    // The interface-typed field holds the interface's own address, so calls through it work.
    EXPECT_EQ(container->Resolve<IScore>(), board->scoreField);
    EXPECT_EQ(42, board->scoreField->Points());
    EXPECT_EQ(42, board->constructedPoints);
    EXPECT_TRUE(board->sawFieldsFirst);

    // An object made elsewhere is filled the same way.
    Board* other = Tarvik::New<Board>();
    // This Board never came from a registration: Inject works on an existing object, fills its
    // fields and runs Construct, with the services the container already shares.
    container->Inject(other);
    EXPECT_EQ(bus, other->constructedBus);
}

TEST_F(InjectionTest, ResolutionErrorsNameTheType)
{
    // One container serves all the steps below and its registrations add up, so their order
    // matters: ScoreService, for instance, has to be asked for before anything is bound.
    DiContainer* container = Tarvik::New<DiContainer>();
    EXPECT_EQ("InvalidOperationException: Unable to resolve 'KitsTests.ScoreService': nothing is registered under "
              "that type",
              RaisedBy([&] { container->Resolve<ScoreService>(); }));

    container->Bind<Needy>()->AsSingle();
    EXPECT_EQ("InvalidOperationException: Unable to resolve 'KitsTests.Autosave': nothing is registered under that "
              "type",
              RaisedBy([&] { container->Resolve<Needy>(); }));

    // Equal registrations are not merged, and the second Bind raises nothing. The conflict shows
    // when one service is asked for and two registrations answer.
    container->Bind<IScore>()->To<ScoreService>()->AsSingle();
    container->Bind<IScore>()->To<ScoreService>()->AsSingle();
    EXPECT_EQ("InvalidOperationException: Unable to resolve 'KitsTests.IScore': 2 registrations match where one was "
              "expected",
              RaisedBy([&] { container->Resolve<IScore>(); }));

    container->Bind<Loop>()->AsSingle();
    EXPECT_EQ("InvalidOperationException: Unable to resolve 'KitsTests.Loop': it depends on itself",
              RaisedBy([&] { container->Resolve<Loop>(); }));

    // Bound without To, the interface stands as its own implementation, and there is nothing to
    // instantiate. The message prints the metadata namespace, Zorva.Kits.Injection, not the C++
    // one.
    container->Bind<Zorva::Kits::ITickable>()->AsSingle();
    EXPECT_EQ("InvalidOperationException: Unable to make 'Zorva.Kits.Injection.ITickable': it is not a class with "
              "instances",
              RaisedBy([&] { container->Resolve<Zorva::Kits::ITickable>(); }));
}

TEST_F(InjectionTest, AContractResolvedBeforeAFurtherRegistrationUnderItNoLongerResolves)
{
    const std::string ambiguous =
        "InvalidOperationException: Unable to resolve 'KitsTests.IScore': 2 registrations match where one was expected";
    // The further registration made directly, or under an interface of a class bound with its interfaces.
    const std::function<void(DiContainer*)> registerAgain[] = {
        [](DiContainer* c) { c->Bind<IScore>()->To<ScoreService>()->AsSingle(); },
        [](DiContainer* c) { c->BindInterfacesAndSelfTo<ScoreService>()->AsSingle(); },
    };
    // A fresh container per round keeps the count at 2: one first registration plus the one made
    // by the case. A shared container would reach 3 in the second round.
    for (const auto& again : registerAgain)
    {
        DiContainer* container = Tarvik::New<DiContainer>();
        container->Bind<IScore>()->To<ScoreService>()->AsSingle();
        container->Bind<Zorva::Kits::SignalBus>()->AsSingle();
        // Resolved once before the second registration, so an instance already exists. The
        // container must not go on handing it out after the contract has become ambiguous.
        IScore* score = container->Resolve<IScore>();
        auto* bus = container->Resolve<Zorva::Kits::SignalBus>();
        EXPECT_EQ(score, container->Resolve<IScore>());
        again(container);
        EXPECT_EQ(ambiguous, RaisedBy([&] { container->Resolve<IScore>(); }));
        EXPECT_EQ(ambiguous, RaisedBy([&] { container->Resolve<IScore>(); })) << "and stays so";
        EXPECT_EQ(bus, container->Resolve<Zorva::Kits::SignalBus>()) << "other contracts keep their instance";

        // Another container makes its own.
        DiContainer* other = Tarvik::New<DiContainer>();
        other->Bind<Zorva::Kits::SignalBus>()->AsSingle();
        EXPECT_NE(bus, other->Resolve<Zorva::Kits::SignalBus>());
        EXPECT_EQ("InvalidOperationException: Unable to resolve 'KitsTests.IScore': nothing is registered under that "
                  "type",
                  RaisedBy([&] { other->Resolve<IScore>(); }));
    }
}

TEST_F(InjectionTest, ProjectContextRunsItsInstallersStartsTheLifecycleAndTicksOncePerFrame)
{
    // Installers are given as types and have to be added before the first Get, which makes the
    // context and runs them. HasInstance only asks and creates nothing.
    ProjectContext::AddInstaller(Tarvik::TypeOf<PlainInstaller>());
    ProjectContext::AddInstaller(Tarvik::TypeOf<SceneInstaller>());
    EXPECT_FALSE(ProjectContext::HasInstance());

    ProjectContext* context = ProjectContext::Get();
    EXPECT_EQ(context, ProjectContext::Get());
    // The exact list also shows what did not happen: there is no "score made", since nobody has
    // asked for IScore yet, while Autosave was made at once to be initialised.
    EXPECT_EQ((std::vector<std::string>{"component installer ran", "autosave initialised"}), Journal());
    // The component installer lives on the context's game object, with the kernel.
    EXPECT_NE(nullptr, context->get_GameObject()->GetComponent<SceneInstaller>());

    Autosave* autosave = context->get_Container()->Resolve<Autosave>();
    EXPECT_EQ(0, autosave->ticks);
    for (int frame = 0; frame < 3; ++frame)
        RunBehaviourUpdate();
    EXPECT_EQ(3, autosave->ticks);

    Board* board = context->get_Container()->Resolve<Board>();
    EXPECT_EQ(context->get_Container()->Resolve<Zorva::Kits::SignalBus>(), board->busField);

    // A kernel elsewhere (a scene that names the class) neither ticks the services again nor, when it goes,
    // shuts the context down.
    auto* stray = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Stray"));
    // Three frames have given 3 ticks. One more frame with two kernels present must give 4; if the
    // stray kernel ticked the services too, it would be 5.
    stray->AddComponent<Zorva::Kits::ProjectKernel>();
    RunBehaviourUpdate();
    EXPECT_EQ(4, autosave->ticks);
    ZorvaEngine::Object::DestroyImmediate(stray);
    // Asked before Get, because Get would make a new context if the old one had gone and so hide
    // the loss.
    EXPECT_TRUE(ProjectContext::HasInstance());
    EXPECT_EQ(context, ProjectContext::Get());

    // Destroying the context's game object (as shutdown does) disposes of the container.
    ZorvaEngine::Object::DestroyImmediate(context->get_GameObject());
    EXPECT_FALSE(ProjectContext::HasInstance());
    // Resolving Board has added "score made" in the meantime, so just the last entry is compared.
    EXPECT_EQ("autosave disposed", Journal().back());
}
TEST_F(InjectionTest, SceneInjectorFillsTheSceneComponentsThatAskForServices)
{
    ProjectContext::AddInstaller(Tarvik::TypeOf<PlainInstaller>());
    auto* scene = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Scene"));
    Hud* hud = scene->AddComponent<Hud>();
    EXPECT_EQ(nullptr, hud->score);
    // Adding the component is enough: no frame runs between here and the check. The injector also
    // brings the project context into being, as nothing has called Get so far.
    scene->AddComponent<Zorva::Kits::SceneInjector>();
    // Fatal on failure, since the following lines call through the pointer.
    ASSERT_NE(nullptr, hud->score);
    EXPECT_EQ(42, hud->score->Points());
    EXPECT_EQ(ProjectContext::Get()->get_Container()->Resolve<IScore>(), hud->score);
    ZorvaEngine::Object::DestroyImmediate(scene);
}
TEST_F(InjectionTest, SettingsAssetComesFromTheResourcesUnderItsPathWhenFirstResolved)
{
    ResourceManager* resources = CreateObjectFromCode<ResourceManager>();
    SetManagerInSlot(ManagerContext::kResourceManager, resources);
    GameSettings* asset = ZorvaEngine::ScriptableObject::CreateInstance<GameSettings>();
    // The resource manager stores engine objects, so it is given the native object behind the
    // script asset. The key is lower case while the binding below asks for "Settings/Game", so the
    // lookup must not depend on case.
    resources->AddResource("settings/game", PPtr<::Object>(static_cast<::Object*>(asset->GetCachedPtr())));

    DiContainer* container = Tarvik::New<DiContainer>();
    container->Bind<IScore>()->To<ScoreService>()->AsSingle();
    container->Bind<GameSettings>()->FromResource(Tarvik::String::New("Settings/Game"))->AsSingle();
    // The very asset that was added comes back, not a copy, and its score field has been filled
    // although the container did not create it.
    EXPECT_EQ(asset, container->Resolve<GameSettings>());
    EXPECT_EQ(42, asset->score->Points()) << "the asset is injected like any made object";
    DiContainer* other = Tarvik::New<DiContainer>();
    // A path with nothing behind it is accepted at registration and fails on resolution, with the
    // path quoted as it was written. An empty path or an unsuitable class, below, raises in
    // FromResource already.
    other->Bind<GameSettings>()->FromResource(Tarvik::String::New("Settings/Missing"))->AsSingle();
    EXPECT_EQ("InvalidOperationException: Unable to resolve 'KitsTests.GameSettings': no such settings asset at "
              "\"Settings/Missing\" in the resources",
              RaisedBy([&] { other->Resolve<GameSettings>(); }));

    EXPECT_EQ("ArgumentException: a resource path is expected\nParameter name: resourcePath",
              RaisedBy([&] { container->Bind<GameSettings>()->FromResource(Tarvik::String::New("")); }));
    EXPECT_EQ("ArgumentException: 'KitsTests.ScoreService' is neither a settings asset nor an interface\n"
              "Parameter name: resourcePath",
              RaisedBy([&] { container->Bind<ScoreService>()->FromResource(Tarvik::String::New("Settings/Game")); }));

    ZorvaEngine::Object::DestroyImmediate(asset);
    // The slot is emptied before the manager is deleted, so the manager context never points at a
    // destroyed object.
    SetManagerInSlot(ManagerContext::kResourceManager, nullptr);
    DeleteObjectAndUnregister(resources);
}
} // namespace
