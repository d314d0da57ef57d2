// The small helpers: the prefab cache, the attribution callbacks, sound names, the fill routine, the view
// pool and its keyed queues.

#include "game/Tests/GameTestFixture.h"

#include "game/boot/content/SmallHelpers.h"
#include "game/boot/profile/FillRoutine.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedListMap.h"
#include "game/util/ViewRegistry.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"

#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

#include <deque>
#include <string>
#include <vector>

namespace helpertest
{
// A widget that records what the fill routine sets.
class RecordingFill final : public Tarvik::Object, public Game::IFillTarget
{
    TARVIK_CLASS(RecordingFill, Tarvik::Object)

public:
    // Records each fraction in call order, so a test can check the number of fills as well as
    // their values.
    void SetFill(float fraction) override { fills->Add(fraction); }
    float FillDelay() override { return 0.5f; }
    // At the routine's 0.01 second steps this is about five steps, few enough to check one by one;
    // it also differs from the 0.5 delay, so the first and last waits can't be confused.
    float FillDuration() override { return 0.05f; }
    Tarvik::Action<>* FillCompleted() override { return completed; }

    // Collector memory: the widget is collected without running destructors.
    Tarvik::List<float>* fills = Tarvik::New<Tarvik::List<float>>();
    // Stays null for a first run, which shows that the routine also finishes without a completion
    // action.
    Tarvik::Action<>* completed = nullptr;
};

std::vector<std::string>& Received()
{
    // The handler below is a plain function without state of its own, so the texts are kept in a
    // static. They outlive a test, which has to clear them before it counts.
    static std::vector<std::string> s_Received;
    return s_Received;
}
void OnConversion(Tarvik::String* data)
{
    // A null argument is written as a word, so a call with null still leaves an entry instead of
    // going unnoticed.
    Received().push_back(data != nullptr ? data->ToUtf8() : "null");
}
} // namespace helpertest

TARVIK_REGISTER(helpertest::RecordingFill, kitstest::kTestImage, "GameTests", "RecordingFill")
{
    r.Implements<Game::IFillTarget>();
}

