// The view registry's prefab cache, pool and model creators, the pooled board views and their group, and the
// per-owner child view cache, on prefabs listed as built-in resources.

#include "game/Tests/GameTestFixture.h"
#include "game/Tests/SceneCleanup.h"

#include "game/board/model/LevelData.h"
#include "game/board/model/UnitElement.h"
#include "game/util/KeyedObjectMap.h"
#include "game/util/ViewRegistry.h"
#include "game/util/views/ChildViewCache.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/PooledView.h"

#include "Runtime/Mono/MonoScript.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace viewtest
{
// A view that counts its hooks and the spawn arguments it heard.
class CountingView : public Game::PooledView
{
    TARVIK_CLASS(CountingView, Game::PooledView)

public:
    void OnShown() override { ++shown; }
    void OnHidden() override { ++hidden; }
    void OnSpawn(int32_t argument) override
    {
        // The argument is noted before the base handles it, so the test sees what arrived whatever
        // the base does with it.
        lastSpawn = argument;
        PooledView::OnSpawn(argument);
    }
    int32_t shown = 0;
    int32_t hidden = 0;
    // Starts at -1 because the tests hand views out with 0 or 1 and a release sends 0, so -1 can
    // stand for "nothing heard since the last reset".
    int32_t lastSpawn = -1;
};

// Shares no more than the PooledView base with CountingView, so a lookup typed for one fails its
// cast on the other.
class OtherView final : public Game::PooledView
{
    TARVIK_CLASS(OtherView, Game::PooledView)

public:
    void OnShown() override {}
    void OnHidden() override {}
};

class LocalView final : public Game::AttachedView
{
    TARVIK_CLASS(LocalView, Game::AttachedView)
};
// A model that names its own view.
class InfoModel final : public Tarvik::Object, public Game::IViewInfo
{
    TARVIK_CLASS(InfoModel, Tarvik::Object)

public:
    // Folder and name come without a slash between them; the registry has to join them into
    // "Board/Markers/Ring.prefab", the path under which the test lists its prefab.
    Tarvik::String* get_Folder() override { return Tarvik::String::New("Board/Markers"); }
    Tarvik::String* get_Name() override { return Tarvik::String::New("Ring.prefab"); }
};

} // namespace viewtest

TARVIK_REGISTER(viewtest::CountingView, kitstest::kTestImage, "GameTests", "CountingView") {}
TARVIK_REGISTER(viewtest::OtherView, kitstest::kTestImage, "GameTests", "OtherView") {}
TARVIK_REGISTER(viewtest::LocalView, kitstest::kTestImage, "GameTests", "LocalView") {}

namespace
{
using Game::ViewRegistry;
using viewtest::CountingView;

Tarvik::String* S(const char* text)
{
    return Tarvik::String::New(text);
}

class ViewRegistryTest : public gametest::GameTest
{
protected:
    // The base fixture is set up first, then the cleanup, then the scripts. AddPrefab copies
    // depend on the scripts, so a new view class that a test puts in a prefab belongs in this list
    // too.
    void SetUp() override
    {
        GameTest::SetUp();
        m_Cleanup.emplace();
        // Script assets of the view classes, as the build lists them: copies of a prefab find their scripts by
        // them.
        for (Tarvik::Class* klass :
             {CountingView::StaticClass(), viewtest::OtherView::StaticClass(), viewtest::LocalView::StaticClass()})
            m_Scripts.push_back(CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(klass))->GetInstanceID());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse purpose: the objects a test left go first, while their scripts
        // still exist, then the scripts by id, and the base fixture last because the engine calls
        // above it still need it.
        m_Cleanup->DestroyNew();
        for (InstanceID id : m_Scripts)
            DestroyObjectByInstanceID(id, false);
        GameTest::TearDown();
    }
    // Ids of the script assets made in SetUp, kept so that TearDown can destroy them by id instead
    // of holding pointers.
    std::vector<InstanceID> m_Scripts;
    // Optional because it must be constructed after the base SetUp has run, not along with the
    // fixture object.
    std::optional<gametest::SceneCleanup> m_Cleanup;
    // A prefab (an inactive game object carrying the view) listed under the path.
    template <class V> V* AddPrefab(const char* path)
    {
        // The view is added before the object is listed, so a load by path finds a complete
        // prefab. The returned view is the prefab's own, not one of the copies the registry hands
        // out.
        auto* prefab = Tarvik::New<ZorvaEngine::GameObject>(S("prefab"));
        V* view = prefab->AddComponent<V>();
        AddResource(path, prefab);
        return view;
    }
};

// Both views are made while the pool is empty, so they are two separate copies. Releasing first,
// then second, sets the order in which the later calls must return them.
TEST_F(ViewRegistryTest, ReleasedViewsComeBackInReleaseOrderKeepingTheirKeyAndHearTheNewArgument)
{
    AddPrefab<CountingView>("Board/Effects/Spark.prefab");
    auto* first = ViewRegistry::Create<CountingView>(S("Board/Effects/Spark.prefab"), 1);
    auto* second = ViewRegistry::Create<CountingView>(S("Board/Effects/Spark.prefab"), 1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(first, second);
    EXPECT_EQ("Spark.prefab", first->get_Key()->ToUtf8()) << "the key is the path's last component";
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(1, first->shown);

    ViewRegistry::Register(first);
    ViewRegistry::Register(second);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(1, first->hidden);
    // A release passes 0 through OnSpawn, replacing the 1 heard when the view was made.
    EXPECT_EQ(0, first->lastSpawn);

    // Another folder, same file name: the same pool.
    EXPECT_EQ(first, ViewRegistry::Create<CountingView>(S("Other/Spark.prefab"), 0));
    // No prefab is listed under "Other/", so the call above can succeed only because the pool is
    // asked by file name before a prefab is looked for.
    EXPECT_EQ(0, first->lastSpawn);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf()) << "argument 0 hands the view out hidden";
    EXPECT_EQ(second, ViewRegistry::Create<CountingView>(S("Board/Effects/Spark.prefab"), 1));
    EXPECT_EQ(1, second->lastSpawn);
    EXPECT_EQ("Spark.prefab", second->get_Key()->ToUtf8());
    // Shown once when made and once when taken out again with argument 1; the release in between
    // counts as hidden, not shown.
    EXPECT_EQ(2, second->shown);

    // Taken back out as it is.
    ViewRegistry::Register(second);
    // Activate makes nothing: an unknown key gives null, where Create would go on to load a prefab
    // and raise if there is none.
    EXPECT_EQ(nullptr, ViewRegistry::Activate<CountingView>(S("Nothing.prefab")));
    EXPECT_EQ(second, ViewRegistry::Activate<CountingView>(S("Spark.prefab")));
    EXPECT_TRUE(second->get_gameObject()->get_activeSelf());
    // Both views are out by now, so Take finds nothing under the key and answers null instead of
    // raising.
    EXPECT_EQ(nullptr, ViewRegistry::Take<CountingView>(ViewRegistry::get_Pool(), S("Spark.prefab")));
}

