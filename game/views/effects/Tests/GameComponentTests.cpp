// The small screen components beside the board views: the character-set validator's length and set, the
// text bubble's sides and the reward icons' slots, on the UI package's canvas fixture.

#include "ScriptAPI/Core/SpriteRenderer.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/effects/GameComponents.h"
#include "game/views/effects/HitCountSpriteView.h"

#include "Platform/Kits/KitsImage.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace Game;
using ZorvaEngine::Vector2;

// Builds each component in code, calls it directly and compares its public state with a table of
// cases or a short sequence of expected values. Units and Allowed carry the validator's character
// set in and out as UTF-16 strings. The reward slot tests extend the common fixture with a view of
// eight icons and a helper that turns the icons' parents into slot names. The sound output is a
// static shared by the tests, so the common TearDown clears it.
Tarvik::Array<char16_t>* Units(const std::u16string& text)
{
    auto* array = Tarvik::Array<char16_t>::New(int32_t(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        (*array)[int32_t(i)] = text[i];
    return array;
}

// Reads the array in its stored order, so a comparison with the result checks sorting and
// duplicates as well as membership.
std::u16string Allowed(CharacterSetValidator* validator)
{
    std::u16string out;
    for (int32_t i = 0; i < validator->allowed->Length(); ++i)
        out += (*validator->allowed)[i];
    return out;
}

class GameComponentTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage, ZorvaEngine::kAnimationModuleImage};
    }
    void TearDown() override
    {
        // The slot test installs a lambda that refers to a vector on its own stack. It must not
        // stay reachable once that test has returned.
        GameAudioManager::Output = nullptr;
        ImageTest::TearDown();
    }
};

TEST_F(GameComponentTest, TheValidatorTakesAllowedCharactersUpToOneBeyondItsLength)
{
    auto* validator = ZorvaEngine::ScriptableObject::CreateInstance<CharacterSetValidator>();
    ASSERT_NE(nullptr, validator);
    validator->maxLength = 3;
    // Given out of order on purpose: "cab" has to be stored as "abc", and the later "ba" must not
    // add second copies.
    validator->AddAllowed(Units(u"cab"));
    EXPECT_EQ(u"abc", Allowed(validator)) << "kept sorted";
    validator->AddAllowed(Units(u"ba"));
    EXPECT_EQ(u"abc", Allowed(validator)) << "characters already there change nothing";

    struct Case
    {
        const char* text;
        char16_t unit;
        char16_t answer;
        const char* after;
    };
    // With maxLength 3 the refusal starts at a length above 3. "abc" has length 3 and grows to
    // "abca"; "abca" has length 4 and takes nothing more, even though b is in the set.
    const Case cases[] = {
        {"", u'a', u'a', "a"},
        {"abc", u'a', u'a', "abca"}, // exactly maxLength still takes one more
        {"abca", u'b', 0, "abca"},   // longer than maxLength
        {"ab", u'z', 0, "ab"},       // outside the set
    };
    for (const Case& c : cases)
    {
        Tarvik::String* text = Tarvik::String::New(c.text);
        // The caret starts beyond the end of these texts, and the expected texts show that an
        // accepted character goes to the end whatever the caret says. Acceptance moves the caret
        // from 7 to 8; a refusal returns 0 and leaves text and caret alone.
        int32_t caret = 7;
        EXPECT_EQ(c.answer, validator->Validate(text, caret, c.unit)) << c.text;
        EXPECT_EQ(c.after, text->ToUtf8()) << c.text;
        EXPECT_EQ(c.answer != 0 ? 8 : 7, caret) << c.text;
    }
    // The validator is a scriptable object attached to no game object, so the test deletes it
    // itself.
    DestroyObjectByInstanceID(validator->GetInstanceID(), false);
}

