/*
 * Checks rect-transform layout, the folding of plain position writes, message order, reparenting
 * and loading on live game objects. NewRect builds each object with a recorder component that
 * appends the messages it gets to one shared journal, so the order between objects can be
 * compared. The helpers clear that journal after their setup, and a test that counts messages
 * clears it again just before the step it examines. Each test hands its root objects to m_Roots,
 * which TearDown destroys.
 */
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
// One list for all recorders: a journal per object could not show which of two objects was told
// first. It outlives a single test, hence the clearing in SetUp.
std::vector<std::string>& RectJournal()
{
    static std::vector<std::string> journal;
    return journal;
}
} // namespace

// Records the rect-transform messages its game object gets.
class RectMessageRecorder : public Component
{
    ZORVA_DECLARE_OBJECT(RectMessageRecorder, Component)
public:
    RectMessageRecorder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageCallback<&RectMessageRecorder::OnDimensions>(kRectTransformDimensionsChange);
        RegisterMessageCallback<&RectMessageRecorder::OnRemoved>(kRectTransformRemoved);
    }
    void OnDimensions() { RectJournal().push_back(std::string(GetName()) + ":dimensions"); }
    void OnRemoved() { RectJournal().push_back(std::string(GetName()) + ":removed"); }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(RectMessageRecorder, 900201, kTypeNoFlags, &RectMessageRecorder::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(RectMessageRecorder)

namespace
{
using UI::RectTransform;

class RectTransformTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RectJournal().clear();
    }
    // A game object whose transform is a rect transform, under `parent`'s transform.
    RectTransform& NewRect(const char* name, Transform* parent = nullptr)
    {
        // The recorder is added before activation and the parent is set last; whatever messages
        // these steps cause are wiped from the journal before the reference is returned.
        GameObject* go = CreateObjectFromCode<GameObject>();
        go->SetName(name);
        RectTransform& rect = static_cast<RectTransform&>(AddComponentOfType(*go, TypeOf<RectTransform>()));
        AddComponent<RectMessageRecorder>(*go);
        go->Activate();
        if (parent != nullptr)
            rect.SetParent(parent, Transform::kLocalPositionStays);
        RectJournal().clear();
        return rect;
    }
    // A 200 × 100 parent rectangle at (0, 0).
    RectTransform& NewPanel()
    {
        RectTransform& panel = NewRect("panel");
        // With the pivot at (0, 0) the rectangle starts at the panel's own origin, which keeps the
        // expected child positions free of a half-size offset.
        panel.SetPivot(Vector2f(0, 0));
        panel.SetSizeDelta(Vector2f(200, 100));
        RectJournal().clear();
        return panel;
    }
    // With the anchors at the parent's corners the size becomes the parent's size plus the delta.
    // Each of the three setters lays out separately, so one call can journal several dimension
    // messages.
    static void Stretch(RectTransform& rect, const Vector2f& sizeDelta)
    {
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(1, 1));
        rect.SetSizeDelta(sizeDelta);
    }
    void TearDown() override
    {
        for (GameObject* go : m_Roots)
            DestroyGameObject(*go);
        EngineTest::TearDown();
    }
    std::vector<GameObject*> m_Roots;
};

TEST_F(RectTransformTest, LayoutFollowsTheParentRectangle)
{
    RectTransform& panel = NewPanel();
    EXPECT_EQ(Rectf(0, 0, 200, 100), panel.GetRect());
    RectTransform& child = NewRect("child", &panel);
    Stretch(child, Vector2f(-20, -20));
    // 200 - 20 and 100 - 20 give 180 × 80, and the centred pivot puts the corner at minus half of
    // that.
    EXPECT_EQ(Rectf(-90, -40, 180, 80), child.GetRect());
    // The pivot's point is half of the parent's 200 × 100, and the anchored position adds nothing
    // to it.
    EXPECT_EQ(100.0f, child.GetLocalPosition().x);
    EXPECT_EQ(50.0f, child.GetLocalPosition().y);

    // Point anchors: the size is the size delta under any parent.
    RectTransform& point = NewRect("point", &panel);
    point.SetSizeDelta(Vector2f(30, 40));
    EXPECT_EQ(Rectf(-15, -20, 30, 40), point.GetRect());
    EXPECT_EQ(100.0f, point.GetLocalPosition().x);

    // Under a plain transform the anchors have nothing to stretch over.
    GameObject& plain = NewGameObject("plain");
    RectTransform& loose = NewRect("loose", plain.GetTransformPtr());
    Stretch(loose, Vector2f(-20, -20));
    // The parent contributes a zero rectangle, so the size is the bare delta of -20, and -(-20) ×
    // 0.5 puts the corner at 10.
    EXPECT_EQ(Rectf(10, 10, -20, -20), loose.GetRect());
    m_Roots = {&panel.GetGameObject(), &plain};
}

