// The typed queries over a cell's effects and an element's overlays: the earlier of two parts of a class is
// found and a derived class matches; merging keeps the list length; consuming the remainder takes the overlay
// off and raises SubItemRemoved. And the small listener list and valued lock counter of the game's library.

#include "game/Tests/GameTestFixture.h"

#include "game/util/lookups/ListenerList.h"
#include "game/util/lookups/LockCounterOf.h"
#include "game/util/lookups/PartQueries.h"
#include "game/views/ColouredElement.h"

#include "Tarvik/Registration.h"

namespace partquerytest
{
class Shield : public Game::BoardElementBase
{
    TARVIK_CLASS(Shield, Game::BoardElementBase)

public:
    // ThickShield inherits this 90, so the type id does not separate the two classes. The queries
    // under test have to tell them apart by class.
    int32_t get_TypeId() override { return 90; }
};

class ThickShield final : public Shield
{
    TARVIK_CLASS(ThickShield, Shield)
};

// Shares no base with Shield below BoardElementBase, so a query for Shield must pass over it.
class Chain final : public Game::BoardElementBase
{
    TARVIK_CLASS(Chain, Game::BoardElementBase)

public:
    int32_t get_TypeId() override { return 91; }
};

class Puddle : public Game::CellEffectBase
{
    TARVIK_CLASS(Puddle, Game::CellEffectBase)

public:
    int32_t get_TypeId() override { return 92; }
};

// Goes into the cell ahead of a plain Puddle, to show that a query for the base class accepts a
// derived part.
class DeepPuddle final : public Puddle
{
    TARVIK_CLASS(DeepPuddle, Puddle)
};

class RemovalLog final : public Tarvik::Object
{
    TARVIK_CLASS(RemovalLog, Tarvik::Object)

public:
    // Keeps the ids in the order heard, so a test can check how many removals were raised and for
    // which part.
    void Heard(int32_t id) { ids->Add(id); }
    Tarvik::List<int32_t>* ids = Tarvik::New<Tarvik::List<int32_t>>();
};
} // namespace partquerytest

TARVIK_REGISTER(partquerytest::Shield, kitstest::kTestImage, "GameTests", "Shield") {}
TARVIK_REGISTER(partquerytest::ThickShield, kitstest::kTestImage, "GameTests", "ThickShield") {}
TARVIK_REGISTER(partquerytest::Chain, kitstest::kTestImage, "GameTests", "Chain") {}
TARVIK_REGISTER(partquerytest::Puddle, kitstest::kTestImage, "GameTests", "Puddle") {}
TARVIK_REGISTER(partquerytest::DeepPuddle, kitstest::kTestImage, "GameTests", "DeepPuddle") {}
TARVIK_REGISTER(partquerytest::RemovalLog, kitstest::kTestImage, "GameTests", "RemovalLog") {}

