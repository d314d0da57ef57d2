// The older text container: its size, pivot, anchor and margins, what it pushes into the rectangle transform and
// the text on its object, and its obsolete notice.

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/components/TextContainer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <vector>

namespace textcontainertest
{
// Checks how the text container keeps its size, pivot, anchor and margins in step with the
// rectangle transform and with the text beside it. The fixture puts a counting text and a
// container on one object, so a push to the text shows as a number of vertex requests and as
// changed margins. Tests set a property on one side and read the other, calling Reset first where
// they count requests or read the changed flag. The last test looks at the obsolete attribute and
// the warning logged during set-up.
constexpr const char* kImage = "TextContainerTests.dll";

// Counts the vertex requests and records the margins it held at each.
class CountingText final : public Zorva::Text::RGX_TextBase
{
    TARVIK_CLASS(CountingText, Zorva::Text::RGX_TextBase)

public:
    // Both the container's own request and the one from the text's margin setter arrive here,
    // which is why a full push counts as 2.
    void SetVerticesDirty() override { ++vertexRequests; }
    // Left empty, as are the two below, so that layout, material and full refresh requests neither
    // run nor enter the count.
    void SetLayoutDirty() override {}
    void SetMaterialDirty() override {}
    void SetAllDirty() override {}

    int32_t vertexRequests = 0;
};
} // namespace textcontainertest

TARVIK_REGISTER(textcontainertest::CountingText, textcontainertest::kImage, "Tests", "CountingText") {}

namespace
{
using textcontainertest::CountingText;
using Zorva::Text::TextContainer;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::Vector4;

class TextContainerTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        ::GameObject& object = CreateGameObject("Old Label", "RectTransform", nullptr);
        // The ID is kept for the teardown, where the lookup gives null if the object is already
        // gone.
        m_Object = object.GetInstanceID();
        m_Go = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
        m_Text = m_Go->AddComponent<CountingText>();
        m_Container = m_Go->AddComponent<TextContainer>();
        m_Rect = Tarvik::As<ZorvaEngine::RectTransform>(m_Go->get_transform());
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_Rect
        // without checking it.
        ASSERT_NE(nullptr, m_Rect);
    }
    void TearDown() override
    {
        if (Object* object = Object::IDToPointer(m_Object))
            DestroyObjectHighLevel(object);
        TextAssetTest::TearDown();
    }
    // Forgets what the set-up did.
    void Reset()
    {
        m_Text->vertexRequests = 0;
        m_Container->set_hasChanged(false);
    }

    InstanceID m_Object{};
    ZorvaEngine::GameObject* m_Go = nullptr;
    CountingText* m_Text = nullptr;
    TextContainer* m_Container = nullptr;
    ZorvaEngine::RectTransform* m_Rect = nullptr;
};

void ExpectVector(Vector2 expected, Vector2 actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
}

TEST_F(TextContainerTest, AnchorsAndPivotsConvertBothWaysAndOffTheNineFallBack)
{
    struct Case
    {
        int32_t anchor;
        Vector2 pivot;
    };
    // Anchors run row by row from the top left: the number is 3 * row + column, with column = 2 *
    // x and row = 2 * (1 - y). Pivot (1, 0.5) is column 2, row 1, so anchor 5.
    const std::vector<Case> nine = {{0, {0, 1}},    {1, {0.5f, 1}},    {2, {1, 1}},    {3, {0, 0.5f}}, {4, {0.5f, 0.5f}},
                                    {5, {1, 0.5f}}, {6, {0, 0}},       {7, {0.5f, 0}}, {8, {1, 0}}};
    for (const Case& c : nine)
    {
        m_Container->set_pivot(c.pivot);
        EXPECT_EQ(c.anchor, m_Container->get_anchorPosition()) << "pivot of anchor " << c.anchor;
        // Moves to another anchor first, because setting the current one is ignored. Without this
        // step the pivot checked below would be the one set directly, not one derived from the
        // anchor.
        m_Container->set_anchorPosition(c.anchor == 8 ? 0 : 8);
        m_Container->set_anchorPosition(c.anchor);
        ExpectVector(c.pivot, m_Container->get_pivot(), "pivot from the anchor");
        ExpectVector(c.pivot, m_Rect->get_pivot(), "the rectangle transform's pivot");
    }

    // A pivot off the nine is anchor 9; an anchor off 0..8 is the pivot (0, 0).
    m_Container->set_pivot(Vector2(0.25f, 0.5f));
    EXPECT_EQ(9, m_Container->get_anchorPosition());
    m_Container->set_anchorPosition(12);
    // The number is kept as given although it names none of the nine; only the pivot falls back.
    EXPECT_EQ(12, m_Container->get_anchorPosition());
    ExpectVector(Vector2(0, 0), m_Container->get_pivot(), "anchor 12");
    m_Container->set_anchorPosition(-1);
    ExpectVector(Vector2(0, 0), m_Container->get_pivot(), "anchor -1");
}

