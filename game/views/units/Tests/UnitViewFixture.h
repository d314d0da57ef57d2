#pragma once
// The fixture of the skeletal unit view tests: the board view fixture with the unit view classes as script
// components, units built over a small rig (a red body left of the root, a green arm right of it; skins give
// the arm other colours; every animation the views play lasts half a second), the skeletons stepped as the
// player steps them, pooled stand-ins for the effects and bars, and the sounds asked for.

#include "game/views/pieces/Tests/PieceViewFixture.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/units/CharacterViews.h"
#include "game/views/units/MultiCellUnitView.h"
#include "game/views/units/SkeletalUnitVariants.h"

#include "Platform/Kits/Skeleton/SkeletonAnimation.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"

#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Renderer.h"

#include "Tarvik/Exception.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace unitviewtest
{
using namespace pieceviewtest;
using Zorva::Kits::Skeletons::SkeletonAnimation;

// Every animation any of the views plays; "base" and the idle ones loop when asked to.
inline const std::vector<std::string>& AnimationNames()
{
    static const std::vector<std::string> s_Names = {
        "base",         "hit",        "hurt",         "attack",      "jump",        "idle",        "death",
        "change",       "idle1",      "idle2",        "idle3",       "idle4",       "idle5",       "calm_hurt",
        "rage_hurt",    "calm_idle",  "rage_idle",    "rage_enter",  "rage_exit",   "hit_open",    "hit_shielded",
        "idle_open",    "idle_shielded", "shield_off", "land",       "roar",        "detonate",    "hurt_special",
        "action_a",     "action_b",   "hit_busy",     "state_a",     "state_b",     "rest_a",      "rest_b",
        "cue",          "state_first", "state_second", "dual_idle1", "dual_idle2",  "dual_idle3",  "dual_idle4"};
    return s_Names;
}

// The rig; `extra` names further animations (the special idle, for one).
inline std::string UnitRig(std::initializer_list<const char*> extra = {})
{
    std::string animations;
    std::vector<std::string> names = AnimationNames();
    for (const char* name : extra)
        names.push_back(name);
    for (const std::string& name : names)
        animations += (animations.empty() ? "" : ",\n") + ("\"" + name + "\"") +
                      R"(: {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0}]}}})";
    return R"({
  "bones": [{"name": "root"}, {"name": "child", "parent": "root", "length": 0.5}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"}, {"name": "arm", "bone": "child", "attachment": "arm"}],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"path": "red", "x": -0.5, "width": 0.5, "height": 0.5}},
      "arm": {"arm": {"path": "green", "x": 0.5, "width": 0.5, "height": 0.25}}}},
    {"name": "None"},
    {"name": "Blue", "attachments": {"arm": {"arm": {"path": "blue", "x": 0.5, "width": 0.5, "height": 0.25}}}},
    {"name": "Red", "attachments": {"arm": {"arm": {"path": "red", "x": 0.5, "width": 0.5, "height": 0.25}}}}
  ],
  "animations": {)" + animations + "}\n}";
}