TEST_F(RectTransformTest, SettersIgnoreValuesWithinTenUnitsInTheLastPlace)
{
    RectTransform& panel = NewPanel();
    RectTransform& child = NewRect("child", &panel);
    ASSERT_TRUE(child.SetAnchoredPosition(Vector2f(5, 7)));
    RectJournal().clear();
    // Ten single steps up from 5 is the largest difference that still counts as equal.
    float x = 5;
    for (int i = 0; i < 10; ++i)
        x = std::nextafter(x, 10.0f);
    EXPECT_FALSE(child.SetAnchoredPosition(Vector2f(x, 7)));
    EXPECT_TRUE(RectJournal().empty());
    EXPECT_EQ(5.0f, child.GetAnchoredPosition().x);
    // The refused value was not stored, so this one is measured against 5 again; it lies eleven
    // steps away and is accepted.
    EXPECT_TRUE(child.SetAnchoredPosition(Vector2f(std::nextafter(x, 10.0f), 7)));
    EXPECT_TRUE(RectTransform::ApproximatelyEqual(Vector2f(0.0f, 1), Vector2f(-0.0f, 1)));
    // These are the smallest floats on either side of zero. They lie very close together, but
    // opposite signs are compared by value and so differ.
    EXPECT_FALSE(RectTransform::ApproximatelyEqual(Vector2f(1e-45f, 0), Vector2f(-1e-45f, 0)));
    m_Roots = {&panel.GetGameObject()};
}

TEST_F(RectTransformTest, APlainPositionWriteFoldsIntoTheAnchoredPosition)
{
    RectTransform& panel = NewPanel();
    RectTransform& child = NewRect("child", &panel);
    Stretch(child, Vector2f(-20, -20));
    // The cast selects the plain Transform setter, which knows nothing of anchors and leaves the
    // edit pending. The next line's getter folds it: 110 - 100 = 10 and 45 - 50 = -5.
    static_cast<Transform&>(child).SetLocalPosition(Vector3f(110, 45, 3));
    const Vector2f anchored = child.GetAnchoredPosition();
    EXPECT_EQ(10.0f, anchored.x);
    EXPECT_EQ(-5.0f, anchored.y);
    // The folded value reproduces the written position; a relayout keeps it.
    child.SetSizeDelta(Vector2f(-40, -20));
    // The x comes from the layout again, 100 + 10, while z was never part of the layout and has to
    // survive it.
    EXPECT_EQ(110.0f, child.GetLocalPosition().x);
    EXPECT_EQ(3.0f, child.GetLocalPosition().z);

    // The player loop's system folds edits nobody asked about.
    static_cast<Transform&>(child).SetLocalPosition(Vector3f(100, 50, 0));
    RectTransform::FoldAllPendingLocalPositionChanges();
    EXPECT_EQ(0.0f, child.GetAnchoredPosition().x);
    m_Roots = {&panel.GetGameObject()};
}