TEST_F(ViewRegistryTest, AMissingPrefabLogsOnEveryAttemptButIsLoadedOnce)
{
    // Counts log entries equal to the whole message, so other log lines do not disturb the
    // numbers.
    auto logged = []
    { return std::count(Logged().begin(), Logged().end(), "Ghost.prefab has no view prefab in the resources"); };
    // rfind with position 0 can match only at the start: it gives 0 when the raised text begins
    // with the exception's name and npos otherwise. The same check is used throughout these tests.
    EXPECT_EQ(
        0u,
        RaisedBy([] { ViewRegistry::Create<CountingView>(S("Board/Ghost.prefab"), 1); }).rfind("ArgumentException", 0));
    EXPECT_EQ(1, logged());
    ZorvaEngine::Object* cached = nullptr;
    // The result is true although the prefab is null: the entry itself records that a load was
    // tried and failed. A caller must check both the result and the pointer.
    EXPECT_TRUE(ViewRegistry::TryGetPrefab(S("Ghost.prefab"), cached));
    EXPECT_EQ(nullptr, cached);

    // Listed only now: the failed load stays cached, so the next attempt logs and fails again.
    AddPrefab<CountingView>("Board/Ghost.prefab");
    EXPECT_NE("", RaisedBy([] { ViewRegistry::Create<CountingView>(S("Board/Ghost.prefab"), 1); }));
    EXPECT_EQ(2, logged());
}

// A prefab of the wrong class raises in Create, and a pooled view of the wrong class raises in
// Take. In the second case the view has already been removed when the cast fails.
TEST_F(ViewRegistryTest, TypedLookupsRaiseForAViewOfAnotherClassAfterItLeftThePool)
{
    AddPrefab<viewtest::OtherView>("Views/Other.prefab");
    EXPECT_EQ(0u, RaisedBy([] { ViewRegistry::Create<CountingView>(S("Views/Other.prefab"), 1); })
                      .rfind("InvalidCastException", 0));
    auto* other = ViewRegistry::Create<viewtest::OtherView>(S("Views/Other.prefab"), 1);
    ViewRegistry::Register(other);
    EXPECT_EQ(0u, RaisedBy([] { ViewRegistry::Take<CountingView>(ViewRegistry::get_Pool(), S("Other.prefab")); })
                      .rfind("InvalidCastException", 0));
    // The count is 0 rather than 1 since Take removes the view first and casts afterwards; a
    // caller that catches the exception does not find the view in the pool again.
    EXPECT_EQ(0, ViewRegistry::get_Pool()->CountOf(S("Other.prefab")));
}

TEST_F(ViewRegistryTest, ModelsNameTheirViewAndKindsMakeTheirModels)
{
    AddPrefab<CountingView>("Board/Markers/Ring.prefab");
    auto* view = ViewRegistry::CreateFromInfo<CountingView>(Tarvik::New<viewtest::InfoModel>(), 1);
    EXPECT_EQ("Ring.prefab", view->get_Key()->ToUtf8());

    // The first argument chooses the model class and the second becomes its ColorId: kind 1 with 4
    // gives a ColouredElement of colour 4, kind 9 with 2 an ElementKind9 of colour 2.
    auto* piece = ViewRegistry::CreateByKind<Game::ElementBase>(1, 4);
    auto* nine = ViewRegistry::CreateByKind<Game::ElementBase>(9, 2);
    EXPECT_EQ(Game::ColouredElement::StaticClass(), piece->GetClass());
    EXPECT_EQ(Game::ElementKind9::StaticClass(), nine->GetClass());
    EXPECT_EQ(4, piece->ColorId);
    EXPECT_EQ(2, nine->ColorId);
    // Kind 1 makes a ColouredElement, which is no ElementKind9. Models answer null here, unlike
    // the views, whose typed lookups raise; an unsupported kind does raise.
    EXPECT_EQ(nullptr, ViewRegistry::CreateByKind<Game::ElementKind9>(1, 0)) << "a model of another class is null";
    EXPECT_EQ("NotSupportedException: The view registry makes no model of element kind 2",
              RaisedBy([] { ViewRegistry::CreateByKind<Game::ElementBase>(2, 0); }));
}

