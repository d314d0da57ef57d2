// The script Transform and RectTransform through their internal calls: hierarchy questions and their
// failures, re-parenting and sibling messages, path lookup, movement in either space, the changed flag,
// child enumeration and rect-transform layout.

#include "Runtime/Export/Transform/TransformBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"
#include "Runtime/Transform/RectTransform.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaException.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace TransformScriptApiTests
{
using scriptcomponenttest::Note;

// Notes the hierarchy messages its game object receives, under its label.
class HierarchyListener : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(HierarchyListener, ZorvaEngine::MonoBehaviour)

public:
    void OnBeforeTransformParentChanged() { Say("before parent"); }
    void OnTransformParentChanged() { Say("parent"); }
    void OnTransformChildrenChanged() { Say("children"); }
    void OnRectTransformDimensionsChange() { Say("dimensions"); }

    // Null until Listen sets it, which happens after the component is added; a message arriving
    // before that is noted under "?".
    Tarvik::String* label = nullptr;

private:
    // Joins label and message, for example "moved:parent". The "@start" that ends the expected
    // journal lines is not added here but by Note.
    void Say(const char* what) { Note((label != nullptr ? label->ToUtf8() : std::string("?")) + ":" + what); }
};
} // namespace TransformScriptApiTests

TARVIK_REGISTER(TransformScriptApiTests::HierarchyListener, TestCore::kTestImage, "Tests", "HierarchyListener")
{
    using TransformScriptApiTests::HierarchyListener;
    r.Field("label", &HierarchyListener::label);
    r.Method("OnBeforeTransformParentChanged", &HierarchyListener::OnBeforeTransformParentChanged);
    r.Method("OnTransformParentChanged", &HierarchyListener::OnTransformParentChanged);
    r.Method("OnTransformChildrenChanged", &HierarchyListener::OnTransformChildrenChanged);
    r.Method("OnRectTransformDimensionsChange", &HierarchyListener::OnRectTransformDimensionsChange);
}

namespace
{
using Lines = std::vector<std::string>;
using ZorvaEngine::Quaternion;
using ZorvaEngine::Space;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ScriptTransform = ZorvaEngine::Transform;
using ScriptRect = ZorvaEngine::RectTransform;

// The script exception a call raised, or null.
Tarvik::Exception* Raised(const std::function<void()>& call)
{
    // Catches script exceptions only; another C++ exception passes through and fails the test.
    // Null means the call returned normally, so callers check the result before reading it.
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& thrown)
    {
        return thrown.Get();
    }
    return nullptr;
}

// Gives an empty string for a missing exception or a missing message, so a comparison fails with
// readable text instead of dereferencing null.
std::string MessageOf(Tarvik::Exception* exception)
{
    return exception != nullptr && exception->GetMessage() != nullptr ? exception->GetMessage()->ToUtf8() : "";
}

// Compares each component on its own with an absolute tolerance, not the distance between the two
// points.
void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class TransformScriptApiTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because it provides the m_Manager used below.
        ScriptComponentTest::SetUp();
        // As the after-load step leaves them: transforms' wrappers are of the script Transform classes.
        m_Manager->RebuildEngineClassMaps();
    }
    GameObject& Make(const char* name, GameObject* parent = nullptr, const char* transformClass = "Transform")
    {
        GameObject& go = CreateGameObjectWithHideFlags(name, true, 0, transformClass, nullptr);
        // Parentless objects alone are recorded, by instance ID and not by pointer, because a test
        // may destroy its object itself. A child is reached through its parent. Callers that need
        // a rectangle pass "RectTransform" as the transform class.
        if (parent == nullptr)
            m_GameObjects.push_back(go.GetInstanceID());
        else
            go.GetTransformPtr()->SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
        return go;
    }
    static ScriptTransform* Script(GameObject& go)
    {
        // Repeated calls for one game object give the same wrapper, which lets the tests compare
        // transforms by pointer.
        return ZorvaEngine::FromScriptingObject<ScriptTransform>(GetOrCreateScriptingWrapper(go.GetTransformPtr()));
    }
    static ScriptingObjectPtr ToScripting(GameObject& go) { return GetOrCreateScriptingWrapper(go.GetTransformPtr()); }
    // Null when the object was made with the plain Transform class.
    static ScriptRect* Rect(GameObject& go) { return Tarvik::As<ScriptRect>(Script(go)); }
    // A listener noting under the game object's name.
    void Listen(GameObject& go)
    {
        ::MonoBehaviour* behaviour = AddScript(go, Class("HierarchyListener"));
        // A failed ASSERT leaves this helper, not the test that called it; the test goes on
        // without a listener.
        ASSERT_NE(nullptr, behaviour);
        // The cast is not checked at run time, so the class name passed to AddScript above and the
        // type named here have to stay the same.
        auto* listener = reinterpret_cast<TransformScriptApiTests::HierarchyListener*>(behaviour->GetInstance());
        listener->label = Tarvik::String::New(go.GetName());
    }
    static ScriptTransform* Find(GameObject& from, const char* path)
    {
        return Script(from)->Find(Tarvik::String::New(path));
    }
};