namespace
{
using namespace Game;

class HelperTest : public gametest::GameTest
{
protected:
    // The waits the routine yields, in seconds, until it ends.
    static std::vector<float> RunToEnd(FillRoutine* routine)
    {
        std::vector<float> waits;
        // The routine is stepped by hand and no time passes: a wait is read only after a step that
        // returned true. What it yields has to be a WaitForSeconds.
        while (routine->Step())
            waits.push_back(Tarvik::Cast<ZorvaEngine::WaitForSeconds>(routine->get_Current())->m_Seconds);
        return waits;
    }
};

TEST_F(HelperTest, PrefabIsLoadedOnceAgainAfterItsUnloadAndAMissingOneIsRememberedAsMissing)
{
    auto* tile = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Tile"));
    AddResource("Prefabs/Tile", tile);
    Tarvik::String* path = Tarvik::String::New("Prefabs/Tile");
    EXPECT_EQ(tile, PrefabLoader::Load(path));
    // A second String object with the same text must find the same prefab: the path counts by its
    // text, not by its identity.
    EXPECT_EQ(tile, PrefabLoader::Load(Tarvik::String::New("Prefabs/Tile")));

    Tarvik::String* missing = Tarvik::String::New("Prefabs/Later");
    // This load has to come before the resource is added. The failed lookup is what gets
    // remembered, so the same path still gives null once the prefab exists.
    EXPECT_EQ(nullptr, PrefabLoader::Load(missing));
    auto* later = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Later"));
    AddResource("Prefabs/Later", later);
    EXPECT_EQ(nullptr, PrefabLoader::Load(missing)) << "not tried again";

    auto* parent = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Parent"));
    auto* copy = Tarvik::Cast<ZorvaEngine::GameObject>(PrefabLoader::Instantiate(path, parent->get_transform()));
    EXPECT_NE(tile, copy);
    EXPECT_EQ(parent->get_transform(), copy->get_transform()->get_parent());

    // A cached prefab the unused assets took is loaded again.
    ZorvaEngine::Object::DestroyImmediate(tile);
    // A new object under the old path tells the two outcomes apart: getting `again` proves a fresh
    // load, while a stale cache entry would give the destroyed `tile`. Unlike a path that was
    // missing, a destroyed prefab is looked up again.
    auto* again = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Tile"));
    AddResource("Prefabs/Tile", again);
    EXPECT_EQ(again, PrefabLoader::Load(path));
    for (ZorvaEngine::GameObject* object : {again, later, parent})
        ZorvaEngine::Object::DestroyImmediate(object);
}

TEST_F(HelperTest, ConversionDataReachesItsSubscribersUnchangedAndIsDroppedWithoutOne)
{
    auto* host = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Attribution"));
    AttributionListener* listener = host->AddComponent<AttributionListener>();
    helpertest::Received().clear();
    // With no subscriber the data is lost, not kept for later: the list compared further down
    // holds only what was sent after the handler was added.
    listener->OnConversionData(Tarvik::String::New("{\"media\":\"none\"}"));
    EXPECT_TRUE(helpertest::Received().empty());

    // The handler is kept in a variable because the same object is passed again to remove it.
    auto* handler = Tarvik::Action<Tarvik::String*>::Create(&helpertest::OnConversion);
    listener->add_ConversionDataReceived(handler);
    listener->OnConversionData(Tarvik::String::New("{\"media\":\"none\"}"));
    listener->OnConversionData(Tarvik::String::Empty());
    listener->OnDeepLink(Tarvik::String::New("ignored"));
    EXPECT_EQ((std::vector<std::string>{"{\"media\":\"none\"}", ""}), helpertest::Received());
    listener->remove_ConversionDataReceived(handler);
    listener->OnConversionData(Tarvik::String::New("late"));
    EXPECT_EQ(2u, helpertest::Received().size());
    ZorvaEngine::Object::DestroyImmediate(host);
}

TEST_F(HelperTest, ComboSoundsFollowTheStepAndRandomSoundsFollowTheDraw)
{
    EXPECT_EQ("", SoundNames::ComboSoundA()->ToUtf8());
    EXPECT_EQ("", SoundNames::ComboSoundB()->ToUtf8());
    // The step becomes the suffix of both names, so 3 gives combo_3 and combo_voice_3. It is state
    // shared through SoundNames, and the reset below puts it back to -1 so that the 3 does not
    // linger.
    SoundNames::SetComboStep(3);
    EXPECT_EQ("combo_3", SoundNames::ComboSoundA()->ToUtf8());
    EXPECT_EQ("combo_voice_3", SoundNames::ComboSoundB()->ToUtf8());
    SoundNames::ResetComboStep();
    EXPECT_EQ(-1, SoundNames::GetComboStep());

    const std::string names[] = {"unit_attack_1", "unit_attack_2", "unit_attack_3"};
    std::vector<bool> drawn(3, false);
    for (int32_t seed = 1; seed <= 30; ++seed)
    {
        ZorvaEngine::Random::InitState(seed);
        const ZorvaEngine::Random::State before = ZorvaEngine::Random::get_state();
        const int32_t draw = ZorvaEngine::Random::Range(0, 3);
        // The draw was only a preview. Putting the generator back to the state before it makes
        // RandomUnitSound draw the same number, which holds as long as its first draw is also
        // Range(0, 3). Another draw in front of it would break the comparison.
        ZorvaEngine::Random::set_state(before);
        EXPECT_EQ(names[draw], SoundNames::RandomUnitSound()->ToUtf8()) << "draw " << draw;
        drawn[static_cast<size_t>(draw)] = true;
    }
    // Thirty seeds must between them have reached all three names; otherwise the loop could pass
    // without having tried one of them.
    EXPECT_EQ(std::vector<bool>(3, true), drawn);
}

TEST_F(HelperTest, FillRoutineWaitsFillsHoldsAndEndsFull)
{
    auto* widget = Tarvik::New<helpertest::RecordingFill>();
    const std::vector<float> waits = RunToEnd(Tarvik::New<FillRoutine>(widget));
    // Stops the test here if there are too few waits, since the checks below subtract from the
    // sizes and index from the end of the lists.
    ASSERT_GE(waits.size(), 4u);
    EXPECT_FLOAT_EQ(0.5f, waits.front()) << "the delay first";
    EXPECT_FLOAT_EQ(0.05f, waits.back()) << "then the fill is held for the duration once more";
    for (size_t i = 1; i + 1 < waits.size(); ++i)
        EXPECT_FLOAT_EQ(0.01f, waits[i]);
    Tarvik::List<float>& fills = *widget->fills;
    // The first wait is the delay and the last is the hold, so the steps number two fewer than the
    // waits. With five steps there would be 7 waits and 6 fills: 7 - 2 = 6 - 1 = 5.
    EXPECT_EQ(waits.size() - 2, static_cast<size_t>(fills.Count() - 1)) << "one fill per step, then the full one";
    // The fill is the elapsed share of the duration, and the first one already counts a step: 0.01
    // / 0.05 = 0.2, not 0.
    EXPECT_NEAR(0.2f, fills[0], 1e-4f);
    EXPECT_GT(fills[fills.Count() - 2], 1.0f - 1e-4f) << "the steps go past the duration";
    EXPECT_FLOAT_EQ(1.0f, fills[fills.Count() - 1]);

    int32_t completions = 0;
    // Without this, the full fill left by the first run could satisfy the last check even if the
    // second run set nothing.
    fills.Clear();
    widget->completed = Tarvik::Action<>::FromLambda([&completions] { ++completions; });
    RunToEnd(Tarvik::New<FillRoutine>(widget));
    EXPECT_EQ(1, completions);
    EXPECT_FLOAT_EQ(1.0f, fills[fills.Count() - 1]);
}

TEST_F(HelperTest, ReleasedViewsQueueUnderTheirKeyOldestFirst)
{
    auto* map = Tarvik::New<KeyedListMap>();
    Tarvik::String* key = Tarvik::String::New("Marker.prefab");
    Tarvik::Object* first = Tarvik::New<Tarvik::Object>();
    Tarvik::Object* second = Tarvik::New<Tarvik::Object>();
    map->Add(key, first);
    map->Add(Tarvik::String::New("Marker.prefab"), second);
    EXPECT_EQ(2, map->CountOf(key));
    EXPECT_EQ(first, map->Take(Tarvik::String::New("Marker.prefab")));
    EXPECT_EQ(second, map->Take(key));
    // A key whose queue has run empty and a key that was never added both give null, not an
    // exception.
    EXPECT_EQ(nullptr, map->Take(key));
    EXPECT_EQ(nullptr, map->Take(Tarvik::String::New("Other")));
    // Position 0 means that the raised text starts with the exception's name.
    EXPECT_EQ(0u, RaisedBy([&] { map->Add(nullptr, first); }).find("ArgumentNullException"));

    // Many keys, asked through the same key objects and through new equal ones, in a seeded order: each key
    // keeps its own queue, oldest first, however the keys share the map's remembered slots, its ring wraps and
    // grows, and removals by a test (the items that are texts) take items from every queue.
    auto* many = Tarvik::New<KeyedListMap>();
    auto* keep = Tarvik::New<Tarvik::List<Tarvik::Object*>>(); // the items, reachable for the collector
    std::vector<Tarvik::String*> keys;
    // The model keeps one plain queue per key, and the map must agree with it after each step.
    // Items are compared by address, which is sound because `keep` also holds on to those already
    // taken or removed, so no address is used twice.
    std::vector<std::deque<Tarvik::Object*>> model(40);
    for (int32_t k = 0; k < 40; ++k)
        keys.push_back(Tarvik::String::New(("View" + std::to_string(k)).c_str()));
    uint32_t draw = 7;
    for (int32_t i = 0; i < 2000; ++i)
    {
        // Unsigned arithmetic wraps, so the fixed seed gives the same sequence on each run. The
        // first value is 3429651764: its bits pick key 37, a new key string (even), an add and a
        // plain object.
        draw = draw * 1103515245u + 12345u;
        const auto k = static_cast<std::size_t>((draw >> 8) % 40);
        Tarvik::String* asked = (draw & 1) != 0 ? keys[k] : Tarvik::String::New(("View" + std::to_string(k)).c_str());
        // Runs at steps 96, 193 and so on, 20 times in all, when the queues have had time to fill.
        if (i % 97 == 96)
        {
            static int32_t s_Shown = 0;
            // The lambda captures nothing and counts in a static, whose initializer runs only
            // once, so each round has to reset it by hand.
            s_Shown = 0;
            many->RemoveWhere(
                [](Tarvik::Object* item)
                {
                    ++s_Shown;
                    return Tarvik::As<Tarvik::String>(item) != nullptr;
                });
            int32_t queued = 0;
            for (auto& queue : model)
            {
                // Counted before the erase, because the test is shown the items it removes as well
                // as those it keeps.
                queued += static_cast<int32_t>(queue.size());
                std::erase_if(queue, [](Tarvik::Object* item) { return Tarvik::As<Tarvik::String>(item) != nullptr; });
            }
            ASSERT_EQ(queued, s_Shown) << "each queued item shown once, at step " << i;
        }
        else if ((draw >> 4) % 3 != 0)
        {
            // About one added item in four is a text, the kind that the removal takes out; the
            // others must keep their order around the gaps.
            Tarvik::Object* item = (draw >> 12) % 4 == 0 ? static_cast<Tarvik::Object*>(Tarvik::String::New("doomed"))
                                                         : Tarvik::New<Tarvik::Object>();
            keep->Add(item);
            many->Add(asked, item);
            model[k].push_back(item);
        }
        else
        {
            Tarvik::Object* expected = model[k].empty() ? nullptr : model[k].front();
            if (!model[k].empty())
                model[k].pop_front();
            ASSERT_EQ(expected, many->Take(asked)) << "key " << k << " at step " << i;
        }
        // Always asked through the kept key object, even when the step itself used a new equal
        // one.
        ASSERT_EQ(static_cast<int32_t>(model[k].size()), many->CountOf(keys[k])) << "key " << k << " at step " << i;
    }

    auto* host = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Marker.prefab"));
    auto* view = host->AddComponent<PositionedBoardView>();
    view->target = host->get_transform();
    view->SetPosition(2.0f, 3.0f);
    EXPECT_FLOAT_EQ(3.0f, host->get_transform()->get_position().y);
    view->Release();
    // The released view is found under the text its object is named with. Taking it also empties
    // it from the shared pool before the object is destroyed.
    EXPECT_EQ(view, ViewRegistry::get_Pool()->Take(key));
    ZorvaEngine::Object::DestroyImmediate(host);
}
} // namespace