TEST_F(ViewRegistryTest, ChildViewsAreMadeOnceUnderTheOwnersParentAtItsOrigin)
{
    AddPrefab<CountingView>("Board/Bars/Health.prefab");
    auto* host = Tarvik::New<ZorvaEngine::GameObject>(S("unit"));
    // Away from the world origin on purpose: a child at its parent's origin then reads x = 5,
    // while one left at the world origin would read 0.
    host->get_transform()->set_position(ZorvaEngine::Vector3(5.0f, 6.0f, 6.0f));
    auto* owner = Tarvik::New<Game::ChildViewCache>(host->get_transform());

    auto* bar = Game::ChildViewCache::GetOrCreate<CountingView>(owner, S("Board/Bars/Health.prefab"));
    ASSERT_NE(nullptr, bar);
    // Nothing is listed under "Elsewhere/"; the held view is found because the cache compares the
    // last path component, "Health.prefab".
    EXPECT_EQ(bar, Game::ChildViewCache::GetOrCreate<CountingView>(owner, S("Elsewhere/Health.prefab")));
    // Still 1 after two GetOrCreate calls, so finding a held view does not show it a second time.
    EXPECT_EQ(1, bar->shown);
    EXPECT_TRUE(ZorvaEngine::Object::op_Equality(host->get_transform(), bar->get_transform()->get_parent()));
    EXPECT_FLOAT_EQ(5.0f, bar->get_Position().x);
    EXPECT_EQ(bar, Game::ChildViewCache::Find<CountingView>(owner, S("Health.prefab")));
    EXPECT_EQ(nullptr, Game::ChildViewCache::Find<CountingView>(owner, S("Shield.prefab")));
    // A path that ends in a slash has no last component to serve as a key, and the answer is null
    // instead of an exception.
    EXPECT_EQ(nullptr, Game::ChildViewCache::GetOrCreate<CountingView>(owner, S("Board/")));
    // A key that is absent gives null, but one that is held under another class raises, so callers
    // can tell the two cases apart.
    EXPECT_EQ(0u, RaisedBy([&] { Game::ChildViewCache::Find<viewtest::OtherView>(owner, S("Health.prefab")); })
                      .rfind("InvalidCastException", 0));
}

TEST_F(ViewRegistryTest, AChildCacheHandsBackWhatItHoldsAfterDetachesAndAcrossRounds)
{
    for (const char* path : {"Board/Bars/Health.prefab", "Board/Bars/Shield.prefab"})
        AddPrefab<CountingView>(path);
    auto* host = Tarvik::New<ZorvaEngine::GameObject>(S("unit"));
    auto* owner = Tarvik::New<Game::ChildViewCache>(host->get_transform());
    // Counts in the registry's pool of the moment, asked afresh at each call, to show what the
    // cache has handed back.
    const auto pooled = [](const char* key) { return ViewRegistry::get_Pool()->CountOf(S(key)); };

    owner->ReleaseAll(); // nothing held: nothing handed back
    EXPECT_EQ(0, pooled("Health.prefab"));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "views made new" : "views taken from the pool");
        // Made, then released with nothing detached.
        ASSERT_NE(nullptr, Game::ChildViewCache::GetOrCreate<CountingView>(owner, S("Board/Bars/Health.prefab")));
        // In the second round the view comes out of the pool, where the first round left one, so
        // the count is 0 in both rounds.
        EXPECT_EQ(0, pooled("Health.prefab"));
        owner->ReleaseAll();
        EXPECT_EQ(1, pooled("Health.prefab"));
        for (const char* path : {"Board/Bars/Health.prefab", "Board/Bars/Shield.prefab"})
            ASSERT_NE(nullptr, Game::ChildViewCache::GetOrCreate<CountingView>(owner, S(path)));
        // The sum is 0 only if neither view is pooled, which shows that both are held by the cache
        // before one is detached.
        EXPECT_EQ(0, pooled("Health.prefab") + pooled("Shield.prefab"));
        // One of two detached: the other is still held and goes back with ReleaseAll.
        EXPECT_TRUE(owner->Detach(S("Shield.prefab")));
        // The first Detach both forgot the view and pooled it. The second finds nothing, says so
        // with false and must not pool the view again, so the next count stays at 1.
        EXPECT_FALSE(owner->Detach(S("Shield.prefab")));
        EXPECT_EQ(1, pooled("Shield.prefab"));
        owner->ReleaseAll();
        EXPECT_EQ(1, pooled("Health.prefab"));
        // ReleaseAll has to forget the views as well as pool them; a cache that still found one
        // could show a view that someone else has meanwhile taken.
        EXPECT_EQ(nullptr, Game::ChildViewCache::Find<CountingView>(owner, S("Health.prefab")));
        owner->ReleaseAll();
        EXPECT_EQ(1, pooled("Health.prefab")) << "an emptied cache hands nothing back again";
    }
}

TEST_F(ViewRegistryTest, PooledViewsStandAtDepthYAttachedViewsKeepTheirLocalPoint)
{
    auto* plain = Tarvik::New<ZorvaEngine::GameObject>(S("plain"))->AddComponent<CountingView>();
    auto* parent = Tarvik::New<ZorvaEngine::GameObject>(S("parent"));
    parent->get_transform()->set_position(ZorvaEngine::Vector3(10.0f, 0.0f, 0.0f));
    auto* attached = Tarvik::New<ZorvaEngine::GameObject>(S("attached"))->AddComponent<viewtest::LocalView>();
    // The parent is set before the position, so the point given below is taken relative to a
    // parent standing at x = 10.
    attached->SetParent(parent->get_transform());

    plain->SetPosition(ZorvaEngine::Vector3(2.0f, 3.0f, 7.0f));
    attached->SetPosition(ZorvaEngine::Vector3(2.0f, 3.0f, 7.0f));
    const ZorvaEngine::Vector3 world = plain->get_Position();
    const ZorvaEngine::Vector3 local = attached->get_transform()->get_localPosition();
    // The plain view's z is replaced by its y, so (2, 3, 7) becomes (2, 3, 3). The attached view
    // keeps z = 7 in its local position.
    EXPECT_EQ((std::vector<float>{2.0f, 3.0f, 3.0f}), (std::vector<float>{world.x, world.y, world.z}));
    EXPECT_EQ((std::vector<float>{2.0f, 3.0f, 7.0f}), (std::vector<float>{local.x, local.y, local.z}));
    // get_Position answers in world space for an attached view as well: the parent's 10 plus the
    // local 2 gives 12.
    EXPECT_FLOAT_EQ(12.0f, attached->get_Position().x);

    plain->SetActive(true);
    plain->SetActive(false);
    // One hide from the pair of calls: switching on does not count as hiding, and switching off
    // reaches the hook as well as the game object.
    EXPECT_EQ(1, plain->hidden);
    EXPECT_FALSE(plain->get_gameObject()->get_activeSelf());
}