TEST_F(TransformScriptApiTest, ChildrenByIndexAndTheirBounds)
{
    GameObject& root = Make("root");
    GameObject& a = Make("a", &root);
    GameObject& b = Make("b", &root);
    ScriptTransform* t = Script(root);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(2, t->get_childCount());
    EXPECT_EQ(Script(a), t->GetChild(0));
    EXPECT_EQ(Script(b), t->GetChild(1));
    // With two children the valid indices are 0 and 1, so these are the nearest values outside at
    // either end.
    for (int32_t index : {-1, 2})
    {
        SCOPED_TRACE(index);
        Tarvik::Exception* raised = Raised([&] { t->GetChild(index); });
        ASSERT_NE(nullptr, raised);
        // Compares the exact class; a cast would also accept a derived exception.
        EXPECT_EQ(ZorvaEngine::ZorvaException::StaticClass(), raised->GetClass());
        EXPECT_EQ("Transform child out of bounds", MessageOf(raised));
    }

    // The enumerator asks for the child at its index at each step.
    ScriptTransform::Enumerator* children = t->GetEnumerator();
    EXPECT_NE(nullptr, Raised([&] { children->get_Current(); })) << "Current before the first MoveNext";
    std::vector<Tarvik::Object*> seen;
    while (children->MoveNext())
        seen.push_back(children->get_Current());
    EXPECT_EQ((std::vector<Tarvik::Object*>{Script(a), Script(b)}), seen);
    // The loop above ran to the end, so MoveNext succeeds again only if Reset really goes back to
    // the start.
    children->Reset();
    EXPECT_TRUE(children->MoveNext());
    EXPECT_FALSE(Script(a)->GetEnumerator()->MoveNext()) << "no children";

    EXPECT_EQ(t, Script(b)->get_root());
    EXPECT_EQ(t, Script(b)->GetParent());
    EXPECT_EQ(nullptr, t->get_parent());
    EXPECT_EQ(1, Script(b)->GetSiblingIndex());
    EXPECT_EQ(0, t->GetSiblingIndex());
}

TEST_F(TransformScriptApiTest, ADestroyedTransformRaisesNullReference)
{
    GameObject& go = Make("gone");
    // Taken before the destruction, while there is still an engine transform to get a wrapper for.
    // The script object stays usable as a pointer afterwards, and each call through it has to
    // notice that its engine side is gone.
    ScriptTransform* t = Script(go);
    DestroyObjectHighLevel(&go);
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { t->get_position(); },
                                            [&] {
                                                t->set_localScale(Vector3{1, 1, 1});
                                            },
                                            [&] { t->get_childCount(); }, [&] { t->Find(Tarvik::String::New("")); }})
    {
        Tarvik::Exception* raised = Raised(call);
        ASSERT_NE(nullptr, raised);
        EXPECT_NE(nullptr, Tarvik::As<Tarvik::NullReferenceException>(raised));
    }
}