TEST_F(RectTransformTest, ChildrenHearOfNewDimensionsBeforeTheirParent)
{
    RectTransform& panel = NewPanel();
    RectTransform& stretched = NewRect("stretched", &panel);
    Stretch(stretched, Vector2f(0, 0));
    RectTransform& inner = NewRect("inner", &stretched);
    Stretch(inner, Vector2f(-2, -2));
    RectTransform& fixed = NewRect("fixed", &panel); // point anchors: same size under any parent
    RectJournal().clear();
    panel.SetSizeDelta(Vector2f(300, 100));
    // The new panel width of 300 reaches the stretched child and then the inner one, at 298. The
    // fixed child moves from x 100 to 150 but keeps its size, so it is absent from the list.
    EXPECT_EQ((std::vector<std::string>{"inner:dimensions", "stretched:dimensions", "panel:dimensions"}), RectJournal());
    EXPECT_EQ(298.0f, inner.GetRect().width);
    EXPECT_EQ(100.0f, fixed.GetRect().width);
    EXPECT_EQ(150.0f, fixed.GetLocalPosition().x);
    m_Roots = {&panel.GetGameObject()};
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldRectangle)
{
    RectTransform& left = NewPanel();
    RectTransform& right = NewPanel();
    right.SetAnchoredPosition(Vector2f(500, 0));
    right.SetSizeDelta(Vector2f(400, 100));
    RectTransform& child = NewRect("child", &left);
    Stretch(child, Vector2f(-20, -20));
    const Vector3f world = child.GetPosition();
    // Under the 400-wide panel the stretched child would grow to 380; staying 180 wide takes a
    // size delta of -220.
    ASSERT_TRUE(child.SetParent(&right, Transform::kWorldPositionStays));
    EXPECT_EQ(180.0f, child.GetRect().width);
    // World positions pass through matrices in both directions, so a small rounding difference is
    // allowed.
    EXPECT_NEAR(world.x, child.GetPosition().x, 1e-3f);
    EXPECT_NEAR(world.y, child.GetPosition().y, 1e-3f);
    m_Roots = {&left.GetGameObject(), &right.GetGameObject()};
}

TEST_F(RectTransformTest, StoredDataLoadsAndAnOldPositionFieldIsTheAnchoredPosition)
{
    RectTransform& source = NewRect("source");
    source.SetAnchoredPosition(Vector2f(12, 34));
    source.SetPivot(Vector2f(0.25f, 1));
    // An in-memory copy: the target keeps its own game object and tree links.
    const TransferInstructionFlags flags = TransferCopyInMemory;
    TypeTree tree;
    GenerateTypeTree(source, tree, flags);
    const TypeTreeIterator anchored = TypeTreeFindByPath(tree.Root(), "m_AnchoredPosition");
    ASSERT_FALSE(anchored.IsNull());
    EXPECT_EQ(uint32_t(MetaInlineStyle), anchored.GetNode().m_MetaFlag & MetaInlineStyle);
    // Renaming the node makes the data look as if it was stored under the old field name, while
    // the bytes keep their layout. Loading can then find the value only through the name
    // conversion registered in InitializeClass.
    tree.InternString(tree.Nodes()[anchored.GetIndex()].m_Name, "m_Position");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The tree and the bytes are made with the same flags, as the reader walks one by means of the
    // other.
    WriteObjectToVector(source, bytes, flags);

    RectTransform& target = NewRect("target");
    MemoryCacheReader cache(bytes);
    ReadObjectWithTypeTree(target, cache, 0, bytes.size(), tree.Root(), flags);
    EXPECT_EQ(12.0f, target.GetAnchoredPosition().x);
    EXPECT_EQ(34.0f, target.GetAnchoredPosition().y);
    EXPECT_EQ(0.25f, target.GetPivot().x);
    m_Roots = {&source.GetGameObject(), &target.GetGameObject()};
}

TEST_F(RectTransformTest, RemovalFromAnActiveGameObjectReachesTheDescendants)
{
    RectTransform& panel = NewPanel();
    NewRect("child", &panel);
    panel.Deactivate(1);
    EXPECT_EQ((std::vector<std::string>{"panel:removed", "child:removed"}), RectJournal());
    RectJournal().clear();
    // Any operation other than 1 must not announce a removal.
    panel.Deactivate(0);
    EXPECT_TRUE(RectJournal().empty());
    m_Roots = {&panel.GetGameObject()};
}
} // namespace