TEST_F(ViewRegistryTest, AGroupHandsEveryViewBackOnceAndEndsEmpty)
{
    auto* group = Tarvik::New<Game::ViewGroup>(nullptr);
    // Releasing a group that has never held a view must be harmless, and its view table must be
    // usable afterwards.
    group->ReleaseAll();
    EXPECT_EQ(0, group->get_Views()->Count());

    AddPrefab<CountingView>("Board/Bars/Bar.prefab");
    auto* a = ViewRegistry::Create<CountingView>(S("Board/Bars/Bar.prefab"), 1);
    auto* b = ViewRegistry::Create<CountingView>(S("Board/Bars/Bar.prefab"), 1);
    group->get_Views()->Add(S("a"), a);
    group->get_Views()->Add(S("b"), b);
    group->ReleaseAll();
    EXPECT_EQ(0, group->get_Views()->Count());
    EXPECT_EQ(2, ViewRegistry::get_Pool()->CountOf(S("Bar.prefab")));
    EXPECT_EQ(1, a->hidden);
    // The table is empty by now, so a repeated release pools nothing and the count stays at 2.
    group->ReleaseAll();
    EXPECT_EQ(2, ViewRegistry::get_Pool()->CountOf(S("Bar.prefab")));

    // Filled again after a release (with a view out of the pool): the next release hands it back too.
    auto* c = ViewRegistry::Create<CountingView>(S("Board/Bars/Bar.prefab"), 1);
    // Create took one of the two pooled views instead of making a third, so the count drops from 2
    // to 1 and the release below brings it back to 2.
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(S("Bar.prefab")));
    group->get_Views()->Add(S("c"), c);
    group->ReleaseAll();
    // Reads the field and not the getter, so it sees the very table the release left behind: still
    // present, and empty.
    EXPECT_EQ(0, group->views->Count());
    EXPECT_EQ(2, ViewRegistry::get_Pool()->CountOf(S("Bar.prefab")));
}

// Two kinds of miss are told apart: an object of another class under the id gives null, while an
// id that was never registered raises KeyNotFoundException.
TEST_F(ViewRegistryTest, KeyedObjectsOfAnotherClassAnswerNull)
{
    auto* map = Tarvik::New<Game::KeyedObjectMap>();
    auto* model = Tarvik::New<viewtest::InfoModel>();
    map->Register(17, model);
    EXPECT_EQ(model, map->Get<viewtest::InfoModel>(17));
    EXPECT_EQ(nullptr, map->Get<Game::KeyedObjectMap>(17));
    EXPECT_EQ(0u, RaisedBy([&] { map->Get<viewtest::InfoModel>(18); }).rfind("KeyNotFoundException", 0));
}
} // namespace

// The interface is named in the registration as well as in the C++ base list. The view classes
// registered with an empty body add no interface of their own.
TARVIK_REGISTER(viewtest::InfoModel, kitstest::kTestImage, "GameTests", "InfoModel")
{
    r.Implements<Game::IViewInfo>();
}

namespace
{
using Game::ElementView;
using Game::LevelData;
using Game::UnitView;

// The registered fields (the class's and its bases') whose values differ between two objects of one class.
// References are followed into their own fields; a string compares by its text, a list by its items, a
// dictionary by its count, an engine object by being there; an empty list stands for none (views make some lists
// on first use). An object met again must pair with the one it was paired with first, so a reference back to
// the view itself matches.
class ViewFieldDiff
{
public:
    // Clears the results of an earlier run, so one instance can serve several comparisons. The
    // walk starts with an empty path at depth 0, and differences come back as paths such as
    // "Model.ColorId" or "name[2]".
    std::set<std::string> Of(Tarvik::Object* a, Tarvik::Object* b)
    {
        m_Paired.clear();
        m_Differ.clear();
        Objects("", a, b, 0);
        return m_Differ;
    }

private:
    // Reads the size straight from memory because the item type is not known here. It relies on
    // the size standing at the same offset in lists of every item type.
    static int32_t ListCount(Tarvik::Object* list)
    {
        int32_t count = 0;
        std::memcpy(&count, reinterpret_cast<char*>(list) + Tarvik::List<Tarvik::Object*>::kSizeOffset, sizeof(count));
        return count;
    }
    static bool IsList(const Tarvik::Class* klass)
    {
        // Compares the generic definition, so a list counts as one whatever its item type is.
        return klass->GetGenericDefinition() == Tarvik::detail::ListDefinition();
    }
    static bool IsEmptyList(Tarvik::Object* object)
    {
        return object != nullptr && IsList(object->GetClass()) && ListCount(object) == 0;
    }