namespace
{
using Game::PartQueries;
using namespace partquerytest;

class PartQueryTest : public gametest::GameTest
{
protected:
    void TearDown() override
    {
        // The event is static and would carry a test's listener over into the next test.
        PartQueries::SubItemRemoved = nullptr;
        GameTest::TearDown();
    }
    // Hands the part back so that a level can be set inside a call's argument list.
    template <class T> static T* Level(T* part, int32_t level)
    {
        part->set_Level(level);
        return part;
    }
};

TEST_F(PartQueryTest, TheEarlierPartOfAClassIsFoundAndDerivedClassesMatch)
{
    auto* cell = Tarvik::New<Game::BoardCell>();
    auto* deep = Tarvik::New<DeepPuddle>();
    auto* plain = Tarvik::New<Puddle>();
    PartQueries::AddItem<Puddle>(cell, deep);
    PartQueries::AddItem<Puddle>(cell, plain);
    auto* element = Tarvik::New<Game::ColouredElement>();
    auto* chain = Tarvik::New<Chain>();
    auto* thick = Tarvik::New<ThickShield>();
    auto* shield = Tarvik::New<Shield>();
    // The casts give the braced list a single element type, which the loop needs. With the base
    // class as the query type, chain is appended first, then thick and shield both match it and
    // merge into it.
    for (Game::BoardElementBase* part :
         {static_cast<Game::BoardElementBase*>(chain), static_cast<Game::BoardElementBase*>(thick),
          static_cast<Game::BoardElementBase*>(shield)})
        PartQueries::AddOrMergeSubItem<Game::BoardElementBase>(element, part);
    EXPECT_EQ(1, element->Overlays->Count()) << "every overlay is a BoardElementBase: merged into the first";

    // Adding to the list directly goes around the merging and gives three separate overlays in a
    // known order: chain, thick, shield.
    element->Overlays->Clear();
    element->Overlays->Add(chain);
    element->Overlays->Add(thick);
    element->Overlays->Add(shield);
    // The queries that start from the cell reach the overlays through this element.
    cell->SetElement(element);
    // The queries run while the table is being built, so cell and element must be complete by
    // here. The loop afterwards just compares results.
    const struct
    {
        const char* query;
        Tarvik::Object* found;
        Tarvik::Object* expected;
    } cases[] = {
        {"a derived effect matches and comes first", PartQueries::FindFirstOfType<Puddle>(cell), deep},
        {"the exact class", PartQueries::FindFirstOfType<DeepPuddle>(cell), deep},
        {"by id", PartQueries::FindItemById<Puddle>(cell, plain->get_Uid()), plain},
        {"by id of another class", PartQueries::FindItemById<DeepPuddle>(cell, plain->get_Uid()), nullptr},
        {"by name", PartQueries::FindFirstOfTypeNamed<Puddle>(cell, Tarvik::String::New("Puddle")), plain},
        {"a derived overlay comes first", PartQueries::FindSubItemOfType<Shield>(element), thick},
        {"through the cell", PartQueries::FindElementSubItemOfType<Chain>(cell), chain},
        {"none of the class", PartQueries::FindSubItemOfType<ThickShield>(Tarvik::New<Game::ColouredElement>()),
         nullptr},
        {"the element as its class", PartQueries::GetElementAs<Game::ColouredElement>(cell), element},
        {"no element", PartQueries::GetElementAs<Game::ColouredElement>(Tarvik::New<Game::BoardCell>()), nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.found) << c.query;
    // An rfind from position 0 can match at the start alone, so the raised text must begin with
    // the exception's name. GetElementAs answers null for an empty cell, but this query raises.
    EXPECT_EQ(0u, RaisedBy([] { PartQueries::FindElementSubItemOfType<Chain>(Tarvik::New<Game::BoardCell>()); })
                      .rfind("NullReferenceException", 0));
    // The first call takes deep out and reports true. The second no longer finds it and reports
    // false.
    EXPECT_TRUE(PartQueries::RemoveItem<Puddle>(cell, deep));
    EXPECT_FALSE(PartQueries::RemoveItem<Puddle>(cell, deep));
}

TEST_F(PartQueryTest, MergingAddsTheLevelConsumingTheRestTakesTheOverlayOffAndRemovalsAreHeard)
{
    auto* element = Tarvik::New<Game::ColouredElement>();
    Shield* held = Level(Tarvik::New<Shield>(), 2);
    EXPECT_EQ(held, PartQueries::AddOrMergeSubItem<Shield>(element, held));
    // The level 3 shield merges into the held one: 2 + 3 = 5, and the instance returned is the one
    // already on the element.
    EXPECT_EQ(held, PartQueries::AddOrMergeSubItem<Shield>(element, Level(Tarvik::New<Shield>(), 3)));
    EXPECT_EQ(1, element->Overlays->Count()) << "the second shield was dropped";
    // The result is the overlay seen as the query type. The chain does join the list, but it is no
    // ThickShield, so the caller gets null even though the add took effect.
    EXPECT_EQ(nullptr, PartQueries::AddOrMergeSubItem<ThickShield>(element, Level(Tarvik::New<Chain>(), 1)))
        << "no thick shield to merge into: appended, and it is not one";
    EXPECT_EQ(2, element->Overlays->Count());
    EXPECT_EQ(5, held->get_Level());

    auto* log = Tarvik::New<RemovalLog>();
    PartQueries::add_SubItemRemoved(Tarvik::Action<int32_t>::Create(log, &RemovalLog::Heard));
    // 5 - 4 leaves 1, so the shield stays. The next call brings it to 0, which removes it and
    // raises the event once with its id.
    PartQueries::ConsumeSubItem<Shield>(element, 4);
    EXPECT_EQ(1, held->get_Level());
    EXPECT_EQ(0, log->ids->Count()) << "a positive remainder keeps it";
    PartQueries::ConsumeSubItem<Shield>(element, 1);
    EXPECT_EQ(nullptr, PartQueries::FindSubItemOfType<Shield>(element));
    ASSERT_EQ(1, log->ids->Count());
    EXPECT_EQ(held->get_Uid(), (*log->ids)[0]);
    // With no shield left, consuming neither raises an error nor reports another removal.
    PartQueries::ConsumeSubItem<Shield>(element, 1);
    EXPECT_EQ(1, log->ids->Count()) << "nothing left to consume";

    // The shield already left when its level reached 0, yet removing it again raises the event, so
    // listeners can hear of the same part twice.
    PartQueries::RemoveSubItem<Shield>(element, held);
    EXPECT_EQ(2, log->ids->Count()) << "heard even when it was not on the element";
}
} // namespace

namespace listenertest
{
class Ear final : public Tarvik::Object, public Game::IListener<int32_t>
{
    TARVIK_CLASS(Ear, Tarvik::Object)

public:
    void Notify(int32_t argument) override
    {
        // Recorded before the throw, so a listener that refuses an argument still counts it as
        // heard.
        heard->Add(argument);
        if (argument < 0)
            Tarvik::Throw<Tarvik::InvalidOperationException>("refused");
    }
    Tarvik::List<int32_t>* heard = Tarvik::New<Tarvik::List<int32_t>>();
};
} // namespace listenertest

TARVIK_REGISTER(listenertest::Ear, kitstest::kTestImage, "GameTests", "Ear")
{
    // The class macro names Tarvik::Object alone, so the interface is registered here.
    r.Implements<Game::IListener<int32_t>>();
}

namespace
{
using ListenerListTest = gametest::GameTest;

TEST_F(ListenerListTest, EveryListenerHearsInOrderOnceForEachTimeItWasAdded)
{
    auto* list = Tarvik::New<Game::ListenerList<int32_t>>();
    // Notifying an empty list must pass without an error.
    list->Notify(1);
    auto* twice = Tarvik::New<listenertest::Ear>();
    auto* once = Tarvik::New<listenertest::Ear>();
    list->Add(twice);
    list->Add(once);
    list->Add(twice);
    list->Notify(7);
    EXPECT_EQ(2, twice->heard->Count());
    EXPECT_EQ(1, once->heard->Count());
    // Drops the first of the two occurrences, leaving once ahead of twice. The order shows in the
    // error round below: once hears -1 and raises, and twice stays at 3.
    EXPECT_TRUE(list->Remove(twice));
    list->Notify(8);
    EXPECT_EQ(3, twice->heard->Count()) << "one remove drops one occurrence";
    EXPECT_EQ(2, once->heard->Count());

    // An error stops the round at the listener that raised it.
    EXPECT_EQ("InvalidOperationException: refused", RaisedBy([&] { list->Notify(-1); }));
    EXPECT_EQ(3, once->heard->Count());
    EXPECT_EQ(3, twice->heard->Count()) << "after the one that raised, no one hears";
}

TEST_F(ListenerListTest, AValuedLockCounterKeepsItsValueAndFulfilsAsACounter)
{
    auto* plain = Tarvik::New<Game::LockCounterOf<int32_t>>();
    EXPECT_EQ(0, plain->get_Value()) << "the value keeps its default";
    EXPECT_EQ(0, plain->count);
    auto* named = Tarvik::New<Game::LockCounterOf<Tarvik::String*>>(Tarvik::String::New("reward"));
    EXPECT_EQ("reward", named->get_Value()->ToUtf8());
    // The cast to Object hides the static type, so As has to find the counter base at run time.
    EXPECT_NE(nullptr, Tarvik::As<Game::LockCounter>(static_cast<Tarvik::Object*>(named)))
        << "a counter to whoever waits on counters";

    // Taken before the first Acquire, and the same task must complete later. Two acquires make the
    // count 2, the first release leaves 1 and the task pending, and the second reaches 0.
    Tarvik::TaskOf<bool>* notifier = named->get_Notifier();
    named->Acquire()->Acquire();
    named->Release();
    EXPECT_FALSE(notifier->get_IsCompleted());
    // Changing the value while a lock is held does not disturb the count, and the new value is
    // still there after completion.
    named->set_Value(Tarvik::String::New("done"));
    named->Release();
    EXPECT_TRUE(notifier->get_IsCompleted()) << "the fall to zero fulfils it";
    EXPECT_EQ("done", named->get_Value()->ToUtf8());
}
} // namespace