TEST_F(TextContainerTest, SizeAndPivotGiveTheCornersAndReachTheRectangleTransform)
{
    m_Container->set_size(Vector2(200, 50));
    m_Container->set_pivot(Vector2(0.25f, 1));
    // Corners go from bottom left to top left, top right and bottom right, relative to the pivot.
    // With size (200, 50) and pivot (0.25, 1), left is -0.25 * 200 = -50, right is 150, top is 0
    // and bottom is -50.
    const Vector3 expected[4] = {{-50, -50, 0}, {-50, 0, 0}, {150, 0, 0}, {150, -50, 0}};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i].x, (*m_Container->get_corners())[i].x) << "corner " << i;
        EXPECT_FLOAT_EQ(expected[i].y, (*m_Container->get_corners())[i].y) << "corner " << i;
        EXPECT_FLOAT_EQ(0, (*m_Container->get_corners())[i].z) << "corner " << i;
    }
    ExpectVector(Vector2(200, 50), m_Rect->get_sizeDelta(), "size delta");
    ExpectVector(Vector2(0.25f, 1), m_Rect->get_pivot(), "pivot");
    EXPECT_TRUE(m_Rect->get_hasChanged());
    // Setting a size explicitly ends the default state of both dimensions.
    EXPECT_FALSE(m_Container->get_isDefaultWidth());
    EXPECT_FALSE(m_Container->get_isDefaultHeight());
}

TEST_F(TextContainerTest, SettersCompareExceptWidthAndHeightWhichAlwaysRefreshTheText)
{
    // These are the values the table repeats, so its rows for size, margins, width and height pass
    // what the container already holds.
    m_Container->set_size(Vector2(80, 40));
    m_Container->set_margins(Vector4(1, 2, 3, 4));
    Reset();

    struct Case
    {
        const char* name;
        void (*set)(TextContainer*);
        bool refreshes;
    };
    const std::vector<Case> cases = {
        {"size", [](TextContainer* c) { c->set_size(Vector2(80, 40)); }, false},
        {"pivot", [](TextContainer* c) { c->set_pivot(c->get_pivot()); }, false},
        {"anchorPosition", [](TextContainer* c) { c->set_anchorPosition(c->get_anchorPosition()); }, false},
        {"rect", [](TextContainer* c) { c->set_rect(c->get_rect()); }, false},
        {"margins", [](TextContainer* c) { c->set_margins(Vector4(1, 2, 3, 4)); }, false},
        {"width", [](TextContainer* c) { c->set_width(80); }, true},
        {"height", [](TextContainer* c) { c->set_height(40); }, true},
    };
    for (const Case& c : cases)
    {
        Reset();
        // The text's own margins differ, so a push shows.
        m_Text->set_margin(Vector4(9, 9, 9, 9));
        // Setting the text's margins has just raised a request of its own, which must not count
        // towards the case.
        m_Text->vertexRequests = 0;
        c.set(m_Container);
        EXPECT_EQ(c.refreshes, m_Container->get_hasChanged()) << c.name;
        // The container's own mark, then the text's for its changed margins.
        EXPECT_EQ(c.refreshes ? 2 : 0, m_Text->vertexRequests) << c.name;
        const Vector4 margin = m_Text->get_margin();
        if (c.refreshes)
            EXPECT_TRUE(margin.x == 1 && margin.y == 2 && margin.z == 3 && margin.w == 4) << c.name;
        else
            EXPECT_EQ(9, margin.x) << c.name;
    }
}