    void Objects(const std::string& path, Tarvik::Object* a, Tarvik::Object* b, int depth)
    {
        if (a == nullptr || b == nullptr)
        {
            // Two nulls match. Null against an object is a difference unless that object is an
            // empty list; for example, null against a list of one item is reported, null against a
            // list of none is not.
            if (a != b && !IsEmptyList(a) && !IsEmptyList(b))
                m_Differ.insert(path);
            return;
        }
        // Ends cycles: a model that points back to the used view matches if its counterpart points
        // back to the new one. A shared object is thus walked once, and its differences appear
        // under the path that reached it first.
        if (auto seen = m_Paired.find(a); seen != m_Paired.end())
        {
            if (seen->second != b)
                m_Differ.insert(path);
            return;
        }
        // The pair must be noted before any field is followed; noted later, a reference back to
        // this object would recurse without end.
        m_Paired[a] = b;
        Tarvik::Class* klass = a->GetClass();
        // Stops here because the offsets used further down belong to one class and would read the
        // wrong memory in an object of another.
        if (klass != b->GetClass())
        {
            m_Differ.insert(path);
            return;
        }
        if (klass == Tarvik::String::StaticClass())
        {
            if (!Tarvik::String::Equals(static_cast<Tarvik::String*>(a), static_cast<Tarvik::String*>(b)))
                m_Differ.insert(path);
            return;
        }
        // Both objects are present and of one class at this point, which is enough for an engine
        // object met along the way. Depth 0 is exempt, or a view that is itself an engine object
        // would never be looked into.
        if (klass->DerivesFrom(ZorvaEngine::Object::StaticClass()) && depth > 0)
            return;
        // Only the counts are compared: two dictionaries with the same number of entries match
        // even if their contents differ.
        if (const Tarvik::DictionaryOps* ops = Tarvik::DictionaryOpsOf(klass))
        {
            if (ops->count(a) != ops->count(b))
                m_Differ.insert(path);
            return;
        }
        if (IsList(klass))
        {
            const int32_t count = ListCount(a);
            // Lists of unequal length are reported as a whole. Returning here also keeps the loop
            // below from reading past the end of the shorter one.
            if (count != ListCount(b))
            {
                m_Differ.insert(path);
                return;
            }
            const Tarvik::Class* element = klass->GenericArguments()[0];
            auto* itemsA =
                *reinterpret_cast<char**>(reinterpret_cast<char*>(a) + Tarvik::List<Tarvik::Object*>::kItemsOffset);
            auto* itemsB =
                *reinterpret_cast<char**>(reinterpret_cast<char*>(b) + Tarvik::List<Tarvik::Object*>::kItemsOffset);
            // The distance between two items in the array. It comes from the item type because
            // value types lie in the array itself, so item 3 of a 12-byte struct starts 36 bytes
            // after the first.
            const auto size = static_cast<std::size_t>(element->ValueSize());
            for (int32_t i = 0; i < count; ++i)
                Value(path + "[" + std::to_string(i) + "]", element,
                      itemsA + Tarvik::Array<Tarvik::Object*>::kDataOffset + i * size,
                      itemsB + Tarvik::Array<Tarvik::Object*>::kDataOffset + i * size, depth + 1);
            return;
        }
        // Bounds the walk along long reference chains. Each field or list item adds one, so the
        // fields of an object at depth 7 are not followed, but the checks for null, class, text
        // and count above still apply to it.
        if (depth > 6)
            return;
        // Goes up through the bases since a class lists just its own fields, and makes sure each
        // class is described before its field list is read.
        for (const Tarvik::Class* c = klass; c != nullptr; c = c->GetParent())
        {
            c->EnsureDescribed();
            for (const Tarvik::Field* field : c->Fields())
                if (!field->IsStatic())
                    Value(path + (path.empty() ? "" : ".") + field->Name(), field->GetType()->GetClass(),
                          reinterpret_cast<char*>(a) + field->Offset(), reinterpret_cast<char*>(b) + field->Offset(),
                          depth + 1);
        }
    }

    void Value(const std::string& path, const Tarvik::Class* klass, char* a, char* b, int depth)
    {
        if (klass->IsValueType())
        {
            // Value types are compared byte by byte, so a reference inside a struct counts by its
            // address and is not followed.
            if (std::memcmp(a, b, static_cast<std::size_t>(klass->ValueSize())) != 0)
                m_Differ.insert(path);
            return;
        }
        // For a reference type the field's address holds a pointer, which has to be loaded before
        // the objects behind it can be compared.
        Objects(path, *reinterpret_cast<Tarvik::Object**>(a), *reinterpret_cast<Tarvik::Object**>(b), depth);
    }

    // From each object reached on the first side to the one it was met with on the second.
    std::map<Tarvik::Object*, Tarvik::Object*> m_Paired;
    std::set<std::string> m_Differ;
};

// A level's calls on a view, every one that leaves state behind.
void UseViewAsALevelDoes(UnitView* view)
{
    view->PlaceAt(3.0f, 4.0f);
    view->MoveTo(5.0f, 6.0f, 0.2f, 2.0f);
    view->QueueWaypoint(ZorvaEngine::Vector2(1.0f, 2.0f), 0.3f);
    view->QueueWaypoint(ZorvaEngine::Vector2(2.0f, 2.0f), -50.0f);
    view->set_Cell(ZorvaEngine::Vector2Int(2, 7));
    view->Scale = 0.25f;
    view->busy = true;
    view->set_Data(Tarvik::New<Game::ColouredElement>());
    view->ShowHit(3, 1, 0.5f);
    view->ShowChild(S("Markers/Ring"), ZorvaEngine::Vector3(0.0f, 1.0f, 0.0f));
    // As gives null for a view of another class where Cast would raise, so a plain UnitView stops
    // after the calls above, which both kinds of view accept.
    auto* element = Tarvik::As<ElementView>(view);
    if (element == nullptr)
        return;
    element->Setup(Tarvik::Box(4));
    element->Model = Tarvik::New<Game::ColouredElement>();
    element->SetGridPosition(ZorvaEngine::Vector2Int(5, 1));
    element->SetPosition(ZorvaEngine::Vector3(5.0f, 1.0f, 0.0f));
    element->EnqueueMove(ZorvaEngine::Vector2(5.0f, 2.0f), 0.1f);
    element->EnqueueMove(ZorvaEngine::Vector2(5.0f, 3.0f), 0.1f);
    element->PlayMoves();
    element->MoveTo(Tarvik::Action<>::FromLambda([] {}), ZorvaEngine::Vector2(1.0f, 1.0f), 0.1f);
    element->SetIdleAllowed(false);
    element->StartAttention();
    element->StartIdle();
    element->Attack(ZorvaEngine::Vector3(1.0f, 1.0f, 0.0f), 1.0f);
    // Called for what it leaves in the view; the returned value is not needed.
    element->get_Swipe();
    // These fields are set by hand to values a new view is expected not to have, so a reset that
    // forgets one of them shows up by name in the comparison.
    element->Tag = 9;
    element->Leaving = true;
    element->Moving = true;
    element->Animating = true;
    element->Attacking = true;
    element->Retire();
}

// Views reused from level to level: handed out again as new ones, pooled once, dropped once destroyed.
TEST_F(ViewRegistryTest, AViewHandedOutAgainIsTheSameAsANewOneButForTheGenerationsItsRoutinesRunUnder)
{
    struct Case
    {
        const char* key;
        ViewRegistry::ViewFactory make;
        // Compared as an exact set: a field that differs without being listed fails the test, and
        // so does a listed one that has gone back to a new view's value.
        std::set<std::string> differ; // fields that must differ
    };
    const Case cases[] = {
        // Element and cell views, headless.
        {"Board/Elements/ColouredElement1", &ElementView::Make, {"m_IdleGeneration", "m_AttentionGeneration"}},
        // Effect and unit views, headless.
        {"Effects/Blast", &UnitView::Make, {}},
    };
    ViewFieldDiff diff;
    for (const Case& c : cases)
    {
        Tarvik::String* key = S(c.key);
        auto* used = Tarvik::Cast<UnitView>(ViewRegistry::Spawn(key, c.make));
        UseViewAsALevelDoes(used);
        // Guards the test itself: if the use left no trace, the match further down would prove
        // nothing. The new view comes straight from the factory, which leaves the registry's pool
        // out of it.
        EXPECT_FALSE(diff.Of(used, Tarvik::Cast<UnitView>(c.make(key))).empty()) << c.key << ": the use left nothing";
        ViewRegistry::Register(used);
        // Stands for the change of level. The released view has to survive it, or the next Spawn
        // would make another one.
        ViewRegistry::NewPool();
        ASSERT_EQ(used, ViewRegistry::Spawn(key, c.make)) << c.key << ": handed out again in the next level";
        // The used view was the one pooled under this key and has just been taken, so this Spawn
        // has to make a new one.
        auto* fresh = ViewRegistry::Spawn(key, c.make);
        ASSERT_NE(used, fresh);
        EXPECT_EQ(c.differ, diff.Of(used, fresh)) << c.key;
    }
}

TEST_F(ViewRegistryTest, AViewReleasedTwiceIsPooledOnceAndALevelsLateReleaseLeavesALaterLevelsViews)
{
    Tarvik::String* key = S("Board/Elements/ColouredElement2");
    auto spawn = [key] { return ViewRegistry::Spawn(key, &ElementView::Make); };
    auto* level = Tarvik::New<LevelData>();
    Tarvik::Object* view = spawn();
    level->SetElementView(1, view);
    level->SetCellView(2, spawn());

    // Released within the level (the registry still holds it), then with the level's views, twice.
    ViewRegistry::Register(Tarvik::Cast<ElementView>(view));
    // A view that is already pooled is not queued again. Queued twice, it could be handed to two
    // holders at once.
    ViewRegistry::Register(Tarvik::Cast<ElementView>(view));
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(key));
    // The element view is pooled already, so just the cell view is added and the count goes from 1
    // to 2. The second call finds the level's tables empty.
    level->ReleaseViews();
    level->ReleaseViews();
    EXPECT_EQ(2, ViewRegistry::get_Pool()->CountOf(key)) << "each view once";
    EXPECT_EQ(nullptr, level->FindElementView(1));

