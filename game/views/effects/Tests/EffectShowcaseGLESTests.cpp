// The effects showcase on a scene of three child prefabs: stepping wraps both ways and names the selection, a
// spawned looping effect gets its stop timer and clean-up, clearing destroys what was spawned, effects that went
// away leave the list within the clean-up interval, and the switches tint their buttons.

#include "game/views/effects/EffectScripts.h"
#include "game/views/effects/EffectShowcase.h"
#include "game/views/effects/Tests/EffectViewFixture.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "packages/ui/Core/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace effectshowcasetest
{
using namespace Game;
using ZorvaEngine::GameObject;

// Drives the showcase through its public methods and reads the outcome from its texts, its list of
// spawned objects, the button colours and the engine's state. SetUp parents three inactive prefabs
// to one root, adds the showcase to that root, wires its texts and buttons and runs one frame
// before the test body. Sorted by name the prefabs are Glow, Smoke and Sparks, at indexes 0 to 2,
// and only Sparks has particles. TearDown puts back the two global values that the switches
// change.
class EffectShowcaseTest : public effectviewtest::BoardItemViewTest
{
protected:
    void SetUp() override
    {
        BoardItemViewTest::SetUp();
        UseComponents({EffectShowcase::StaticClass(), ParticleStopTimer::StaticClass(),
                       ParticleAutoDestroy::StaticClass()});
        m_Root = NewObject("Showcase");
        // Out of name order: the showcase sorts them.
        for (const char* name : {"Sparks", "Glow", "Smoke"})
        {
            GameObject* prefab = NewObject(name);
            prefab->get_transform()->SetParent(m_Root->get_transform());
            prefab->get_transform()->set_position(ZorvaEngine::Vector3(3, 2, 1));
            prefab->SetActive(false);
        }
        // Sparks was parented first, so it is child 0 here although the showcase lists it last.
        auto* sparks = m_Root->get_transform()->GetChild(0)->get_gameObject();
        sparks->AddComponent<ZorvaEngine::ParticleSystem>()->get_main().set_loop(true);
        m_Showcase = m_Root->AddComponent<EffectShowcase>();
        m_Showcase->nameText = NewObject("Name")->AddComponent<ZorvaEngine::UI::Text>();
        m_Showcase->counterText = NewObject("Counter")->AddComponent<ZorvaEngine::UI::Text>();
        // The list holds the addresses of the fields, so each pass stores its new text in the
        // showcase itself.
        for (ZorvaEngine::UI::Graphic** button :
             {&m_Showcase->slowButtonA, &m_Showcase->slowButtonB, &m_Showcase->orbitButtonA,
              &m_Showcase->orbitButtonB, &m_Showcase->rendererButtonA, &m_Showcase->rendererButtonB})
            *button = NewObject("Button")->AddComponent<ZorvaEngine::UI::Text>();
        // This frame runs with every reference in place. After it the showcase already shows its
        // first entry, which the stepping test relies on.
        Frame(0.1);
    }
    void TearDown() override
    {
        // Both values are global, so a switch left flipped would carry over into the next test.
        Orbiter::orbitEnabled = true;
        ZorvaEngine::Time::set_timeScale(1.0f);
        BoardItemViewTest::TearDown();
    }
    static GameObject* NewObject(const char* name)
    {
        return Tarvik::New<GameObject>(Tarvik::String::New(name));
    }
    std::string Shown(ZorvaEngine::UI::Text* text) { return text->get_text()->ToUtf8(); }

    GameObject* m_Root = nullptr;
    EffectShowcase* m_Showcase = nullptr;
};

TEST_F(EffectShowcaseTest, SteppingWrapsAtBothEndsAndNamesTheSelection)
{
    EXPECT_EQ("Glow", Shown(m_Showcase->nameText));
    EXPECT_EQ("1 / 3", Shown(m_Showcase->counterText));
    // From index 0 a step back wraps to 2, Sparks. The next step forward wraps to 0 and one more
    // reaches 1, Smoke. The counter shows index + 1.
    m_Showcase->Previous();
    EXPECT_EQ(2, m_Showcase->index);
    EXPECT_EQ("Sparks", Shown(m_Showcase->nameText));
    EXPECT_EQ("3 / 3", Shown(m_Showcase->counterText));
    m_Showcase->Next();
    EXPECT_EQ(0, m_Showcase->index);
    m_Showcase->Next();
    EXPECT_EQ("Smoke", Shown(m_Showcase->nameText));
}

TEST_F(EffectShowcaseTest, ALoopingSpawnGetsItsStopTimerAndCleanUpAndClearDestroysEverySpawn)
{
    GameObject* glow = m_Showcase->Spawn();
    // Back from index 0 to 2, so that the second spawn is the looping Sparks.
    m_Showcase->Previous();
    GameObject* sparks = m_Showcase->Spawn();
    ASSERT_EQ(2, m_Showcase->spawned->Count());
    EXPECT_TRUE(sparks->get_activeSelf());
    // The prefab stood at (3, 2, 1): a spawn keeps y and gets 0 for x and z.
    EXPECT_EQ(ZorvaEngine::Vector3(0, 2, 0), sparks->get_transform()->get_position()) << "keeps its height";
    EXPECT_NE(nullptr, sparks->GetComponent<ParticleStopTimer>());
    EXPECT_NE(nullptr, sparks->GetComponent<ParticleAutoDestroy>());
    EXPECT_EQ(nullptr, glow->GetComponent<ParticleStopTimer>()) << "no particles, no timer";

    m_Showcase->Clear();
    EXPECT_EQ(0, m_Showcase->spawned->Count());
    // The list is empty as soon as Clear returns, while the objects are checked a frame later. The
    // local pointers keep their values, so op_Implicit has to tell whether the objects still
    // exist.
    Frame(0.1);
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(glow));
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(sparks));
}