TEST_F(TextContainerTest, MarginsCloserThanTheVectorWindowAreIgnored)
{
    m_Container->set_margins(Vector4(1, 2, 3, 4));
    Reset();
    struct Case
    {
        Vector4 margins;
        bool taken;
    };
    // The window is a squared distance of 1e-10: a total length of 1e-5.
    const std::vector<Case> cases = {{{1.000005f, 2, 3, 4}, false},
                                     {{1.000003f, 2.000003f, 3, 4}, false},
                                     {{1.00002f, 2, 3, 4}, true},
                                     {{1, 2, 3, 5}, true}};
    for (const Case& c : cases)
    {
        // Goes back to the same start for each case, since a margin taken by the previous one
        // would shift the distance being tested. The squared distances are 2.5e-11 and 1.8e-11 for
        // the ignored cases, and 4e-10 and 1 for the taken ones.
        m_Container->set_margins(Vector4(1, 2, 3, 4));
        Reset();
        m_Container->set_margins(c.margins);
        EXPECT_EQ(c.taken, m_Container->get_hasChanged()) << c.margins.x << " " << c.margins.y << " " << c.margins.w;
        EXPECT_EQ(c.taken ? 2 : 0, m_Text->vertexRequests);
        // Only the last case changes w, so there the text must show 5; the others expect 4 whether
        // or not the margins were taken.
        EXPECT_EQ(c.taken ? c.margins.w : 4.0f, m_Text->get_margin().w);
    }
}

TEST_F(TextContainerTest, RectangleTransformChangesReachTheSizeExceptTheDefaultSize)
{
    m_Container->set_size(Vector2(50, 20));
    Reset();

    // A size delta of exactly the default size leaves the size, and the container puts its own back.
    m_Rect->set_sizeDelta(Vector2(100, 100));
    // The handler is called directly, so the test does not depend on the engine sending the
    // message.
    m_Container->OnRectTransformDimensionsChange();
    ExpectVector(Vector2(50, 20), m_Container->get_size(), "default size delta");
    ExpectVector(Vector2(50, 20), m_Rect->get_sizeDelta(), "size pushed back");
    EXPECT_TRUE(m_Container->get_hasChanged());

    // Any other size delta and the pivot are taken.
    m_Rect->set_pivot(Vector2(1, 0));
    m_Rect->set_sizeDelta(Vector2(120, 30));
    m_Container->OnRectTransformDimensionsChange();
    ExpectVector(Vector2(120, 30), m_Container->get_size(), "size delta taken");
    ExpectVector(Vector2(1, 0), m_Container->get_pivot(), "pivot taken");
    // The anchor follows the pivot taken from the transform: (1, 0) is the bottom right, number 8.
    EXPECT_EQ(8, m_Container->get_anchorPosition());
    EXPECT_GT(m_Text->vertexRequests, 0);
}

// Reads the attribute from the registered class, so the notice is checked as script code would
// find it. The warning was logged when the fixture added the container.
TEST_F(TextContainerTest, TheTypeIsMarkedObsoleteAndAwakeWarnsNamingTheObject)
{
    const Tarvik::CustomAttributes* attributes = TextContainer::StaticClass()->Attributes();
    ASSERT_NE(nullptr, attributes);
    auto* obsolete =
        Tarvik::As<Tarvik::ObsoleteAttribute>(attributes->Get(Tarvik::ObsoleteAttribute::StaticClass()));
    ASSERT_NE(nullptr, obsolete);
    EXPECT_EQ("The TextContainer is now obsolete. Use the RectTransform instead.", obsolete->m_message->ToUtf8());
    // Counts log entries by the name SetUp gave the object, so renaming it there means changing it
    // here.
    EXPECT_EQ(1, m_Log->Count("Old Label")) << "Awake warns once, naming the object";
}
} // namespace