    // Level 2 holds the view, released within level 2 but still held by its registry, and handed out to level 3.
    ViewRegistry::NewPool();
    auto* second = Tarvik::New<LevelData>();
    // The queue holds the element view and then the cell view, in the order they were released, so
    // this takes the first and the Spawn two lines down the other.
    EXPECT_EQ(view, spawn());
    second->SetElementView(1, view);
    second->SetElementView(2, spawn());
    ViewRegistry::Register(Tarvik::Cast<ElementView>(view));
    ViewRegistry::NewPool();
    auto* third = Tarvik::New<LevelData>();
    EXPECT_EQ(view, spawn());
    third->SetElementView(5, view);
    // Level 2 still lists the view, but level 3 has taken it since. Handing it back here would
    // pool a view in use, so only the other one goes back.
    second->ReleaseViews();
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(key)) << "level 2's other view only";
    EXPECT_EQ(view, third->FindElementView(5));
    // Takes the one pooled view, level 2's other one, and leaves the pool empty for this key. That
    // is why the last Spawn must return the view level 3 has just released.
    EXPECT_NE(view, spawn()) << "level 3 keeps its view";
    third->ReleaseViews();
    EXPECT_EQ(view, spawn());
}

// An element view makes its group of attached views on first use; taken again, it hands back what the group
// held, and a view that never attached any has none to make or hand back.
TEST_F(ViewRegistryTest, AnElementViewTakenAgainHandsBackItsAttachedViews)
{
    Tarvik::String* key = S("Board/Elements/ColouredElement3");
    Tarvik::String* ring = S("Markers/Ring");
    auto* view = Tarvik::Cast<ElementView>(ViewRegistry::Spawn(key, &ElementView::Make));
    auto* child = Tarvik::Cast<UnitView>(ViewRegistry::Spawn(ring, &UnitView::Make));
    for (const bool attached : {true, false})
    {
        SCOPED_TRACE(attached ? "with a view attached" : "with none");
        if (attached)
            view->get_Attached()->get_Views()->Set(ring, child);
        ViewRegistry::Register(view);
        ViewRegistry::NewPool();
        ASSERT_EQ(view, ViewRegistry::Spawn(key, &ElementView::Make));
        // In the first round the child goes from the group to the pool. In the second nothing is
        // attached, so the count stays at 1 instead of rising to 2.
        EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(ring));
        EXPECT_EQ(0, view->get_Attached()->get_Views()->Count());
    }
    // The known view is in use, so Spawn makes a new one. The field is read directly because the
    // getter would make the group and hide that there was none.
    EXPECT_EQ(nullptr, Tarvik::Cast<ElementView>(ViewRegistry::Spawn(key, &ElementView::Make))->Attached);
}

TEST_F(ViewRegistryTest, ANewLevelKeepsThePooledViewsButThoseWhoseGameObjectIsGone)
{
    AddPrefab<CountingView>("Board/Effects/Smoke.prefab");
    auto* kept = ViewRegistry::Create<CountingView>(S("Board/Effects/Smoke.prefab"), 1);
    auto* gone = ViewRegistry::Create<CountingView>(S("Board/Effects/Smoke.prefab"), 1);
    auto* headless = ViewRegistry::Spawn(S("Effects/Blast"), &UnitView::Make);
    ViewRegistry::Register(kept);
    ViewRegistry::Register(gone);
    ViewRegistry::Register(Tarvik::Cast<UnitView>(headless));
    ZorvaEngine::Object::DestroyImmediate(gone->get_gameObject());
    // Three views are pooled at this point. The one whose game object was destroyed is dropped;
    // the headless one stays, because never having had a game object is not the same as having
    // lost it.
    ViewRegistry::NewPool();
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(S("Smoke.prefab")));
    EXPECT_EQ(kept, ViewRegistry::Create<CountingView>(S("Board/Effects/Smoke.prefab"), 1));
    EXPECT_EQ(headless, ViewRegistry::Spawn(S("Effects/Blast"), &UnitView::Make))
        << "a headless view has no game object";

    // A replaced pool lets go of its views: released again, they are pooled again.
    ViewRegistry::Register(kept);
    // The view is still in the old pool when that is replaced. If it went on counting as pooled,
    // the next Register would skip it and the new pool would stay empty.
    ViewRegistry::SetPool(nullptr);
    ViewRegistry::Register(kept);
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(S("Smoke.prefab")));
}