TEST_F(TransformScriptApiTest, IsChildOfWalksUpAndRefusesANullParent)
{
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& other = Make("other");
    // The walk starts at the transform itself, so it counts as its own child.
    EXPECT_TRUE(Script(child)->IsChildOf(Script(child)));
    EXPECT_TRUE(Script(child)->IsChildOf(Script(root)));
    EXPECT_FALSE(Script(root)->IsChildOf(Script(child)));
    EXPECT_FALSE(Script(child)->IsChildOf(Script(other)));
    Tarvik::Exception* raised = Raised([&] { Script(child)->IsChildOf(nullptr); });
    // The cast gives null for another exception type, so the assertion below covers a wrong
    // exception as well as none.
    auto* argumentNull = Tarvik::As<Tarvik::ArgumentNullException>(raised);
    ASSERT_NE(nullptr, argumentNull);
    EXPECT_EQ("parent", argumentNull->GetParamName()->ToUtf8());
}

TEST_F(TransformScriptApiTest, ReparentingSendsItsMessagesInOrderAndRefusesCycles)
{
    GameObject& oldParent = Make("old");
    GameObject& newParent = Make("new");
    GameObject& moved = Make("moved", &oldParent);
    GameObject& below = Make("below", &moved);
    for (GameObject* go : {&oldParent, &newParent, &moved, &below})
        Listen(*go);
    // Drops whatever adding the listeners noted, so the journal holds just the messages of the
    // calls that follow.
    Journal().clear();

    // The current parent: true, nothing sent.
    EXPECT_TRUE(Transform_CUSTOM_SetParent(ToScripting(moved), ToScripting(oldParent), true));
    EXPECT_EQ(Lines{}, Journal());

    // Below itself: false, nothing sent or logged.
    m_Log->Clear();
    EXPECT_FALSE(Transform_CUSTOM_SetParent(ToScripting(moved), ToScripting(below), true));
    EXPECT_FALSE(Transform_CUSTOM_SetParent(ToScripting(moved), ToScripting(moved), false));
    EXPECT_EQ(Lines{}, Journal());
    EXPECT_TRUE(m_Log->Entries().empty());

    // The two "before parent" messages go out first, from the moved object down to its descendant,
    // then the two "parent" messages in the same order. The old parent hears of its children
    // before the new one does. "below" is told too, although its direct parent stays the same.
    Script(moved)->SetParent(Script(newParent));
    EXPECT_EQ((Lines{"moved:before parent@start", "below:before parent@start", "moved:parent@start",
                     "below:parent@start", "old:children@start", "new:children@start"}),
              Journal());
    EXPECT_EQ(Script(newParent), Script(moved)->get_parent());
}

TEST_F(TransformScriptApiTest, SiblingOrderAndItsMessage)
{
    GameObject& root = Make("root");
    GameObject& a = Make("a", &root);
    Make("b", &root);
    GameObject& c = Make("c", &root);
    Listen(root);
    Journal().clear();

    // The order a, b, c becomes b, c, a, so the index read back is 2 and not the -1 passed in.
    Script(a)->SetSiblingIndex(-1);
    EXPECT_EQ(2, Script(a)->GetSiblingIndex()) << "a negative index places it last";
    EXPECT_EQ((Lines{"root:children@start"}), Journal());

    Journal().clear();
    Script(root)->SetSiblingIndex(-1); // a root is left alone
    Script(a)->SetSiblingIndex(2);     // already there
    EXPECT_EQ(Lines{}, Journal());
    // Unlike SetSiblingIndex with the current index, this sends the message even though nothing
    // moves.
    Script(a)->SetAsLastSibling(); // already last, still told
    EXPECT_EQ((Lines{"root:children@start"}), Journal());
    // From b, c, a the order returns to a, b, c, which puts c back at 2.
    Script(a)->SetAsFirstSibling();
    EXPECT_EQ(0, Script(a)->GetSiblingIndex());
    EXPECT_EQ(2, Script(c)->GetSiblingIndex());
}

