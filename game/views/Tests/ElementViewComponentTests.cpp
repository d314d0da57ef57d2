// The element view as a script component over a skeleton child, drawn on Mesa: a press and drag on its 2D
// collider reach its swipe tracker through the 2D raycaster and the event handlers; finished one-shot clips freeze
// the skeleton unless a later clip is current, the attack aims its bone and lifts the sorting, the attention
// and idle routines keep to one running routine, a retired unit leaves its effect at the view or at its
// effect bone by kind and leaves the board, a set-up without state keeps the kind, and the swap step's move
// glides the drawn view to its new cell; a copy of a prefab handed out again is as a new copy is.

#include "game/board/ui/PathMover.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/PooledView.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "game/views/pieces/SwipeTracker.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"
#include "packages/ui/EventSystem/RaycasterRegistry.h"
#include "packages/ui/EventSystem/Raycasters/PhysicsQueryCache.h"
#include "packages/ui/EventSystem/Raycasters/PhysicsRaycaster.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
using namespace Game;
using shaderdraw::Pixel;
using Zorva::Kits::Skeletons::SkeletonAnimation;
using ZorvaEngine::Vector3;

// The test rig with an aim and an effect bone and the view's clips, each 0.1 s long.
std::string ViewRig()
{
    std::string json = skeletontest::RigWith(R"({"name": "child", "parent": "root", "length": 0.5})",
                                             R"({"name": "child", "parent": "root", "length": 0.5},
    {"name": "aim", "parent": "root"},
    {"name": "effect", "parent": "root", "x": 0.75, "y": 0.25})");
    const std::string clip = R"({"bones": {"root": {"translate": [{"time": 0}, {"time": 0.1}]}}})";
    std::string clips;
    for (const char* name : {"base", "attention", "idle_1", "idle_2", "idle_3", "1_attack", "4_attack"})
        clips += std::string("\"") + name + "\": " + clip + ",\n";
    const std::string at = "\"animations\": {";
    json.replace(json.find(at), at.size(), at + clips);
    return json;
}

class ElementViewComponentTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Element View Tests Domain",
            std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage, ZorvaEngine::kUIModuleImage,
                                               ZorvaEngine::kPhysics2DModuleImage});
        m_Script =
            CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(ElementView::StaticClass()))->GetInstanceID();
        m_EffectScript =
            CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(AttachedView::StaticClass()))->GetInstanceID();
        s_Now = 10.0;
        TimeManager::SetRealTimeSource(+[] { return s_Now; });
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->ResetTime(true);
        m_Time->SetMaximumDeltaTime(2.0f);
        m_Time->Update();
        m_Time->Update();
        m_Shader = LoadPlayerDataShader("Sprites-Default.shader");
        ASSERT_NE(nullptr, m_Shader);
        Tarvik::SetTaskClock(&m_Clock);
        // Work posted in a frame runs at its end, as the player's loop drains it.
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        ViewRegistry::NewPool();
        ZorvaEngine::UI::EventSystem::m_EventSystems = nullptr;
        ZorvaEngine::UI::RaycasterRegistry::s_Raycasters = nullptr;
        ZorvaEngine::UI::PhysicsQueryCache::s_Instance = nullptr;
        UnitView::Journal().clear();
        UnitView::Journalling() = true;
    }
    void TearDown() override
    {
        UnitView::Journalling() = false;
        UnitView::Journal().clear();
        // A swipe fires on the project's bus, which the first one made.
        if (Zorva::Kits::ProjectContext::HasInstance())
        {
            ZorvaEngine::GameObject* context = Zorva::Kits::ProjectContext::Get()->get_GameObject();
            Zorva::Kits::ProjectContext::Shutdown();
            if (ZorvaEngine::Object::op_Implicit(context))
                ZorvaEngine::Object::DestroyImmediate(context);
        }
        Zorva::Kits::TweenKit::Clear();
        Tarvik::SetTaskClock(nullptr);
        ViewRegistry::NewPool();
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Made.clear();
        DestroyObjectByInstanceID(m_Script, false);
        DestroyObjectByInstanceID(m_EffectScript, false);
        for (InstanceID id : m_MoreScripts)
            DestroyObjectByInstanceID(id, false);
        ViewRegistry::ClearPrefabs();
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    // A view at (x, y) whose skeleton child stands at its origin, set up with the kind.
    ElementView* View(float x, float y, int32_t kind)
    {
        GameObject& go = NewGameObject("unit");
        m_GameObjects.push_back(&go);
        GameObject& rig = NewGameObject("skeleton");
        SetParent(rig, &go);
        AddComponent<::MeshRenderer>(rig);
        auto* material = skeletontest::ScriptOf<ZorvaEngine::Material>(*Material::CreateMaterial(m_Shader, 0));
        m_Made.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        m_Skeleton = skeletontest::ScriptOf<ZorvaEngine::GameObject>(rig)->AddComponent<SkeletonAnimation>();
        m_Skeleton->skeletonDataAsset = skeletontest::RigAsset(m_Made, material, ViewRig());
        m_Skeleton->Initialize(false);
        auto* view = skeletontest::ScriptOf<ZorvaEngine::GameObject>(go)->AddComponent<ElementView>();
        EXPECT_FALSE(view->get_IsHeadless());
        view->SetPosition(Vector3(x, y, 0));
        view->Setup(Tarvik::Box(kind));
        Frame();
        return view;
    }
    // One frame: the clock, the skeleton's update and mesh, then the posted script work.
    void Frame(double seconds = 1.0 / 60)
    {
        s_Now += seconds;
        m_Time->Update();
        if (m_Skeleton->get_enabled())
        {
            m_Skeleton->Update();
            m_Skeleton->LateUpdate();
        }
        for (int i = 0; i < 4; ++i)
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    }
    void Pass(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 100)
        {
            m_Clock.Advance(100);
            for (int i = 0; i < 4; ++i)
                ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        }
    }
    int Plays(const std::string& clip)
    {
        const std::string line = "view play " + clip + " 1";
        return static_cast<int>(std::count(UnitView::Journal().begin(), UnitView::Journal().end(), line));
    }
    bool Frozen() { return m_Skeleton->freeze && !m_Skeleton->get_enabled(); }
    // The board's element skeleton as the player data ships it, in the colour's skin, standing frozen and
    // disabled at (0, 0) as its prefab has it, under a view that wakes it for every clip. Its page is the board
    // sheet's layout (64-texel cells, colours 1 to 4 on the top row) with each cell flat in its colour of
    // ElementPageColour.
    ElementView* ShippedElement(int32_t colour)
    {
        GameObject& go = NewGameObject("element");
        m_GameObjects.push_back(&go);
        GameObject& rig = NewGameObject("skeleton");
        SetParent(rig, &go);
        AddComponent<::MeshRenderer>(rig);
        Material* native = Material::CreateMaterial(m_Shader, 0);
        m_Made.push_back(native);
        Texture2D* page = CreateObjectFromCode<Texture2D>();
        m_Made.push_back(page);
        EXPECT_TRUE(page->InitTexture(256, 128, 4, 0));
        std::vector<ColorRGBA32> texels(256 * 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
            {
                const int cell = y >= 64 ? x / 64 : 4 + x / 64;
                texels[size_t(y * 256 + x)] = cell < 6 ? ElementPageColour(cell + 1) : ColorRGBA32(0, 0, 0, 0);
            }
        page->SetPixels32(0, texels.data(), int64_t(texels.size()));
        page->SetFilterMode(0);
        page->UploadTexture();
        auto* material = skeletontest::ScriptOf<ZorvaEngine::Material>(*native);
        material->set_mainTexture(skeletontest::ScriptOf<ZorvaEngine::Texture2D>(*page));
        auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<Zorva::Kits::Skeletons::SkeletonDataAsset>();
        m_Made.push_back(static_cast<::Object*>(asset->GetCachedPtr()));
        const auto text = [](const char* file)
        {
            std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/content/player/skeletons/" + file);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        asset->skeletonJSON = skeletontest::RigText(m_Made, "element.json", text("element.json"));
        asset->atlasText = skeletontest::RigText(m_Made, "element.atlas", text("element.atlas"));
        asset->materials = Tarvik::Array<ZorvaEngine::Material*>::New(1);
        (*asset->materials)[0] = material;
        asset->scale = 0.01f;
        m_Skeleton = skeletontest::ScriptOf<ZorvaEngine::GameObject>(rig)->AddComponent<SkeletonAnimation>();
        m_Skeleton->skeletonDataAsset = asset;
        m_Skeleton->initialSkinName = Tarvik::String::New("colour" + std::to_string(colour));
        m_Skeleton->loop = false;
        m_Skeleton->freeze = true;
        m_Skeleton->Initialize(false);
        m_Skeleton->set_enabled(false);
        auto* view = skeletontest::ScriptOf<ZorvaEngine::GameObject>(go)->AddComponent<ElementView>();
        view->AutoUnfreeze = true;
        view->SetPosition(Vector3(0, 0, 0));
        return view;
    }
    static ColorRGBA32 ElementPageColour(int32_t colour)
    {
        return ColorRGBA32(uint8_t(40 * colour), uint8_t(250 - 30 * colour), uint8_t(colour % 2 == 0 ? 200 : 60), 255);
    }
    // An element view of kind 3 with AutoUnfreeze over the rig's skeleton, which waits frozen and disabled on
    // "base" as the shipped ones do, and a hidden selection marker: as a prefab (inactive, never woken) or as
    // a copy of it, active with its skeleton built, as a copy stands when made.
    ElementView* PrefabLike(bool copy)
    {
        GameObject& go = NewGameObject("piece");
        m_GameObjects.push_back(&go);
        auto* host = skeletontest::ScriptOf<ZorvaEngine::GameObject>(go);
        host->SetActive(false);
        GameObject& rig = NewGameObject("skeleton");
        SetParent(rig, &go);
        AddComponent<::MeshRenderer>(rig);
        auto* material = skeletontest::ScriptOf<ZorvaEngine::Material>(*Material::CreateMaterial(m_Shader, 0));
        m_Made.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        auto* skeleton = skeletontest::ScriptOf<ZorvaEngine::GameObject>(rig)->AddComponent<SkeletonAnimation>();
        skeleton->skeletonDataAsset = skeletontest::RigAsset(m_Made, material, ViewRig());
        skeleton->AnimationName = Tarvik::String::New("base");
        skeleton->loop = false;
        skeleton->freeze = true;
        GameObject& marker = NewGameObject("marker");
        SetParent(marker, &go);
        skeletontest::ScriptOf<ZorvaEngine::GameObject>(marker)->SetActive(false);
        auto* view = host->AddComponent<ElementView>();
        view->skeleton = skeleton;
        view->kind = 3;
        view->AutoUnfreeze = true;
        view->SelectionMarker = skeletontest::ScriptOf<ZorvaEngine::GameObject>(marker);
        if (copy)
        {
            host->SetActive(true);
            skeleton->Initialize(false);
        }
        skeleton->set_enabled(false);
        return view;
    }
    // A pooled effect view under the retire effect's key.
    AttachedView* PooledEffect()
    {
        GameObject& go = NewGameObject("UnitRetire");
        m_GameObjects.push_back(&go);
        auto* effect = skeletontest::ScriptOf<ZorvaEngine::GameObject>(go)->AddComponent<AttachedView>();
        ViewRegistry::Register(effect);
        return effect;
    }

    static inline double s_Now = 10.0;
    TimeManager* m_Time = nullptr;
    Shader* m_Shader = nullptr;
    SkeletonAnimation* m_Skeleton = nullptr;
    InstanceID m_Script = kInstanceIDNone;
    InstanceID m_EffectScript = kInstanceIDNone;
    std::vector<InstanceID> m_MoreScripts;
    std::vector<::Object*> m_Made;
    Tarvik::VirtualTaskClock m_Clock;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

Tarvik::String* S(const char* text)
{
    return Tarvik::String::New(text);
}

TEST_F(ElementViewComponentTest, APressAndDragOnTheViewsColliderReachItsSwipeTrackerThroughThe2DRaycaster)
{
    using namespace ZorvaEngine::UI;
    // The main camera (one unit is 32 pixels, the origin at pixel (32, 32)) with the 2D raycaster.
    for (Tarvik::Class* klass : {Physics2DRaycaster::StaticClass()})
        m_MoreScripts.push_back(CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(klass))->GetInstanceID());
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.GetGameObject().SetTag(5);
    auto* raycaster =
        skeletontest::ScriptOf<ZorvaEngine::GameObject>(camera.GetGameObject())->AddComponent<Physics2DRaycaster>();
    ElementView* view = View(0.5f, 0.25f, 1);
    GameObject& unit = *static_cast<::Component*>(view->GetCachedPtr())->GetGameObjectPtr();
    AddComponent<::BoxCollider2D>(unit).SetSize(Vector2f(0.5f, 0.5f));
    std::vector<ZorvaEngine::Vector2Int> raised;
    view->get_Swipe()->add_DirectionChanged(Tarvik::Action<ZorvaEngine::Vector2Int>::FromLambda(
        [&raised](ZorvaEngine::Vector2Int d) { raised.push_back(d); }));

    auto* pointer = Tarvik::New<PointerEventData>(nullptr);
    auto* results = Tarvik::New<Tarvik::List<RaycastResult>>();
    const auto hitAt = [&](float px, float py) -> ZorvaEngine::GameObject*
    {
        pointer->position = ZorvaEngine::Vector2(px, py);
        results->Clear();
        raycaster->Raycast(pointer, results);
        return results->Count() > 0 ? (*results)[0].m_GameObject : nullptr;
    };
    EXPECT_EQ(nullptr, hitAt(32, 32)) << "beside the collider";
    ZorvaEngine::GameObject* pressed = hitAt(48, 40);
    ASSERT_NE(nullptr, pressed) << "over the collider at (0.5, 0.25)";
    EXPECT_EQ(view->get_gameObject(), pressed);
    EXPECT_EQ(view->get_gameObject(),
              ExecuteEvents::ExecuteHierarchy(pressed, pointer, ExecuteEvents::get_pointerDownHandler()));
    // 3 pixels is under the threshold of 0.125 units; 12 pixels down is a swipe down.
    pointer->position = ZorvaEngine::Vector2(48, 37);
    EXPECT_TRUE(ExecuteEvents::Execute(pressed, pointer, ExecuteEvents::get_dragHandler()));
    EXPECT_TRUE(raised.empty());
    pointer->position = ZorvaEngine::Vector2(46, 28);
    ExecuteEvents::Execute(pressed, pointer, ExecuteEvents::get_dragHandler());
    ASSERT_EQ(1u, raised.size());
    EXPECT_EQ(ZorvaEngine::Vector2Int(0, -1), raised[0]);
}

TEST_F(ElementViewComponentTest, AFinishedClipFreezesTheSkeletonUnlessALaterClipIsCurrent)
{
    ElementView* view = View(0, 0, 1);
    EXPECT_EQ(m_Skeleton, view->PlayAnimation(S("base"), false, 1.0f));
    Frame(0.2);
    EXPECT_TRUE(Frozen()) << "the one-shot clip ended";

    // Not forced and without AutoUnfreeze: the clip is set, the skeleton stays frozen.
    view->PlayAnimation(S("idle_1"), false, 1.0f);
    EXPECT_TRUE(Frozen());
    EXPECT_EQ("idle_1", m_Skeleton->get_AnimationState()->GetCurrent(0)->get_Animation()->get_Name()->ToUtf8());

    // Forced: thawed; a clip started in the frame its predecessor completed keeps the skeleton running.
    view->PlayAnimation(S("base"), true, 1.0f);
    EXPECT_FALSE(Frozen());
    s_Now += 0.2;
    m_Time->Update();
    m_Skeleton->Update();
    view->PlayAnimation(S("attention"), false, 1.0f);
    Frame();
    EXPECT_FALSE(Frozen()) << "the completed clip is no longer current";
    Frame(0.2);
    EXPECT_TRUE(Frozen()) << "until the current one ends";

    view->AutoUnfreeze = true;
    view->PlayAnimation(S("idle_2"), false, 1.0f);
    EXPECT_FALSE(Frozen());
}

TEST_F(ElementViewComponentTest, AnAttackAimsItsBoneLiftsItsSortingAndTheIdleRestartResetsTheAim)
{
    ElementView* view = View(2, 3, 1);
    m_Skeleton->get_transform()->set_localPosition(Vector3(0.5f, 0, 0));
    view->Attack(Vector3(5, 7, 9), 2.0f);
    ASSERT_NE(nullptr, view->get_AimBone());
    EXPECT_FLOAT_EQ(2.5f, view->get_AimBone()->get_X()) << "(5 - 2) less the skeleton's own 0.5";
    EXPECT_FLOAT_EQ(4.0f, view->get_AimBone()->get_Y());
    EXPECT_EQ("1_attack", m_Skeleton->get_AnimationState()->GetCurrent(0)->get_Animation()->get_Name()->ToUtf8());
    EXPECT_FLOAT_EQ(2.0f, m_Skeleton->timeScale);
    EXPECT_EQ(ElementView::kAttackSortingOrder, view->get_SkeletonRenderer()->get_sortingOrder());
    EXPECT_TRUE(view->Attacking);

    view->StartIdle();
    EXPECT_FALSE(view->Attacking);
    EXPECT_FLOAT_EQ(0.0f, view->get_AimBone()->get_X());
    EXPECT_FLOAT_EQ(0.0f, view->get_AimBone()->get_Y());
}

TEST_F(ElementViewComponentTest, TheAttentionAndIdleRoutinesEachRunOnceAndEndWhenTheViewIsBusy)
{
    ElementView* view = View(0, 0, 1);
    view->StartAttention();
    view->StartAttention();
    Pass(5000);
    EXPECT_EQ(1, Plays("attention")) << "one routine after two starts";
    Pass(7000);
    EXPECT_EQ(2, Plays("attention")) << "5 s after the 2 s pause";
    view->StopAttention();
    Pass(20000);
    EXPECT_EQ(2, Plays("attention"));

    // The idle routine plays a variant 5 to 14 s after its start and the next at least 5 s later; started
    // twice, only the second routine plays. It ends for good once the view attacks.
    const auto idlePlays = [this] { return Plays("idle_1") + Plays("idle_2") + Plays("idle_3"); };
    ZorvaEngine::Random::InitState(7);
    view->StartIdle();
    view->StartIdle();
    std::vector<int> playedAt; // in tenths of a second
    for (int tenth = 1; tenth <= 600; ++tenth)
    {
        const int before = idlePlays();
        Pass(100);
        if (idlePlays() > before)
            playedAt.push_back(tenth);
        EXPECT_LE(idlePlays() - before, 1) << "two routines played at once";
    }
    ASSERT_GE(playedAt.size(), 2u);
    EXPECT_GE(playedAt[0], 50);
    EXPECT_LE(playedAt[0], 140);
    for (size_t i = 1; i < playedAt.size(); ++i)
        EXPECT_GE(playedAt[i] - playedAt[i - 1], 50) << "a second routine would play in between";
    const int idles = idlePlays();
    view->Attack(Vector3(1, 1, 0), 1.0f);
    view->Attacking = false; // the routine ended at the attack; clearing the flag does not restart it
    Pass(60000);
    EXPECT_EQ(idles, idlePlays());
}

TEST_F(ElementViewComponentTest, APlainPiecesSetupWithoutStateKeepsTheViewsKind)
{
    ElementView* view = View(0, 0, 4);
    EXPECT_NO_THROW(view->Setup(nullptr)) << "the cells' flag refresh sets plain pieces up with no state";
    EXPECT_EQ(4, view->kind);
    view->Setup(Tarvik::Box(int32_t(2)));
    EXPECT_EQ(2, view->kind) << "a state still sets the kind";
}

TEST_F(ElementViewComponentTest, TheSwapStepsMoveGlidesTheViewToItsNewCellInTheSecondsOverTheSpeed)
{
    // One unit is 32 pixels with the origin at pixel (32, 32); the body is drawn half a unit left of the view.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    const Pixel red = {255, 0, 0, 255};
    const Pixel black = {0, 0, 0, 255};
    const struct
    {
        float seconds, speed, arrival;
    } cases[] = {{0.2f, 1.0f, 0.2f}, {0.2f, 2.0f, 0.1f}, {0.2f, 0.0f, 0.2f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at speed " << c.speed);
        ElementView* view = View(0, 0, 1);
        UnitView* unit = view; // as the swap step holds it
        unit->MoveTo(0.75f, 0.0f, c.seconds, c.speed);
        EXPECT_EQ(red, At(Render(camera), 32 - 16, 32)) << "nothing moves before the tweens run";
        Zorva::Kits::TweenKit::Update(c.arrival / 2, c.arrival / 2);
        const float x = view->get_transform()->get_position().x;
        EXPECT_GT(x, 0.0f);
        EXPECT_LT(x, 0.75f) << "gliding, not jumping";
        Zorva::Kits::TweenKit::Update(c.arrival / 2 + 0.001f, c.arrival / 2 + 0.001f);
        EXPECT_EQ(Vector3(0.75f, 0.0f, 0.0f), view->get_transform()->get_position());
        const std::vector<Pixel> frame = Render(camera);
        EXPECT_EQ(black, At(frame, 32 - 16, 32)) << "gone from the old cell";
        EXPECT_EQ(red, At(frame, 32 + 8, 32)) << "drawn at the new one";
        Zorva::Kits::TweenKit::Clear();
        view->get_gameObject()->SetActive(false);
    }
}

// A drawn view's queued path glides leg by leg, and the view counts as headed for the path's end from the start,
// as after a single move: a later settle pass finds it on its cell, and a strike shows its hit where it lands.
TEST_F(ElementViewComponentTest, AQueuedPathGlidesLegByLegAndTheViewIsHeadedForItsEndFromTheStart)
{
    ElementView* view = View(0, 0, 1);
    view->EnqueueMove(ZorvaEngine::Vector2(0.0f, 1.0f), 0.2f);
    view->EnqueueMove(ZorvaEngine::Vector2(1.0f, 1.0f), 0.2f);
    view->PlayMoves();
    EXPECT_EQ(ZorvaEngine::Vector2(1.0f, 1.0f), view->get_Point());
    EXPECT_EQ(Vector3(0.0f, 0.0f, 0.0f), view->get_transform()->get_position()) << "nothing moves before the tweens";
    Zorva::Kits::TweenKit::Update(0.2f + 0.001f, 0.2f + 0.001f);
    const Vector3 half = view->get_transform()->get_position();
    EXPECT_NEAR(0.0f, half.x, 0.01f) << "the first leg goes down its column";
    EXPECT_GT(half.y, 0.9f);
    Zorva::Kits::TweenKit::Update(0.2f + 0.001f, 0.2f + 0.001f);
    EXPECT_EQ(Vector3(1.0f, 1.0f, 1.0f), view->get_transform()->get_position());
    EXPECT_EQ(ZorvaEngine::Vector2(1.0f, 1.0f), view->get_Point());
    view->ClearMoves();
    view->EnqueueMove(ZorvaEngine::Vector2(1.0f, 1.0f), 0.2f);
    EXPECT_EQ(1, view->MoveCount()) << "a cleared queue takes the point again";
    Zorva::Kits::TweenKit::Clear();
}

TEST_F(ElementViewComponentTest, ARetiredUnitLeavesItsEffectByKindSnapsToItsBasePoseAndLeavesTheBoard)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    const Pixel red = {255, 0, 0, 255};
    const Pixel black = {0, 0, 0, 255};
    const struct
    {
        int32_t kind;
        float effectX, effectY; // from the view at (0, 0)
    } cases[] = {{4, 0, 0}, {1, 0.75f, 0.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ElementView* view = View(0, 0, c.kind);
        AttachedView* effect = PooledEffect();
        EXPECT_EQ(red, At(Render(camera), 32 - 16, 32)) << "the body left of the root";
        view->Retire();
        const Vector3 at = effect->get_transform()->get_position();
        EXPECT_NEAR(c.effectX, at.x, 1e-4f);
        EXPECT_NEAR(c.effectY, at.y, 1e-4f);
        EXPECT_EQ(Vector3(ElementView::kParked, ElementView::kParked, ElementView::kParked), view->get_Position());
        EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
        EXPECT_EQ(0, view->get_SkeletonRenderer()->get_sortingOrder());
        Frame(0.05);
        EXPECT_TRUE(Frozen()) << "the base pose at time scale 100 ends within the frame";
        EXPECT_EQ(black, At(Render(camera), 32 - 16, 32)) << "parked off the board";
        view->get_gameObject()->SetActive(false);
    }
}
// A view taken again empties only what its last use filled: its attached children go back to the pool, once; a
// use that attached nothing leaves the pool as it was.
TEST_F(ElementViewComponentTest, AViewTakenAgainGivesBackTheChildrenItsLastUseAttached)
{
    const char* key = "ReusedParent";
    ViewRegistry::s_Prefabs = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>>();
    ViewRegistry::s_Prefabs->Add(S(key), PrefabLike(false));
    ViewRegistry::s_Prefabs->Add(S("Ring"), PrefabLike(false));
    ElementView* view = PrefabLike(true);
    view->set_Key(S(key));
    view->OnSpawn(1);
    view->ShowChild(S("Markers/Ring"), Vector3(0, 1, 0));
    ASSERT_EQ(0, ViewRegistry::get_Pool()->CountOf(S("Ring")));

    for (const int used : {1, 0})
    {
        SCOPED_TRACE(used ? "a use that attached a child" : "a use that attached nothing");
        ViewRegistry::Register(view);
        ViewRegistry::NewPool();
        ASSERT_EQ(view, ViewRegistry::Spawn(S(key), &ElementView::Make));
        EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(S("Ring"))) << "the child is back in the pool, once";
    }
    // The child comes out of the pool for the next use, and back with the view once more.
    view->ShowChild(S("Markers/Ring"), Vector3(0, 1, 0));
    EXPECT_EQ(0, ViewRegistry::get_Pool()->CountOf(S("Ring")));
    ViewRegistry::Register(view);
    ASSERT_EQ(view, ViewRegistry::Spawn(S(key), &ElementView::Make));
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(S("Ring")));
    // The child is a copy made here: gone with the test.
    auto* ring = ViewRegistry::Take<PooledView>(ViewRegistry::get_Pool(), S("Ring"));
    ASSERT_NE(nullptr, ring);
    ZorvaEngine::Object::DestroyImmediate(ring->get_gameObject());
}