// A level hands back only the views that are still its own: not one whose game object is gone, one a later
// level took, one already pooled, nor an object without a pooled side; each of those is left as it is.
TEST_F(ViewRegistryTest, ALevelsHandBackLeavesViewsThatAreGoneTakenPooledOrNotPooled)
{
    AddPrefab<CountingView>("Board/Effects/Smoke.prefab");
    auto make = [] { return ViewRegistry::Create<CountingView>(S("Board/Effects/Smoke.prefab"), 1); };
    auto* level = Tarvik::New<LevelData>();
    // The pool is empty for these four calls, so they give four different views, one for each case
    // the release has to tell apart.
    CountingView* own = make();
    CountingView* gone = make();
    CountingView* pooled = make();
    CountingView* taken = make();
    level->SetCellView(1, own);
    level->SetCellView(2, gone);
    level->SetCellView(3, pooled);
    level->SetCellView(4, taken);
    // A plain object that is no pooled view: ReleaseViews has to pass over it without raising.
    level->SetCellView(5, Tarvik::New<Tarvik::Object>());
    ZorvaEngine::Object::DestroyImmediate(gone->get_gameObject());
    ViewRegistry::Register(pooled);
    ViewRegistry::Register(taken);
    pooled->lastSpawn = -1;
    // A later level takes the oldest view of the key (pooled), then the next (taken), both of its generation.
    ViewRegistry::NewPool();
    // The views were released in the order pooled, taken, and the pool hands out the oldest first,
    // so the two calls return them in that order.
    ASSERT_EQ(pooled, make());
    ASSERT_EQ(taken, make());
    ViewRegistry::Register(pooled);
    // Reset after the last Create and Register have sent their arguments, so any value but -1
    // below must come from ReleaseViews.
    pooled->lastSpawn = -1;
    taken->lastSpawn = -1;

    level->ReleaseViews();
    EXPECT_EQ(0, own->lastSpawn) << "its own view is released";
    EXPECT_EQ(-1, pooled->lastSpawn) << "a pooled view hears nothing again";
    EXPECT_EQ(-1, taken->lastSpawn) << "a later level's view stays in use";
    // The queue now holds the view released by the later level and, behind it, the one just
    // released by this level, which is the order the next two calls check.
    EXPECT_EQ(2, ViewRegistry::get_Pool()->CountOf(S("Smoke.prefab"))) << "the released view and the pooled one";
    EXPECT_EQ(pooled, make());
    EXPECT_EQ(own, make());
    // Both pooled views are out again, so Create makes a new copy. Had the destroyed view been
    // pooled, it would turn up here.
    EXPECT_NE(gone, make()) << "a view whose game object is gone is not pooled";
}

// A released view remembers the queue it joined; released again it still goes under the key it has now, into
// the registry's pool of the moment.
TEST_F(ViewRegistryTest, AViewReleasedAgainGoesUnderItsKeyOfTheMomentIntoTheCurrentPool)
{
    Tarvik::String* blast = S("Effects/Blast");
    Tarvik::String* smoke = S("Effects/Smoke");
    auto* view = Tarvik::Cast<UnitView>(ViewRegistry::Spawn(blast, &UnitView::Make));
    ViewRegistry::Register(view);
    // S makes another string object with the same text, so the queue is found by the text of the
    // key and not by the string's address.
    ASSERT_EQ(view, ViewRegistry::Spawn(S("Effects/Blast"), &UnitView::Make)) << "an equal key finds the queue";
    view->set_Key(smoke);
    ViewRegistry::Register(view);
    // The key was changed while the view was in use. The remembered queue belongs to the old key
    // and must not be used, or the view would be filed where a search for its present key misses
    // it.
    EXPECT_EQ(0, ViewRegistry::get_Pool()->CountOf(blast));
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(smoke));

    ASSERT_EQ(view, ViewRegistry::Spawn(smoke, &UnitView::Make));
    Game::KeyedListMap* old = ViewRegistry::get_Pool();
    ViewRegistry::SetPool(nullptr);
    ViewRegistry::Register(view);
    // The remembered queue is part of the replaced pool. Using it would lose the view, since Spawn
    // looks in the current pool.
    EXPECT_EQ(0, old->CountOf(smoke));
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(smoke));
    EXPECT_EQ(view, ViewRegistry::Spawn(smoke, &UnitView::Make));

    // A view without a key has no queue to go to, so Register raises instead of dropping it
    // silently.
    view->set_Key(nullptr);
    EXPECT_EQ(0u, RaisedBy([&] { ViewRegistry::Register(view); }).find("ArgumentNullException"));
}

