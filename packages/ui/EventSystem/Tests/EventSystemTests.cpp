// The event system: which system runs, how it picks and keeps its module, the selection and its guard, the
// order of hits from several raycasters, and the physics queries found (or not) by name.

#include "packages/ui/EventSystem/Tests/EventSystemTestSupport.h"

#include "Runtime/Camera/Camera.h"

#include "Tarvik/Registration.h"

using namespace ZorvaEngine::UI;
using eventtest::ScriptedModule;
using V2 = ZorvaEngine::Vector2;

TARVIK_REGISTER(eventtest::ScriptedInput, eventtest::kTestImage, "UIEventSystemTests", "ScriptedInput") {}
TARVIK_REGISTER(eventtest::AllEvents, eventtest::kTestImage, "UIEventSystemTests", "AllEvents")
{
// The handler list that gives AllEvents its base classes and recording methods is expanded once
// more here, so an interface added to that list is registered without an edit in this file. The
// common handler interface is registered by its own line after it.
#define EVENTTEST_IMPLEMENTS(Interface, Operation, Data) r.Implements<ZorvaEngine::UI::Interface>();
    ZORVA_UI_EVENT_HANDLERS(EVENTTEST_IMPLEMENTS)
#undef EVENTTEST_IMPLEMENTS
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
}
TARVIK_REGISTER(eventtest::ClickOnly, eventtest::kTestImage, "UIEventSystemTests", "ClickOnly")
{
    // Only the click is registered. The press test for ClickOnly relies on this object offering no
    // pointer-down handler.
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
}
TARVIK_REGISTER(eventtest::DropOnly, eventtest::kTestImage, "UIEventSystemTests", "DropOnly")
{
    r.Implements<ZorvaEngine::UI::IDropHandler>();
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
}
TARVIK_REGISTER(eventtest::ScriptedModule, eventtest::kTestImage, "UIEventSystemTests", "ScriptedModule") {}

TEST_F(EventSystemTest, OnlyTheCurrentSystemRunsAndMakingAnotherCurrentRunsItFromTheNextFrame)
{
    EventSystem* first = NewEventSystem("first");
    EventSystem* second = NewEventSystem("second");
    AddModule<ScriptedModule>(first)->wantsActivation = true;
    AddModule<ScriptedModule>(second)->wantsActivation = true;
    EXPECT_EQ(first, EventSystem::get_current());

    // Both systems update in each frame, but only the current one may leave a trace: its first
    // update activates the module, its second processes it. No label is set, so nothing stands
    // between the dot and the space in the expected text.
    for (int frame = 0; frame < 2; ++frame)
    {
        first->Update();
        second->Update();
    }
    EXPECT_EQ((std::vector<std::string>{"first. Activate", "first. Process"}), TakeEvents());

    // The switch itself records nothing, and the first system's module gets no Deactivate. Of the
    // second system's two updates the first only activates and the second processes, which gives
    // the two expected entries.
    EventSystem::set_current(second);
    first->Update();
    second->Update();
    second->Update();
    EXPECT_EQ((std::vector<std::string>{"second. Activate", "second. Process"}), TakeEvents());
}

TEST_F(EventSystemTest, AFrameThatChangesTheModuleProcessesNothingAndAModuleThatStopsWantingStaysCurrent)
{
    EventSystem* system = NewEventSystem("sys");
    ScriptedModule* a = AddModule<ScriptedModule>(system);
    ScriptedModule* b = AddModule<ScriptedModule>(system);
    a->label = "a";
    b->label = "b";
    a->wantsActivation = true;
    system->Update();
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"sys.a Activate", "sys.a Process"}), TakeEvents());

    // No module wants to activate: the current one keeps processing.
    a->wantsActivation = false;
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"sys.a Process"}), TakeEvents());
    EXPECT_EQ(a, system->get_currentInputModule());

    // Now b wants to run and a no longer does, so b takes over although a was added first. The
    // frame of the change holds the old module's Deactivate and the new one's Activate, in that
    // order, and no Process; that comes with the next update.
    b->wantsActivation = true;
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"sys.a Deactivate", "sys.b Activate"}), TakeEvents());
    system->Update();
    EXPECT_EQ((std::vector<std::string>{"sys.b Process"}), TakeEvents());
}