TEST_F(ElementViewComponentTest, TheShippedElementSkeletonDrawsEachColoursSkinAndItsClipsMoveItsPixelsOnlyWhilePlaying)
{
    // One unit is 32 pixels with the origin at pixel (32, 32): the body's square (its picture inset two texels
    // in its 64-texel cell) covers pixels 17 to 46 both ways.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    const Pixel black = {0, 0, 0, 255};
    const auto colourOf = [](int32_t colour)
    {
        const ColorRGBA32 c = ElementPageColour(colour);
        return Pixel{c.r, c.g, c.b, 255};
    };
    for (int32_t colour = 1; colour <= 6; ++colour)
    {
        SCOPED_TRACE(colour);
        ElementView* view = ShippedElement(colour);
        const std::vector<Pixel> frame = Render(camera);
        EXPECT_EQ(colourOf(colour), At(frame, 32, 32));
        EXPECT_EQ(colourOf(colour), At(frame, 17, 46)) << "the cell's whole square, not a neighbour's";
        EXPECT_EQ(black, At(frame, 47, 32));
        EXPECT_EQ(black, At(frame, 32, 16));
        view->get_gameObject()->SetActive(false);
    }

    // Each clip's pose at its height covers a pixel beside the body at rest and bares one of it; the skeleton
    // runs only while the clip plays and ends frozen in the rest pose.
    const struct
    {
        const char* clip;
        double peak;
        int coveredX, coveredY, baredX, baredY;
    } clips[] = {{"idle_1", 0.4, 47, 32, 32, 46}, // wider and lower
                 {"idle_2", 0.3, 32, 48, 32, 17}, // lifted
                 {"idle_3", 0.2, 47, 22, 45, 45}, // turned anticlockwise
                 {"attention", 0.15, 47, 32, 47, 32}};
    ElementView* view = ShippedElement(2);
    const Pixel body = colourOf(2);
    for (const auto& c : clips)
    {
        SCOPED_TRACE(c.clip);
        ASSERT_TRUE(Frozen()) << "at rest the skeleton does no frame work";
        std::vector<Pixel> frame = Render(camera);
        EXPECT_EQ(black, At(frame, c.coveredX, c.coveredY));
        const bool bares = c.baredX != c.coveredX || c.baredY != c.coveredY;
        if (bares)
        {
            EXPECT_EQ(body, At(frame, c.baredX, c.baredY));
        }
        view->PlayAnimation(S(c.clip), false, 1.0f);
        EXPECT_FALSE(Frozen()) << "woken without force";
        Frame(c.peak);
        frame = Render(camera);
        EXPECT_EQ(body, At(frame, c.coveredX, c.coveredY));
        if (bares)
        {
            EXPECT_EQ(black, At(frame, c.baredX, c.baredY));
        }
        Frame(1.0);
        Frame();
        EXPECT_TRUE(Frozen());
        frame = Render(camera);
        EXPECT_EQ(black, At(frame, c.coveredX, c.coveredY)) << "back at rest";
        EXPECT_EQ(body, At(frame, 32, 32));
    }
}