TEST_F(EffectShowcaseTest, EffectsThatWentAwayLeaveTheListWithinFiveSeconds)
{
    GameObject* kept = m_Showcase->Spawn();
    GameObject* gone = m_Showcase->Spawn();
    ZorvaEngine::Object::Destroy(gone);
    Frame(0.1);
    // 16 frames of 0.32 s make 5.12 s, just past the five seconds within which a destroyed entry
    // has to leave the list.
    for (int i = 0; i < 16; ++i)
        Frame(0.32);
    ASSERT_EQ(1, m_Showcase->spawned->Count());
    EXPECT_EQ(kept, (*m_Showcase->spawned)[0]);
}

TEST_F(EffectShowcaseTest, TheSwitchesFlipTheirStateAndDimTheirButtonsWhenOff)
{
    auto* renderer = NewObject("Shown")->AddComponent<ZorvaEngine::SpriteRenderer>();
    m_Showcase->toggledRenderer = renderer;
    m_Showcase->ToggleRenderer();
    EXPECT_FALSE(renderer->get_enabled());
    EXPECT_FLOAT_EQ(EffectShowcase::kOffAlpha, m_Showcase->rendererButtonA->get_color().a);
    EXPECT_FLOAT_EQ(EffectShowcase::kOffAlpha, m_Showcase->rendererButtonB->get_color().a);
    m_Showcase->ToggleRenderer();
    EXPECT_FLOAT_EQ(1.0f, m_Showcase->rendererButtonB->get_color().a);

    m_Showcase->ToggleOrbit();
    EXPECT_FALSE(Orbiter::orbitEnabled);
    EXPECT_FLOAT_EQ(EffectShowcase::kOffAlpha, m_Showcase->orbitButtonA->get_color().a);

    // Slow motion starts off, unlike the renderer and the orbit, so its first toggle leaves its
    // buttons at full alpha and the second one dims them.
    m_Showcase->ToggleSlowMotion();
    EXPECT_FLOAT_EQ(EffectShowcase::kSlowScale, ZorvaEngine::Time::get_timeScale());
    EXPECT_FLOAT_EQ(1.0f, m_Showcase->slowButtonA->get_color().a);
    m_Showcase->ToggleSlowMotion();
    EXPECT_FLOAT_EQ(1.0f, ZorvaEngine::Time::get_timeScale());
    EXPECT_FLOAT_EQ(EffectShowcase::kOffAlpha, m_Showcase->slowButtonB->get_color().a);
}
} // namespace effectshowcasetest