TEST_F(EventSystemTest, SelectionSendsOnlyWhatChangedAndIsGuardedAgainstChangesFromItsOwnEvents)
{
    EventSystem* system = NewEventSystem();
    ZorvaEngine::GameObject* a = UIObject("a", nullptr);
    ZorvaEngine::GameObject* b = UIObject("b", nullptr);
    auto* aEvents = a->AddComponent<eventtest::AllEvents>();
    b->AddComponent<eventtest::AllEvents>();

    system->SetSelectedGameObject(a);
    EXPECT_EQ((std::vector<std::string>{"a Select"}), TakeEvents());
    system->SetSelectedGameObject(a);
    EXPECT_TRUE(TakeEvents().empty()) << "the selected object selected again";
    system->SetSelectedGameObject(nullptr);
    EXPECT_EQ((std::vector<std::string>{"a Deselect"}), TakeEvents());

    // Record stores "a Select" first and then asks for b from inside the event, while the
    // selection of a is still in progress. The nested call must send b nothing, leave a selected
    // and log one message.
    aEvents->selectOnSelect = b;
    system->SetSelectedGameObject(a);
    EXPECT_EQ((std::vector<std::string>{"a Select"}), TakeEvents());
    EXPECT_EQ(a, system->get_currentSelectedGameObject()) << "the nested change is ignored";
    EXPECT_EQ(1, m_Log->Count("b was not selected")) << m_Log->Console();
    // The guard has to be lowered again once the outer call returns, or later selections would be
    // refused as nested ones.
    EXPECT_FALSE(system->get_alreadySelecting());
}

TEST_F(EventSystemTest, WithoutAModuleNoPointerIsOverAnObject)
{
    EventSystem* system = NewEventSystem();
    EXPECT_FALSE(system->IsPointerOverGameObject());
    EXPECT_FALSE(system->IsPointerOverGameObject(3));
}

namespace eventtest
{
// A raycaster whose camera and priorities the test sets; it hits nothing itself.
class FixedRaycaster final : public ZorvaEngine::UI::BaseRaycaster
{
    TARVIK_CLASS(FixedRaycaster, ZorvaEngine::UI::BaseRaycaster)

public:
    // Empty, because the sorting test builds its hits by hand and needs a raycaster only as the
    // hit's module, for the camera it returns.
    void Raycast(ZorvaEngine::UI::PointerEventData*, Tarvik::List<ZorvaEngine::UI::RaycastResult>*) override {}
    ZorvaEngine::Camera* get_eventCamera() override { return camera; }

    ZorvaEngine::Camera* camera = nullptr;
};
} // namespace eventtest

TARVIK_REGISTER(eventtest::FixedRaycaster, eventtest::kTestImage, "UIEventSystemTests", "FixedRaycaster") {}

TEST_F(EventSystemTest, HitsSortByCameraDepthThenLayerOrderDepthDistanceAndIndex)
{
    // The depth is set on the native camera, while the raycaster needs the script object that
    // stands for it, so the lambda returns the latter.
    auto cameraAt = [this](const char* name, float depth)
    {
        ::GameObject& go = NewUIObject(name);
        ::Camera& camera = AddComponent<::Camera>(go);
        camera.SetDepth(depth);
        return Script<ZorvaEngine::Camera>(camera);
    };
    auto raycaster = [this](const char* name, ZorvaEngine::Camera* camera)
    {
        auto* r = UIObject(name, nullptr)->AddComponent<eventtest::FixedRaycaster>();
        r->camera = camera;
        return r;
    };
    BaseRaycaster* deep = raycaster("deep", cameraAt("deepCamera", 2));
    BaseRaycaster* shallow = raycaster("shallow", cameraAt("shallowCamera", 1));
    // Layer, order and depth default to 0, so a case names them only when it is about them;
    // distance and index are given each time.
    auto hit =
        [](BaseRaycaster* module, float distance, float index, int32_t layer = 0, int32_t order = 0, int32_t depth = 0)
    {
        RaycastResult r{};
        r.module = module;
        r.distance = distance;
        r.index = index;
        r.sortingLayer = layer;
        r.sortingOrder = order;
        r.depth = depth;
        return r;
    };
    struct Case
    {
        const char* what;
        RaycastResult a, b;
        int expected; // the sign of Compare(a, b)
    };
    // Several cases set a later key against the one under test. The hit at distance 100 beats the
    // one at 1 because its camera has depth 2 against 1, and sorting order 2 beats 1 although that
    // hit is farther away, 5 against 1. In the last case the layer IDs 11 and 12 differ but have
    // one value, and the expected answer is 0 even though distance and index differ too.
    const Case cases[] = {
        {"the deeper camera's hit first, however far", hit(deep, 100, 0), hit(shallow, 1, 1), -1},
        {"and the other way round", hit(shallow, 1, 0), hit(deep, 100, 1), 1},
        {"one raycaster: the nearer first", hit(deep, 1, 5), hit(deep, 2, 0), -1},
        {"one raycaster, one distance: the smaller index first", hit(deep, 3, 1), hit(deep, 3, 2), -1},
        {"one raycaster: the greater depth first", hit(deep, 5, 0, 0, 0, 1), hit(deep, 1, 1, 0, 0, 7), 1},
        {"the greater sorting order first", hit(deep, 1, 0, 0, 1), hit(deep, 5, 1, 0, 2), 1},
        {"layers of other IDs but one value are equal", hit(deep, 1, 0, 11), hit(deep, 5, 1, 12), 0},
    };
    for (const Case& c : cases)
    {
        const int32_t answer = EventSystem::RaycastComparer(c.a, c.b);
        // Reduces the answer to -1, 0 or 1, so that the comparer may return a difference of any
        // size.
        EXPECT_EQ(c.expected, (answer > 0) - (answer < 0)) << c.what;
    }
}