// One key's queue over long runs of adds and takes that never drain it, and removals by a test in between:
// oldest first throughout.
TEST_F(ViewRegistryTest, AQueueThatNeverDrainsKeepsItsOrder)
{
    auto* pool = Tarvik::New<Game::KeyedListMap>();
    Tarvik::String* key = S("Board/Cells/Cell0");
    // Holds a managed reference to each item for the whole test: the deque is native memory, and
    // items already taken are in no queue any more.
    auto* keep = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
    std::deque<Tarvik::Object*> model;
    int32_t made = 0;
    const auto add = [&](int32_t n)
    {
        for (int32_t i = 0; i < n; ++i, ++made)
        {
            // Every fifth item is a string, counted across all batches (0, 5, 10 and so on), which
            // gives the removal below something to pick out from the middle of the queue.
            Tarvik::Object* item =
                made % 5 == 0 ? static_cast<Tarvik::Object*>(S("text")) : Tarvik::New<Tarvik::Object>();
            keep->Add(item);
            pool->Add(key, item);
            model.push_back(item);
        }
    };
    const auto take = [&](int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // With nothing left, the pool must answer null; some batches ask for more than is
            // there to reach this case.
            Tarvik::Object* expected = model.empty() ? nullptr : model.front();
            if (!model.empty())
                model.pop_front();
            ASSERT_EQ(expected, pool->Take(key)) << "take " << i << " of " << n << ", " << made << " made";
        }
    };
    // The first four steps leave 30, 20, 22 and 92 items, so the queue is never empty while about
    // 350 are added. The step of 10 adds and 150 takes is the first to run it dry.
    for (const auto& [adds, takes] : std::vector<std::pair<int32_t, int32_t>>{
             {100, 70}, {50, 60}, {3, 1}, {200, 130}, {10, 150}, {90, 0}, {0, 89}, {5, 10}})
    {
        add(adds);
        take(takes);
        ASSERT_EQ(static_cast<int32_t>(model.size()), pool->CountOf(key));
        if (adds == 200)
        {
            // Items 261 to 352 are left here, and 18 of them are strings, so 92 becomes 74. The
            // same condition is applied to the deque, which keeps the expected order of the rest.
            pool->RemoveWhere([](Tarvik::Object* item) { return Tarvik::As<Tarvik::String>(item) != nullptr; });
            std::erase_if(model, [](Tarvik::Object* item) { return Tarvik::As<Tarvik::String>(item) != nullptr; });
            ASSERT_EQ(static_cast<int32_t>(model.size()), pool->CountOf(key));
        }
    }
}

// A caller that keeps a key's queue takes the oldest view filed under the key, and after the pool was replaced
// finds the key's queue in the new one.
TEST_F(ViewRegistryTest, ASpawnerKeepingAKeysQueueTakesFromThePoolOfTheMoment)
{
    Tarvik::String* key = S("Board/Cells/Cell1");
    // Starts as null and is passed to Spawn by reference, which fills it in; the same variable
    // serves every later call of the lambda.
    Game::KeyedQueue* queue = nullptr;
    const auto spawn = [&] { return Tarvik::Cast<ElementView>(ViewRegistry::Spawn(key, &ElementView::Make, queue)); };
    ElementView* first = spawn();
    ElementView* second = spawn();
    ASSERT_NE(first, second);
    ASSERT_NE(nullptr, queue);
    EXPECT_EQ(key, first->get_Key());
    ViewRegistry::Register(first);
    ViewRegistry::Register(second);
    // Both views went back in the order first, second, so the kept queue gives the first and
    // leaves one behind.
    EXPECT_EQ(first, spawn()) << "oldest first";
    EXPECT_EQ(1, ViewRegistry::get_Pool()->CountOf(key));

    ViewRegistry::SetPool(nullptr);
    // The kept queue still belongs to the replaced pool, which holds the second view. Spawn has to
    // notice this and look up the key's queue in the new pool, which is empty, so it makes a new
    // view.
    ElementView* fresh = spawn();
    EXPECT_NE(second, fresh) << "the replaced pool's view is not handed out";
    EXPECT_EQ(ViewRegistry::get_Pool(), queue->get_Owner());
    ViewRegistry::Register(fresh);
    // Goes through the lookup by key without the kept queue, and with another string object, to
    // show that both ways lead to the same queue.
    EXPECT_EQ(fresh, ViewRegistry::Spawn(S("Board/Cells/Cell1"), &ElementView::Make)) << "an equal key finds it";
    // A null key raises even though a valid queue is passed along: the queue does not replace the
    // key.
    EXPECT_EQ(0u, RaisedBy([&] { ViewRegistry::Spawn(nullptr, &ElementView::Make, queue); }).find("ArgumentNull"));
}

// A level's view tables hand their lists back when its views go back to the pool; a later level's tables take
// them emptied, and neither level sees the other's views.
TEST_F(ViewRegistryTest, ViewTablesThatTakeTheListsAnEarlierLevelGaveBackStartEmpty)
{
    Tarvik::String* key = S("Board/Elements/ColouredElement4");
    const auto spawn = [key] { return ViewRegistry::Spawn(key, &ElementView::Make); };
    auto* first = Tarvik::New<LevelData>();
    Tarvik::Object* a = spawn();
    Tarvik::Object* b = spawn();
    Tarvik::Object* c = spawn();
    first->SetElementView(10, a);
    first->SetElementView(11, b);
    first->SetCellView(5, c);
    first->ReleaseViews();
    EXPECT_EQ(3, ViewRegistry::get_Pool()->CountOf(key));

    auto* second = Tarvik::New<LevelData>();
    Tarvik::Object* d = spawn();
    // Id 11 was in use in the first level as well, so a list that came over without being emptied,
    // or is still shared, would mix the two levels' views here.
    second->SetElementView(11, d);
    second->SetCellView(6, spawn());
    EXPECT_EQ(nullptr, second->FindElementView(10));
    EXPECT_EQ(d, second->FindElementView(11));
    EXPECT_EQ(nullptr, second->FindCellView<Tarvik::Object>(5));
    // The first level gave its lists away when it released its views. It must not look into them
    // through an old reference and find the second level's view.
    EXPECT_EQ(nullptr, first->FindElementView(11));

    // The first level, set up again, takes lists of its own.
    Tarvik::Object* e = spawn();
    // Setting a view after the release makes the first level take lists again. They must not be
    // the ones the second level is using, which the lookups of 11 and 12 on both sides check.
    first->SetElementView(12, e);
    EXPECT_EQ(d, second->FindElementView(11));
    EXPECT_EQ(nullptr, first->FindElementView(11));
    EXPECT_EQ(e, first->FindElementView(12));
    EXPECT_EQ(nullptr, second->FindElementView(12));
    second->ReleaseViews();
    // The third view is still held by the first level under id 12, so the count is 2 here and
    // reaches 3 once that level releases it too.
    EXPECT_EQ(2, ViewRegistry::get_Pool()->CountOf(key)) << "the second level's two views";
    EXPECT_EQ(e, first->FindElementView(12));
    first->ReleaseViews();
    EXPECT_EQ(3, ViewRegistry::get_Pool()->CountOf(key));
}
} // namespace