TEST_F(TransformScriptApiTest, FindFollowsPathsDownAndUp)
{
    GameObject& grand = Make("grand");
    GameObject& parent = Make("parent", &grand);
    GameObject& self = Make("self", &parent);
    Make("a", &self);
    // Shares its name with a childless sibling that comes before it. A search that settled on the
    // first "a" would miss "a/b", so the lookup has to try the next match when the rest of the
    // path fails.
    GameObject& secondA = Make("a", &self);
    GameObject& b = Make("b", &secondA);

    EXPECT_EQ(Script(self), Find(self, ""));
    EXPECT_EQ(Script(parent), Find(self, ".."));
    EXPECT_EQ(Script(grand), Find(self, "../.."));
    EXPECT_EQ(Script(b), Find(self, "a/b")) << "the second child named a has the b";
    // Goes down to b, up to the second a and down to b again: ".." works in the middle of a path,
    // not just at its start.
    EXPECT_EQ(Script(b), Find(self, "a/b/../b"));
    EXPECT_EQ(Script(self), Find(grand, "parent/self"));
    EXPECT_EQ(nullptr, Find(self, "a/c"));
    // Climbing past the root gives null; the walk does not stop at the topmost transform.
    EXPECT_EQ(nullptr, Find(grand, "../.."));
    // A null path raises, while the empty path above is valid and means the transform itself.
    EXPECT_NE(nullptr, Tarvik::As<Tarvik::ArgumentNullException>(Raised([&] { Script(self)->Find(nullptr); })));
}

TEST_F(TransformScriptApiTest, TranslateFollowsTheChosenSpace)
{
    GameObject& go = Make("mover");
    ScriptTransform* t = Script(go);
    const float half = std::sqrt(0.5f);
    t->set_rotation(Quaternion{0.0f, half, 0.0f, half}); // 90 degrees about y: right is (0, 0, -1)
    // Without a space argument the move is along the object's own axes, so one unit along its
    // right ends at (0, 0, -1).
    t->Translate(Vector3{1, 0, 0});
    ExpectNear(Vector3{0, 0, -1}, t->get_position());
    // World space ignores the rotation: x grows by 1, from (0, 0, -1) to (1, 0, -1).
    t->Translate(Vector3{1, 0, 0}, Space::World);
    ExpectNear(Vector3{1, 0, -1}, t->get_position());
    // The three-number form also uses the object's own axes. Local forward points along world x
    // after the quarter turn, so x goes from 1 to 2 and z stays -1.
    t->Translate(0, 0, 1);
    ExpectNear(Vector3{2, 0, -1}, t->get_position());

    // Changes set the changed flag; writing the stored value again does not.
    t->set_hasChanged(false);
    // The position read is written back unchanged, so the comparison with the stored value finds
    // no difference and the flag stays false.
    t->set_position(t->get_position());
    EXPECT_FALSE(t->get_hasChanged());
    t->set_localScale(Vector3{2, 2, 2});
    EXPECT_TRUE(t->get_hasChanged());
    // There is no parent to scale it further, so the overall scale equals the local one.
    ExpectNear(Vector3{2, 2, 2}, t->get_lossyScale());
}

TEST_F(TransformScriptApiTest, RotateAroundInternalTurnsAboutAWorldAxisInRadians)
{
    GameObject& go = Make("turner");
    ScriptTransform* t = Script(go);
    t->RotateAroundInternal(Vector3{0, 1, 0}, 3.14159265f / 2.0f);
    // A quarter turn about y takes x to -z. Directions ignore position, which is why this pair is
    // checked before the object is moved.
    ExpectNear(Vector3{0, 0, -1}, t->TransformDirection(Vector3{1, 0, 0}));
    ExpectNear(Vector3{1, 0, 0}, t->InverseTransformDirection(Vector3{0, 0, -1}));
    t->set_position(Vector3{0, 0, 5});
    // Points are rotated and then offset by the position: (1, 0, 0) turns to (0, 0, -1), and
    // adding (0, 0, 5) gives (0, 0, 4). The line below takes the same way back.
    ExpectNear(Vector3{0, 0, 4}, t->TransformPoint(Vector3{1, 0, 0}));
    ExpectNear(Vector3{1, 0, 0}, t->InverseTransformPoint(Vector3{0, 0, 4}));
}