TEST_F(ElementViewComponentTest, AShownElementIdlesUntilHiddenOrRetiredAndEachMovesEndStartsItsIdleAgain)
{
    const auto idlePlays = [this] { return Plays("idle_1") + Plays("idle_2") + Plays("idle_3"); };
    ZorvaEngine::Random::InitState(3);
    ElementView* view = ShippedElement(1);
    Pass(30000);
    EXPECT_EQ(0, idlePlays()) << "not shown by the pool yet";
    view->SetActive(true);
    Pass(15000);
    const int shown = idlePlays();
    EXPECT_GE(shown, 1) << "5 to 14 s after it was shown";
    view->SetActive(false);
    Pass(60000);
    EXPECT_EQ(shown, idlePlays()) << "hidden";

    // A move that outlasts the wait ends the routine; its end starts a new one.
    view->SetActive(true);
    view->MoveTo(nullptr, ZorvaEngine::Vector2(1, 0), 40.0f);
    Pass(40000);
    const int moved = idlePlays();
    EXPECT_EQ(shown, moved) << "the routine ended at its first wake during the move";
    Zorva::Kits::TweenKit::Update(40.5f, 40.5f);
    EXPECT_FALSE(view->Moving);
    Pass(15000);
    EXPECT_GE(idlePlays(), moved + 1) << "idling again after the move";

    PooledEffect();
    view->Retire();
    const int retired = idlePlays();
    Pass(60000);
    EXPECT_EQ(retired, idlePlays()) << "parked, shown, but not idling";
}