class UnitViewTest : public PieceViewTest
{
protected:
    void SetUp() override
    {
        PieceViewTest::SetUp();
        if (HasFatalFailure())
            return;
        for (Tarvik::Class* klass :
             {UnitView::StaticClass(), MultiCellUnitView::StaticClass(), JumpAttackUnitView::StaticClass(),
              MuzzleShooterView::StaticClass(), ShooterMultiCellView::StaticClass(), KindSkinUnitView::StaticClass(),
              FocusShooterView::StaticClass(), TwoModeUnitView::StaticClass(), ShieldModeUnitView::StaticClass(),
              PlainMultiCellView::StaticClass(), LeapAwayUnitView::StaticClass(),
              SecondaryBarUnitView::StaticClass(), TwoActionUnitView::StaticClass(),
              BusyHitUnitView::StaticClass(), StateRecordUnitView::StaticClass(), CueUnitView::StaticClass(),
              DualStateUnitView::StaticClass(), Zorva::Kits::Skeletons::SkeletonAnimation::StaticClass()})
            m_MonoScripts.push_back(
                CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(klass))->GetInstanceID());
        m_Sounds.clear();
        Game::GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda(
            [this](Tarvik::String* name, int32_t, float) { m_Sounds.push_back(name->ToUtf8()); });
        ZorvaEngine::Random::InitState(5);
    }
    void TearDown() override
    {
        Game::GameAudioManager::Output = nullptr;
        m_Units.clear();
        PieceViewTest::TearDown();
    }

    // A unit of the class over the rig at the origin, its cell (2, 3), playing "base" looping. Multi-cell
    // units get a bar of their own (with a canvas when asked); the object wakes once all is set.
    template <class T> T* NewUnit(const std::string& rig = UnitRig(), bool barCanvas = true)
    {
        GameObject& native = NewGameObject("Unit");
        m_GameObjects.push_back(&native);
        auto* host = skeletontest::ScriptOf<ZorvaEngine::GameObject>(native);
        host->SetActive(false);
        AddComponent<::MeshRenderer>(native);
        std::vector<::Object*> made;
        auto* material =
            skeletontest::ScriptOf<ZorvaEngine::Material>(*Material::CreateMaterial(m_SpritesDefault->GetShader(), 0));
        made.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        auto* component = host->AddComponent<SkeletonAnimation>();
        component->skeletonDataAsset = skeletontest::RigAsset(made, material, rig);
        for (::Object* object : made)
            m_Objects.insert(m_Objects.begin(), object);
        auto* view = host->AddComponent<T>();
        view->skeleton = component;
        view->skeletonRenderer = host->GetComponent<ZorvaEngine::Renderer>();
        view->set_Cell(Vector2Int(2, 3));
        if constexpr (std::is_base_of_v<MultiCellUnitView, T>)
        {
            BarView* bar = NewBar();
            if (barCanvas)
                bar->get_gameObject()->AddComponent<ZorvaEngine::Canvas>();
            bar->get_transform()->SetParent(host->get_transform(), false);
            view->healthBarView = bar;
        }
        host->SetActive(true);
        component->Initialize(false);
        EXPECT_TRUE(component->get_IsValid());
        component->get_AnimationState()->SetAnimation(0, S("base"), true);
        m_Units.push_back(component);
        return view;
    }
    // A bar waiting in the pool under the health bar's key.
    BarView* PoolHealthBar()
    {
        BarView* bar = NewBar();
        bar->set_Name(S(UnitView::kHealthBarName));
        ViewRegistry::Register(bar);
        return bar;
    }
    // Pooled effects under the key, waiting to be taken.
    std::vector<FlyingEffectView*> PoolEffects(const char* key, int count)
    {
        std::vector<FlyingEffectView*> effects;
        for (int i = 0; i < count; ++i)
        {
            auto* effect = Object(key)->AddComponent<FlyingEffectView>();
            ViewRegistry::Register(effect);
            effects.push_back(effect);
        }
        return effects;
    }
    static int Shown(const std::vector<FlyingEffectView*>& effects)
    {
        int shown = 0;
        for (FlyingEffectView* effect : effects)
            shown += effect->get_gameObject()->get_activeSelf() ? 1 : 0;
        return shown;
    }
    // One player frame: time and routines, then each enabled, unfrozen skeleton's update and every late update.
    void Step(double seconds)
    {
        Frame(seconds);
        for (SkeletonAnimation* component : m_Units)
            if (component->get_enabled() && !component->freeze)
            {
                component->Update();
                component->LateUpdate();
            }
    }
    void Run(double seconds, double step = 0.05)
    {
        for (double t = 0; t < seconds - 1e-9; t += step)
            Step(step);
    }
    static std::string Playing(UnitView* view)
    {
        Tarvik::String* name = view->CurrentAnimationName();
        return name == nullptr ? "none" : name->ToUtf8();
    }
    // The class name of the script exception the call raised, empty when none.
    static std::string RaisedBy(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->Name();
        }
        return "";
    }
    int Heard(const std::string& name) const
    {
        int count = 0;
        for (const std::string& s : m_Sounds)
            count += s == name ? 1 : 0;
        return count;
    }

    std::vector<std::string> m_Sounds;
    std::vector<SkeletonAnimation*> m_Units;
};
} // namespace unitviewtest