TEST_F(TransformScriptApiTest, RotationsInDegreesAboutLocalWorldAndPointAxes)
{
    GameObject& go = Make("orbiter");
    ScriptTransform* t = Script(go);
    t->set_position(Vector3{1, 0, 0});
    // An angle of zero must leave both position and facing alone.
    t->RotateAround(Vector3{0, 0, 0}, Vector3{0, 1, 0}, 0);
    ExpectNear(Vector3{1, 0, 0}, t->get_position());
    ExpectNear(Vector3{0, 0, 1}, t->get_forward());
    // Turns the object's place about the origin as well as its facing: (1, 0, 0) goes to (0, 0,
    // -1), and forward goes from z to x.
    t->RotateAround(Vector3{0, 0, 0}, Vector3{0, 1, 0}, 90);
    ExpectNear(Vector3{0, 0, -1}, t->get_position());
    ExpectNear(Vector3{1, 0, 0}, t->get_forward()); // turned a quarter about y
    // Angles are in degrees and reach 90, so rounding shows up larger than in unit vectors and
    // needs the wider tolerance.
    ExpectNear(Vector3{0, 90, 0}, t->get_eulerAngles(), 1e-3f);

    // Self turns about the local axes (applied after the rotation), World about the world's.
    const Quaternion tilted = Quaternion::Euler(90, 0, 0);
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    t->set_rotation(tilted);
    t->Rotate(Vector3{0, 90, 0});
    // In the product the right-hand rotation applies first: turn takes z to x, and tilted leaves x
    // alone, so forward is (1, 0, 0).
    ExpectNear((tilted * turn) * Vector3(0, 0, 1), t->get_forward());
    ExpectNear((tilted * turn) * Vector3(0, 1, 0), t->get_up());
    // Set again so the World case starts from the same tilt and not from the result of the Self
    // case.
    t->set_rotation(tilted);
    t->Rotate(Vector3{0, 90, 0}, Space::World);
    // Here tilted applies first and takes z to (0, -1, 0), which the turn about y leaves alone.
    // The Self case gave (1, 0, 0), so mixing up the two orders cannot pass.
    ExpectNear((turn * tilted) * Vector3(0, 0, 1), t->get_forward());
    ExpectNear((turn * tilted) * Vector3(1, 0, 0), t->get_right());
    t->set_localEulerAngles(Vector3{0, 0, 90});
    ExpectNear(Vector3{0, 1, 0}, t->get_right());
}

class RectTransformScriptApiTest : public TransformScriptApiTest
{
protected:
    // A root rectangle (0, 0, 200, 100) and a child stretched inside it with a 10-unit margin.
    void SetUp() override
    {
        TransformScriptApiTest::SetUp();
        m_Parent = &Make("panel", nullptr, "RectTransform");
        m_Child = &Make("inner", m_Parent, "RectTransform");
        ScriptRect* parent = Rect(*m_Parent);
        ASSERT_NE(nullptr, parent);
        // With the pivot in the lower left corner and no offset, the panel covers 0 to 200 and 0
        // to 100 in world space. The positions expected by the tests below rest on that.
        parent->set_pivot(Vector2{0, 0});
        parent->set_sizeDelta(Vector2{200, 100});
        ScriptRect* child = Rect(*m_Child);
        child->set_anchorMin(Vector2{0, 0});
        child->set_anchorMax(Vector2{1, 1});
        child->set_pivot(Vector2{0.5f, 0.5f});
        // With stretched anchors the size delta is added to the parent's size: 200 - 20 = 180 and
        // 100 - 20 = 80. The centred pivot splits the 20 evenly, which gives the margin of 10 on
        // each side.
        child->set_sizeDelta(Vector2{-20, -20});
    }
    GameObject* m_Parent = nullptr;
    GameObject* m_Child = nullptr;
};

