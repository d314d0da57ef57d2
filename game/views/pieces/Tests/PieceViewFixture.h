/*
 * Builds a small running game around a test and takes it down again in nearly the reverse order.
 * Time comes from separate sources that a test moves itself: Pass moves the task clock, Frame and
 * AdvanceEngine move the engine's clock, and tweens driven through TweenKit::Update follow
 * neither. The helpers make views, sprites and pooled objects from the material and sprites that
 * SetUp prepares, so they work only after it has run. Process-wide state, such as the time source,
 * the view pool and the pause gate, is set afresh for each test.
 */
#pragma once
// The fixture of the board's view tests on Mesa: script images of the game, its kits and packages, the
// view classes as script components, the default sprite material with five flat-colour unit sprites (red,
// green, blue, yellow, white), the board's pause gate and a fresh view pool, the task clock moved by hand,
// and engine frames on a fake clock that run start messages and coroutines.

#include "game/board/model/BoardCell.h"
#include "game/board/steps/BoardDelay.h"
#include "game/meta/BoardBackdropView.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/LinkSegmentView.h"
#include "game/views/effects/EffectViews.h"
#include "game/views/pieces/BarView.h"
#include "game/views/pieces/GroupView.h"
#include "game/views/pieces/MarkerViews.h"
#include "game/views/pieces/PipRow.h"
#include "game/views/pieces/SpecialPieceView.h"
#include "game/views/pieces/TutorialHandView.h"
#include "game/views/units/NeighbourSpriteSet.h"
#include "game/views/units/ScreenSizeFitter.h"
#include "game/views/units/SpriteBoardViews.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/SpriteMask/SpriteMask.h"
#include "ScriptAPI/UI/Canvas.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "game/Tests/SceneCleanup.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Task.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace pieceviewtest
{
using namespace Game;
using shaderdraw::Pixel;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector2Int;
using ZorvaEngine::Vector3;

// Shorthand for the script strings that object names and view keys need.
inline Tarvik::String* S(const char* text)
{
    return Tarvik::String::New(text);
}

// An angle in [0, 360).
inline float Turned(float degrees)
{
    // fmod keeps the sign, so -90 stays -90 and becomes 270 in the next step. A turn read back as
    // 359.9995 is within 0.001 of a full circle and counts as 0, so a tiny rounding error does not
    // look like a turn of 360.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    return std::fabs(a - 360.0f) < 1e-3f ? 0.0f : a;
}

// Base of the board view tests. A derived fixture can add builders of its own, and a test uses the
// protected helpers directly.
class PieceViewTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the shaders, textures and objects made below rely on the render
        // loop it sets up.
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Piece View Tests Domain",
            std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage, ZorvaEngine::kUIModuleImage,
                                               Zorva::Text::kTextImage, ZorvaEngine::kParticleSystemModuleImage,
                                               ZorvaEngine::kSpriteMaskModuleImage,
                                               ZorvaEngine::kAnimationModuleImage,
                                               ZorvaEngine::kPhysics2DModuleImage});
        // Created before the fixture makes objects of its own; TearDown calls DestroyNew on it.
        m_Cleanup.emplace();
        // A script component needs a MonoScript for its class before AddComponent can attach it,
        // so a new view class used in these tests has to join this list. The ids are kept for
        // TearDown to destroy.
        for (Tarvik::Class* klass : {LevelSpriteView::StaticClass(),
                                     CounterSpriteView::StaticClass(),
                                     PipRow::StaticClass(),
                                     GroupView::StaticClass(),
                                     BarView::StaticClass(),
                                     DualBarView::StaticClass(),
                                     NumberPopupView::StaticClass(),
                                     SpecialPieceView::StaticClass(),
                                     ScreenSizeFitter::StaticClass(),
                                     ConnectedSpriteView::StaticClass(),
                                     DecoratedConnectedSpriteView::StaticClass(),
                                     LayeredSpriteView::StaticClass(),
                                     RandomPairSpriteView::StaticClass(),
                                     VariantSpriteView::StaticClass(),
                                     StandaloneSpriteView::StaticClass(),
                                     FlyingEffectView::StaticClass(),
                                     EffectSpawnerView::StaticClass(),
                                     SpriteSwitcherView::StaticClass(),
                                     TutorialHandView::StaticClass(),
                                     BoardBackdropView::StaticClass(),
                                     ParticleEffectView::StaticClass(),
                                     BoardCounterBadge::StaticClass()})
            m_MonoScripts.push_back(
                CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(klass))->GetInstanceID());
        m_SpritesDefault = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
        // A fatal failure here leaves SetUp at once, and the test body does not run.
        ASSERT_NE(nullptr, m_SpritesDefault);
        m_Objects.insert(m_Objects.begin(), m_SpritesDefault);
        // Tests name a sprite by its index in this list: 0 red, 1 green, 2 blue, 3 yellow, 4
        // white. Reordering it changes which pixels and sprites they expect; a new colour belongs
        // at the end.
        const ColorRGBA32 colours[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                       ColorRGBA32(0, 0, 255, 255), ColorRGBA32(255, 255, 0, 255),
                                       ColorRGBA32(255, 255, 255, 255)};
        // The pattern ignores the pixel's position, so each texture is one flat colour; c is
        // captured by value.
        for (const ColorRGBA32& c : colours)
            m_Sprites.push_back(ZorvaEngine::FromScriptingObject<ZorvaEngine::Sprite>(
                GetOrCreateScriptingWrapper(UnitSprite(PatternTexture([c](int, int) { return c; })))));
        // The clock is a member of this fixture, so TearDown has to detach it before the fixture
        // goes.
        Tarvik::SetTaskClock(&m_Clock);
        BoardDelay::Reset();
        BoardDelay::SignalBus = Tarvik::New<Zorva::Kits::SignalBus>();
        // A new pool keeps views registered by an earlier test from being handed out in this one.
        ViewRegistry::NewPool();
        // EngineNow outlives a single test, so it is put back to 100 before the time manager first
        // reads it.
        EngineNow() = 100.0;
        TimeManager::SetRealTimeSource(&FakeNow);
        m_Time = CreateObjectFromCode<TimeManager>();
        // Engine code finds the time and delayed-call managers through these slots, so both are
        // filled before the first frame is advanced.
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        m_Time->ResetTime(true);
        // Past the reset's held frame: frame times follow the clock from here.
        AdvanceEngine(0.1);
        AdvanceEngine(0.1);
    }
    void TearDown() override
    {
        // Lets callbacks still waiting for the end of a frame run while the objects they may refer
        // to exist.
        TriggerEndOfFrameCallbacks();
        // Tweens left over from a test would otherwise go on to write to objects destroyed below.
        TweenKit::Clear();
        BoardDelay::Reset();
        // Detached before the fixture's clock is destroyed, so that the task system keeps no
        // pointer to it.
        Tarvik::SetTaskClock(nullptr);
        // The fixture's own objects (the camera) first: the clean-up would take them too.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        m_Cleanup->DestroyNew();
        for (InstanceID id : m_MonoScripts)
            DestroyObjectByInstanceID(id, false);
        GetRendererScene().ApplyPendingChanges();
        // The engine's record of a routine goes back when its script handle is finalized.
        for (int i = 0; i < 2; ++i)
        {
            // The second round can collect what the finalizers of the first have let go.
            Tarvik::GC::Collect();
            Tarvik::GC::RunPendingFinalizers();
        }
        // Each slot is emptied before its manager is deleted, so the context never holds a
        // dangling pointer.
        SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectAndUnregister(m_Calls);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        // The script domain outlasts the collection and the managers above, since both still deal
        // with script objects.
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    ZorvaEngine::GameObject* Object(const char* name) { return Tarvik::New<ZorvaEngine::GameObject>(S(name)); }
    // Adds a renderer with the shared sprite material and no sprite yet; the caller or the view
    // under test sets one.
    ZorvaEngine::SpriteRenderer* Renderer(ZorvaEngine::GameObject* go)
    {
        auto* renderer = go->AddComponent<ZorvaEngine::SpriteRenderer>();
        renderer->set_sharedMaterial(
            ZorvaEngine::FromScriptingObject<ZorvaEngine::Material>(GetOrCreateScriptingWrapper(m_SpritesDefault)));
        return renderer;
    }
    // The order of the indices is the order of the array, and an index may repeat. It has to lie
    // between 0 and 4.
    Tarvik::Array<ZorvaEngine::Sprite*>* SpriteArray(std::initializer_list<int> indices)
    {
        auto* array = Tarvik::Array<ZorvaEngine::Sprite*>::New(int32_t(indices.size()));
        int32_t i = 0;
        for (int index : indices)
            (*array)[i++] = m_Sprites[size_t(index)];
        return array;
    }
    // A pooled view of the class under the key, drawn by a sprite renderer of the sprite.
    template <class T> T* Pooled(const char* key, int sprite = 0)
    {
        // The key is passed on only as the object's name; Register gets nothing but the view.
        ZorvaEngine::GameObject* go = Object(key);
        auto* view = go->AddComponent<T>();
        Renderer(go)->set_sprite(m_Sprites[size_t(sprite)]);
        ViewRegistry::Register(view);
        return view;
    }
    ZorvaEngine::UI::Slider* NewSlider(const char* name)
    {
        return Object(name)->AddComponent<ZorvaEngine::UI::Slider>();
    }
    // The first count colours in their fixed order, so count may be at most 5.
    Tarvik::List<ZorvaEngine::Sprite*>* SpriteList(int count)
    {
        auto* list = Tarvik::New<Tarvik::List<ZorvaEngine::Sprite*>>();
        for (int i = 0; i < count; ++i)
            list->Add(m_Sprites[size_t(i)]);
        return list;
    }
    static void Drain()
    {
        // One continuation may post another, so several rounds run; a chain of up to eight links
        // finishes in one call.
        for (int i = 0; i < 8; ++i)
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    }
    // Moves the task clock on in steps of 10 ms, running what resumes.
    void Pass(int milliseconds)
    {
        // A time that is no multiple of ten is rounded up: 25 moves the clock by 30. Small steps
        // let a delay that starts in the middle end within the same call.
        for (int t = 0; t < milliseconds; t += 10)
        {
            m_Clock.Advance(10);
            Drain();
        }
    }
    // A bar on a slider and images, pooled under its key; a pooled number popup under each style's key.
    BarView* NewBar()
    {
        ZorvaEngine::GameObject* go = Object("PieceBar");
        auto* bar = go->AddComponent<BarView>();
        bar->slider = NewSlider("slider");
        bar->frameImage = Object("frame")->AddComponent<ZorvaEngine::UI::Image>();
        bar->fillImage = Object("fill")->AddComponent<ZorvaEngine::UI::Image>();
        bar->frameSprite = m_Sprites[0];
        bar->frameSpriteLit = m_Sprites[1];
        bar->fillSprite = m_Sprites[2];
        bar->fillSpriteAlt = m_Sprites[3];
        bar->fillSpriteLit = m_Sprites[4];
        bar->highlight = Object("highlight");
        // Comes after the parts are assigned, as it writes to them: boxed true gives the fill its
        // normal sprite and fills the slider to 1.
        bar->Setup(Tarvik::Box(true));
        return bar;
    }
    NumberPopupView* PoolPopup(const char* key)
    {
        ZorvaEngine::GameObject* go = Object(key);
        auto* popup = go->AddComponent<NumberPopupView>();
        // The text part is in place before the popup enters the pool, from where a view under test
        // may take it at once.
        popup->text = Object("text")->AddComponent<Zorva::Text::RGX_TextBase>();
        ViewRegistry::Register(popup);
        return popup;
    }

    // Static because the time manager takes a plain function as its source, which has no fixture
    // to read from. The reference lets callers set it as well as read it.
    static double& EngineNow()
    {
        static double s_Now = 100.0;
        return s_Now;
    }
    static double FakeNow() { return EngineNow(); }
    void AdvanceEngine(double seconds)
    {
        EngineNow() += seconds;
        m_Time->Update();
        // Works off the fixed steps that the new time made due, so that none is left over for the
        // next call.
        while (m_Time->StepFixedTime())
        {
        }
    }
    // One engine frame of the seconds: its time, then the passes that run start messages and coroutines,
    // ending with the end of the frame.
    void Frame(double seconds)
    {
        // Time moves first, so a delayed call that becomes due with this frame runs in this frame.
        // The end-of-frame passes come last. The task clock and the tweens stay where they are.
        AdvanceEngine(seconds);
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
        TriggerEndOfFrameCallbacks();
    }

    // The fixture owns both managers through raw pointers; TearDown empties their slots and
    // deletes them.
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    // Optional so that it can be created in SetUp, after the script scope, and not together with
    // the fixture.
    std::optional<gametest::SceneCleanup> m_Cleanup;
    std::vector<InstanceID> m_MonoScripts;
    Material* m_SpritesDefault = nullptr;
    std::vector<ZorvaEngine::Sprite*> m_Sprites;
    Tarvik::VirtualTaskClock m_Clock;
};

} // namespace pieceviewtest