TEST_F(ElementViewComponentTest,
       APooledCopyOfAPrefabHandedBackMidMoveAndTakenAgainIsAsAFreshCopyAndItsPendingCallsNeverRun)
{
    // The prefab under its key, as the registry's Create loads it; the view and a fresh copy made alike.
    const char* key = "ReusedPiece";
    ViewRegistry::s_Prefabs = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>>();
    ViewRegistry::s_Prefabs->Add(S(key), PrefabLike(false));
    ElementView* view = PrefabLike(true);
    ElementView* fresh = PrefabLike(true);
    view->set_Key(S(key));
    view->OnSpawn(1);
    m_Skeleton = view->get_Skeleton();

    // A level's use: set up as kind 1, an attack and back to idling (the marker stays up), a clip playing
    // thawed at another speed, lifted sorting, turned and scaled as the swap effect is, and three moves on
    // their way: the mover's jump and pause, the queued path and a move with its callback.
    view->Setup(Tarvik::Box(int32_t(1)));
    view->SetPosition(Vector3(0, 0, 0));
    view->Attack(Vector3(2, 1, 0), 2.0f);
    view->StartIdle();
    view->PlayAnimation(S("idle_2"), true, 0.5f);
    view->SetSorting(S(ElementView::kAttackSortingLayer), 9);
    view->get_transform()->set_localRotation(ZorvaEngine::Quaternion::Euler(0, 0, 90));
    view->get_transform()->set_localScale(Vector3(2, 2, 2));
    int completed = 0, arrived = 0;
    view->mover->add_Completed(Tarvik::Action<>::FromLambda([&completed] { ++completed; }));
    view->QueueWaypoint(ZorvaEngine::Vector2(1, 0), -400.0f);
    view->QueueWaypoint(ZorvaEngine::Vector2(1, 1), 0.2f);
    view->PlayQueuedPath();
    view->EnqueueMove(ZorvaEngine::Vector2(0, 1), 0.3f);
    view->PlayMoves();
    view->MoveTo(Tarvik::Action<>::FromLambda([&arrived] { ++arrived; }), ZorvaEngine::Vector2(1, 0), 0.5f);
    Zorva::Kits::TweenKit::Update(0.1f, 0.1f);
    Frame();
    ASSERT_TRUE(view->SelectionMarker->get_activeSelf());
    ASSERT_FALSE(m_Skeleton->freeze);

    // Handed back mid-move; the next level takes it again, placed at the origin.
    ViewRegistry::Register(view);
    ViewRegistry::NewPool();
    ASSERT_EQ(view, ViewRegistry::Spawn(S(key), &ElementView::Make));
    view->SetPosition(Vector3(0, 0, 0));
    fresh->set_Key(S(key));
    fresh->OnSpawn(1);

    SkeletonAnimation* reused = view->get_Skeleton();
    SkeletonAnimation* made = fresh->get_Skeleton();
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(m_Skeleton, reused);
    const auto clip = [](SkeletonAnimation* s)
    {
        Zorva::Kits::Skeletons::TrackEntry* entry = s->get_AnimationState()->GetCurrent(0);
        return entry == nullptr ? std::string("none")
                                : entry->get_Animation()->get_Name()->ToUtf8() + (entry->get_Loop() ? " loop" : "");
    };
    const auto euler = [](ElementView* v) { return v->get_transform()->get_localRotation().get_eulerAngles(); };
    const struct
    {
        const char* what;
        std::string reused, fresh;
    } compared[] = {
        {"kind", std::to_string(view->kind), std::to_string(fresh->kind)},
        {"auto unfreeze", std::to_string(view->AutoUnfreeze), std::to_string(fresh->AutoUnfreeze)},
        {"marker shown", std::to_string(view->SelectionMarker->get_activeSelf()),
         std::to_string(fresh->SelectionMarker->get_activeSelf())},
        {"rotation z", std::to_string(euler(view).z), std::to_string(euler(fresh).z)},
        {"scale", std::to_string(view->get_transform()->get_localScale().x),
         std::to_string(fresh->get_transform()->get_localScale().x)},
        {"clip", clip(reused), clip(made)},
        {"frozen", std::to_string(reused->freeze), std::to_string(made->freeze)},
        {"enabled", std::to_string(reused->get_enabled()), std::to_string(made->get_enabled())},
        {"time scale", std::to_string(reused->timeScale), std::to_string(made->timeScale)},
        {"sorting order", std::to_string(view->get_SkeletonRenderer()->get_sortingOrder()),
         std::to_string(fresh->get_SkeletonRenderer()->get_sortingOrder())},
        {"sorting layer", view->get_SkeletonRenderer()->get_sortingLayerName()->ToUtf8(),
         fresh->get_SkeletonRenderer()->get_sortingLayerName()->ToUtf8()},
        {"drawn", std::to_string(view->get_SkeletonRenderer()->get_enabled()),
         std::to_string(fresh->get_SkeletonRenderer()->get_enabled())},
        {"aim x", std::to_string(view->get_AimBone()->get_X()), std::to_string(fresh->get_AimBone()->get_X())},
    };
    for (const auto& c : compared)
        EXPECT_EQ(c.fresh, c.reused) << c.what;
    EXPECT_EQ("base", clip(made)) << "the prefab's clip, once";
    EXPECT_EQ("1", std::to_string(made->freeze)) << "the prefab's freeze";

    // The earlier use's pause, paths and callbacks never run: the view stays at the origin, idles as it did.
    fresh->get_gameObject()->SetActive(false);
    const int32_t idleGeneration = view->m_IdleGeneration;
    for (int i = 0; i < 20; ++i)
    {
        Zorva::Kits::TweenKit::Update(0.1f, 0.1f);
        Frame(0.1);
    }
    EXPECT_EQ(Vector3(0, 0, 0), view->get_transform()->get_position());
    EXPECT_EQ(0, completed) << "the mover went on after its pause";
    EXPECT_EQ(0, arrived) << "the move's callback ran";
    EXPECT_EQ(idleGeneration, view->m_IdleGeneration) << "a move's end restarted the idle";
    EXPECT_FALSE(view->Moving);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    view->PlayAnimation(S("base"), true, 1.0f);
    Frame();
    const std::vector<Pixel> frame = Render(camera);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(frame, 32 - 16, 32)) << "drawn at the origin, unturned";
    EXPECT_EQ((Pixel{0, 255, 0, 255}), At(frame, 32 + 16, 32)) << "the arm, not the body the old path took there";
}
} // namespace