TEST_F(RectTransformScriptApiTest, StretchedChildLaysOutInsideItsParent)
{
    ScriptRect* child = Rect(*m_Child);
    // The rectangle is measured from the child's own pivot. At half of 180 by 80 it starts at -90,
    // -40, wherever the child sits in its parent.
    const ZorvaEngine::Rect rect = child->get_rect();
    EXPECT_FLOAT_EQ(-90.0f, rect.m_XMin);
    EXPECT_FLOAT_EQ(-40.0f, rect.m_YMin);
    EXPECT_FLOAT_EQ(180.0f, rect.m_Width);
    EXPECT_FLOAT_EQ(80.0f, rect.m_Height);
    // The pivot lies in the middle of the 200 by 100 panel.
    ExpectNear(Vector3{100, 50, 0}, child->get_localPosition());

    child->set_anchoredPosition3D(Vector3{5, 6, 7});
    ExpectNear(Vector3{5, 6, 7}, child->get_anchoredPosition3D());
    // The anchored position is an offset from the resting place: 100 + 5, 50 + 6, and z is taken
    // as given.
    ExpectNear(Vector3{105, 56, 7}, child->get_localPosition());
}

TEST_F(RectTransformScriptApiTest, InsetFromAnEdgeAndSizeAlongAnAxis)
{
    struct Case
    {
        ScriptRect::Edge edge;
        float anchor;
        float anchored;
    };
    // The anchored position locates the centred pivot: inset 10 plus half of 100 is 60, counted
    // inwards from the edge and therefore negative on the right. The second case starts from the
    // first one's result, which does no harm because the call sets both x anchors, the size and
    // the position anew.
    for (const Case& c : {Case{ScriptRect::Edge::Left, 0.0f, 60.0f}, Case{ScriptRect::Edge::Right, 1.0f, -60.0f}})
    {
        ScriptRect* child = Rect(*m_Child);
        child->SetInsetAndSizeFromParentEdge(c.edge, 10, 100);
        EXPECT_EQ(c.anchor, child->get_anchorMin().x);
        EXPECT_EQ(c.anchor, child->get_anchorMax().x);
        EXPECT_EQ(100.0f, child->get_sizeDelta().x);
        EXPECT_EQ(c.anchored, child->get_anchoredPosition().x);
        EXPECT_EQ(1.0f, child->get_anchorMax().y) << "the other axis is untouched";
    }

    ScriptRect* child = Rect(*m_Child);
    child->set_anchorMin(Vector2{0.25f, 0});
    child->set_anchorMax(Vector2{0.75f, 1});
    Rect(*m_Parent)->set_sizeDelta(Vector2{400, 100});
    // The anchors span half of the parent's 400, which is already the 200 asked for, so the size
    // delta has to come out as 0.
    child->SetSizeWithCurrentAnchors(ScriptRect::Axis::Horizontal, 200);
    EXPECT_EQ(0.0f, child->get_sizeDelta().x);
    Rect(*m_Parent)->SetSizeWithCurrentAnchors(ScriptRect::Axis::Vertical, 30);
    EXPECT_EQ(30.0f, Rect(*m_Parent)->get_sizeDelta().y) << "no rect-transform parent: the size itself";
    // The value 2 names neither axis and must raise; which exception it is remains unchecked.
    EXPECT_NE(nullptr, Raised([&] { child->SetSizeWithCurrentAnchors(static_cast<ScriptRect::Axis>(2), 1); }));
}

TEST_F(RectTransformScriptApiTest, OffsetsMoveOneCornerOnly)
{
    ScriptRect* child = Rect(*m_Child);
    // The lower left corner goes from a margin of 10 to 20 while the upper right stays at (190,
    // 90). The size shrinks by 10 each way to 170 by 70, and the centre moves to (105, 55).
    child->set_offsetMin(Vector2{20, 20});
    ZorvaEngine::Rect rect = child->get_rect();
    EXPECT_FLOAT_EQ(170.0f, rect.m_Width);
    EXPECT_FLOAT_EQ(70.0f, rect.m_Height);
    ExpectNear(Vector3{105, 55, 0}, child->get_localPosition());
    // Now the upper right corner comes in to (180, 80). The width is 180 - 20 = 160, and with
    // equal margins again the centre is back at (100, 50).
    child->set_offsetMax(Vector2{-20, -20});
    rect = child->get_rect();
    EXPECT_FLOAT_EQ(160.0f, rect.m_Width);
    ExpectNear(Vector3{100, 50, 0}, child->get_localPosition());
}