namespace eventtest
{
// Static queries of the shapes the cache binds, on a class of the tests' own.
struct FakePhysics final : public Tarvik::Object
{
    TARVIK_CLASS(FakePhysics, Tarvik::Object)

public:
    static bool Raycast(ZorvaEngine::Ray, ZorvaEngine::RaycastHit& hit, float distance, int32_t)
    {
        // Half the distance asked for, a value the caller did not pass in, so the test can tell
        // that the hit was written through the reference.
        hit.m_Distance = distance / 2;
        return true;
    }
    static Tarvik::Array<ZorvaEngine::RaycastHit>* RaycastAll(ZorvaEngine::Ray, float distance, int32_t layerMask)
    {
        // The layer mask serves as the number of hits here. With distance 5 and mask 3 the array
        // holds the distances 5, 6 and 7, which shows that both arguments arrived in their places.
        auto* hits = Tarvik::Array<ZorvaEngine::RaycastHit>::New(layerMask);
        for (int32_t i = 0; i < layerMask; ++i)
            (*hits)[i].m_Distance = distance + static_cast<float>(i);
        return hits;
    }
    // The right name with a wrong parameter: not bound.
    static int32_t RaycastNonAlloc(ZorvaEngine::Ray, Tarvik::Array<ZorvaEngine::RaycastHit>*, double, int32_t)
    {
        return 0;
    }
};
} // namespace eventtest

TARVIK_REGISTER(eventtest::FakePhysics, eventtest::kTestImage, "UIEventSystemTests", "FakePhysics")
{
    using eventtest::FakePhysics;
    r.Method("Raycast", &FakePhysics::Raycast);
    r.Method("RaycastAll", &FakePhysics::RaycastAll);
    // Registered although its types do not fit, so that the lookup meets the right name and has to
    // reject it by its parameters.
    r.Method("RaycastNonAlloc", &FakePhysics::RaycastNonAlloc);
}

TEST_F(EventSystemTest, ThePhysicsQueriesAreNullWithoutPhysicsAndBoundByNameAndTypesWhereTheyExist)
{
    // SetUp clears the shared instance, so the first call here makes a fresh cache and the second
    // must return that same one.
    PhysicsQueryCache* cache = PhysicsQueryCache::get_instance();
    EXPECT_EQ(cache, PhysicsQueryCache::get_instance());
    EXPECT_NE(nullptr, cache->raycast3D) << "the engine's 3D physics answers rays";
    EXPECT_NE(nullptr, cache->raycast3DAll);
    EXPECT_NE(nullptr, cache->getRaycastNonAlloc);
    EXPECT_NE(nullptr, cache->raycast2D) << "the engine's 2D physics answers rays";
    EXPECT_NE(nullptr, cache->getRayIntersectionAll) << "the engine's 2D physics answers the ray intersection";
    // Queries are bound one by one: this one stays null while the other 2D queries are found.
    EXPECT_EQ(nullptr, cache->getRayIntersectionAllNonAlloc);

    // Made directly with a 3D class and no 2D class, so the result depends on FakePhysics alone
    // and not on the engine's physics.
    auto* bound = Tarvik::New<PhysicsQueryCache>(Tarvik::ClassOf<eventtest::FakePhysics>(), nullptr);
    // These two are assertions because both queries are invoked below, and a null one would crash
    // the test instead of failing it.
    ASSERT_NE(nullptr, bound->raycast3D);
    ASSERT_NE(nullptr, bound->raycast3DAll);
    EXPECT_EQ(nullptr, bound->getRaycastNonAlloc) << "a parameter of another type";
    EXPECT_EQ(nullptr, bound->raycast2D) << "no 2D physics class";
    EXPECT_EQ(nullptr, bound->getRayIntersectionAll);
    EXPECT_EQ(nullptr, bound->getRayIntersectionAllNonAlloc);

    ZorvaEngine::RaycastHit hit{};
    // 8 goes in and the fake halves it, so 4 must come back.
    EXPECT_TRUE(bound->raycast3D->Invoke(ZorvaEngine::Ray(), hit, 8.0f, -1));
    EXPECT_EQ(4.0f, hit.m_Distance) << "the hit comes back through the reference";
    Tarvik::Array<ZorvaEngine::RaycastHit>* hits = bound->raycast3DAll->Invoke(ZorvaEngine::Ray(), 5.0f, 3);
    ASSERT_NE(nullptr, hits);
    ASSERT_EQ(3, hits->Length());
    EXPECT_EQ(7.0f, (*hits)[2].m_Distance);
}