TEST_F(GameComponentTest, TheBubblePointsOneWayForSideOneAndTheOtherForSideFour)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    auto* bubble = UIObject("Bubble", canvas, Vector2(100, 50))->AddComponent<TextBubbleView>();
    bubble->sideA = UIObject("A", canvas, Vector2(10, 10));
    bubble->sideB = UIObject("B", canvas, Vector2(10, 10));
    struct Case
    {
        int32_t current, s;
        bool a, b;
    };
    // Both sides start shown, so every change is visible.
    const Case cases[] = {{0, 1, false, true}, {0, 4, true, false}, {0, 2, true, true}, {1, 1, true, true}};
    for (const Case& c : cases)
    {
        bubble->sideA->SetActive(true);
        bubble->sideB->SetActive(true);
        // Written straight to the field, so that the starting side is set without running the code
        // under test.
        bubble->side = c.current;
        bubble->SetSide(c.s);
        EXPECT_EQ(c.a, bubble->sideA->get_activeSelf()) << c.current << " -> " << c.s;
        EXPECT_EQ(c.b, bubble->sideB->get_activeSelf()) << c.current << " -> " << c.s;
    }
}

class RewardSlotsTest : public GameComponentTest
{
protected:
    // Eight icons (ids 0 to 7), three slots and a single slot.
    RewardSlotsView* NewView()
    {
        ZorvaEngine::GameObject* canvas = CanvasObject();
        ZorvaEngine::GameObject* go = UIObject("RewardSlots", canvas, Vector2(300, 100));
        auto* view = go->AddComponent<RewardSlotsView>();
        view->animation = go->AddComponent<ZorvaEngine::Animation>();
        view->icons = Tarvik::Array<ZorvaEngine::GameObject*>::New(8);
        // The icons start under the canvas, not under the view, so an icon found in a slot was
        // moved there by Show.
        for (int32_t i = 0; i < 8; ++i)
            (*view->icons)[i] = UIObject(("Icon" + std::to_string(i)).c_str(), canvas, Vector2(10, 10));
        view->slots = Tarvik::Array<ZorvaEngine::Transform*>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            (*view->slots)[i] = UIObject(("Slot" + std::to_string(i)).c_str(), go, Vector2(20, 20))->get_transform();
        view->singleSlot = UIObject("Single", go, Vector2(20, 20))->get_transform();
        return view;
    }
    static Tarvik::List<int32_t>* Ids(std::initializer_list<int32_t> ids)
    {
        auto* list = Tarvik::New<Tarvik::List<int32_t>>();
        for (int32_t id : ids)
            list->Add(id);
        return list;
    }
    // The slot each shown icon sits in ("single" for the single slot), -1 entries for hidden icons.
    static std::vector<std::string> Placement(RewardSlotsView* view)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < view->icons->Length(); ++i)
        {
            ZorvaEngine::GameObject* icon = (*view->icons)[i];
            // A hidden icon counts as not placed, whatever parent it has at that moment.
            if (!icon->get_activeSelf())
            {
                out.push_back("-");
                continue;
            }
            ZorvaEngine::Transform* parent = icon->get_transform()->get_parent();
            out.push_back(parent == view->singleSlot ? "single" : parent->get_gameObject()->get_name()->ToUtf8());
        }
        return out;
    }
};

TEST_F(RewardSlotsTest, TheMiddleIdTakesTheMiddleSlotAndTheOthersFillTheRestFromTheHighest)
{
    RewardSlotsView* view = NewView();
    std::vector<std::string> sounds;
    GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda(
        [&sounds](Tarvik::String* name, int32_t, float) { sounds.push_back(name->ToUtf8()); });
    struct Case
    {
        std::initializer_list<int32_t> ids;
        std::vector<std::string> placement;
    };
    // In {5, 2, 7} id 2 takes Slot1, then 7 and 5 take Slot0 and Slot2. In {3, 1, 6} id 3 takes
    // Slot1, then 6 and 1 take the other two. So Slot1 goes neither by position in the list nor by
    // the middle value. With two ids Slot2 stays empty, and an id on its own goes to the single
    // slot.
    const Case cases[] = {
        {{5, 2, 7}, {"-", "-", "Slot1", "-", "-", "Slot2", "-", "Slot0"}},
        {{3, 1, 6}, {"-", "Slot2", "-", "Slot1", "-", "-", "Slot0", "-"}},
        {{2, 4}, {"-", "-", "Slot1", "-", "Slot0", "-", "-", "-"}},
        {{4}, {"-", "-", "-", "-", "single", "-", "-", "-"}},
    };
    for (const Case& c : cases)
    {
        // Every icon shown beforehand: showing hides what it does not place.
        for (int32_t i = 0; i < 8; ++i)
            (*view->icons)[i]->SetActive(true);
        view->Show(Ids(c.ids));
        EXPECT_EQ(c.placement, Placement(view));
        for (int32_t i = 0; i < 8; ++i)
        {
            ZorvaEngine::Transform* t = (*view->icons)[i]->get_transform();
            if ((*view->icons)[i]->get_activeSelf())
            {
                // Moving an icon to a new parent must also reset its local position, or it would
                // sit beside the slot's centre.
                EXPECT_EQ(ZorvaEngine::Vector3(0, 0, 0), t->get_localPosition()) << i;
            }
        }
    }
    // One sound for each call of Show, not for each icon: the four cases place nine icons and play
    // four sounds.
    EXPECT_EQ(std::vector<std::string>(4, RewardSlotsView::kRewardSound), sounds);
    view->Hide();
    EXPECT_EQ(std::vector<std::string>(8, "-"), Placement(view));

    // More ids than slots is the slot list's index fault, not a crash.
    EXPECT_THROW(view->Show(Ids({1, 3, 4, 5})), Tarvik::ThrownException);
}