TEST_F(RectTransformScriptApiTest, TinyAnchorChangesAreIgnoredAndParentAssignmentWarns)
{
    Listen(*m_Child);
    Journal().clear();
    ScriptRect* child = Rect(*m_Child);
    float nearOne = 1.0f;
    uint32_t bits;
    // Copies the float's bits into an integer, because neighbouring positive floats have
    // neighbouring bit patterns. Subtracting 5 gives the fifth float below 1, about 0.0000003
    // less, which is inside the ignored range of 10 steps.
    std::memcpy(&bits, &nearOne, sizeof(bits));
    bits -= 5;
    std::memcpy(&nearOne, &bits, sizeof(bits));
    child->set_anchorMax(Vector2{nearOne, 1});
    EXPECT_EQ(1.0f, child->get_anchorMax().x) << "within 10 units in the last place: unchanged";
    EXPECT_EQ(Lines{}, Journal());
    // A real change: the anchors now span 100 of the panel's 200, so the width drops from 180 to
    // 80 and the child is told once.
    child->set_anchorMax(Vector2{0.5f, 1});
    EXPECT_EQ((Lines{"inner:dimensions@start"}), Journal());

    m_Log->Clear();
    GameObject& other = Make("other", nullptr, "RectTransform");
    child->set_parent(Script(other));
    child->set_parent(Script(*m_Parent));
    EXPECT_EQ(2, m_Log->Count("Parent of RectTransform is being set with parent property"));
    // SetParent moves the child as well but does not warn, so the count stays at the 2 that the
    // property assignments left.
    child->SetParent(Script(other));
    EXPECT_EQ(2, m_Log->Count("Parent of RectTransform is being set with parent property"));
}

TEST_F(RectTransformScriptApiTest, CornersNeedFourSlots)
{
    auto* world = Tarvik::Array<Vector3>::New(4);
    Rect(*m_Child)->GetWorldCorners(world);
    // The centre (100, 50) less half the size (90, 40) gives (10, 10), and adding it gives (190,
    // 90), since the panel sits at the world origin.
    ExpectNear(Vector3{10, 10, 0}, (*world)[0]);
    ExpectNear(Vector3{190, 90, 0}, (*world)[2]);
    auto* short3 = Tarvik::Array<Vector3>::New(3);
    m_Log->Clear();
    // Too few slots is logged, not raised, and nothing is written: the first x would be 10 if the
    // array had been partly filled.
    Rect(*m_Child)->GetWorldCorners(short3);
    EXPECT_EQ(1, m_Log->Count("GetWorldCorners"));
    EXPECT_EQ(0.0f, (*short3)[0].x);

    ScriptRect* child = Rect(*m_Child);
    auto* three = Tarvik::Array<Vector3>::New(3);
    m_Log->Clear();
    child->GetLocalCorners(three);
    // Null is handled like a short array, with a log entry and no exception, hence the count of 2.
    child->GetLocalCorners(nullptr);
    EXPECT_EQ(2, m_Log->Count("GetLocalCorners"));
    EXPECT_EQ(0.0f, (*three)[0].x);

    auto* five = Tarvik::Array<Vector3>::New(5);
    (*five)[4] = Vector3{9, 9, 9};
    // A longer array is accepted and just its first four slots are written; the 9s placed in the
    // fifth show that it is left alone.
    child->GetLocalCorners(five);
    // The order is lower left, upper left, upper right, lower right, measured from the child's
    // pivot.
    ExpectNear(Vector3{-90, -40, 0}, (*five)[0]);
    ExpectNear(Vector3{-90, 40, 0}, (*five)[1]);
    ExpectNear(Vector3{90, 40, 0}, (*five)[2]);
    ExpectNear(Vector3{90, -40, 0}, (*five)[3]);
    ExpectNear(Vector3{9, 9, 9}, (*five)[4]);
}
} // namespace