TEST_F(GameComponentTest, AHitCountViewCountsItsSpritesDownToTheFirst)
{
    ZorvaEngine::GameObject* go = UIObject("Crate", CanvasObject(), Vector2(10, 10));
    // The object stays inactive until the renderer and the sprites are there, so the view first
    // becomes active with everything in place. The test never assigns spriteRenderer; the view has
    // it by the time index() reads it.
    go->SetActive(false);
    auto* view = go->AddComponent<HitCountSpriteView>();
    go->AddComponent<ZorvaEngine::SpriteRenderer>();
    view->sprites = Tarvik::New<Tarvik::List<ZorvaEngine::Sprite*>>();
    for (int i = 0; i < 3; ++i)
        view->sprites->Add(NewSprite(WhiteTexture(4, 4)));
    go->SetActive(true);
    // Finds the shown sprite by identity and returns its position in the list, or -1 if the
    // renderer shows something else.
    auto index = [view]
    {
        ZorvaEngine::Sprite* shown = view->spriteRenderer->get_sprite();
        for (int32_t i = 0; i < view->sprites->Count(); ++i)
            if ((*view->sprites)[i] == shown)
                return i;
        return -1;
    };
    view->Setup(Tarvik::Box(3));
    std::vector<int32_t> shown{index()};
    for (int i = 0; i < 3; ++i)
    {
        view->Hit();
        shown.push_back(index());
    }
    // A count of 3 shows sprite 2, one below the count. Two hits lead to sprites 1 and 0, and the
    // third hit stays on 0 instead of running off the list.
    EXPECT_EQ((std::vector<int32_t>{2, 1, 0, 0}), shown);
}

TEST_F(GameComponentTest, TheActiveSwitchFlipsItsObjectAndRecentresItsChildAndNameKeysWrapTheName)
{
    ZorvaEngine::GameObject* go = UIObject("Switch", CanvasObject(), Vector2(10, 10));
    go->SetActive(false);
    auto* toggle = go->AddComponent<ActiveSwitch>();
    toggle->child = UIObject("Child", go, Vector2(5, 5), Vector2(3, 4))->get_transform();
    go->SetActive(true);
    toggle->Toggle();
    EXPECT_FALSE(go->get_activeSelf());
    EXPECT_EQ(ZorvaEngine::Vector3(0, 0, 0), toggle->child->get_localPosition());
    // Moved off centre again, because the first toggle has already centred it. This shows that
    // switching on recentres the child just as switching off does.
    toggle->child->set_localPosition(ZorvaEngine::Vector3(1, 2, 0));
    toggle->Toggle();
    EXPECT_TRUE(go->get_activeSelf());
    EXPECT_EQ(ZorvaEngine::Vector3(0, 0, 0), toggle->child->get_localPosition());
    toggle->Hide();
    EXPECT_FALSE(go->get_activeSelf());

    // The key is the object's name between the two constants; a null object throws instead of
    // giving a key.
    EXPECT_EQ(std::string(NameKey::kPrefix) + "Switch" + NameKey::kSuffix, NameKey::Build(go)->ToUtf8());
    EXPECT_THROW(NameKey::Build(nullptr), Tarvik::ThrownException);
}
} // namespace
