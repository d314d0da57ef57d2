// Hit testing on laid-out 3D texts: screen points, with no camera (screen pixels are world units) or through a
// perspective camera onto a turned text, mapped to the characters, lines, words and links the layout made.
//
// The metric font at size 10 in orthographic mode: one font unit is one text unit, every glyph's box is 8 wide
// and 10 high (pen + 1 .. pen + 9), the pen advances 10 and a line 12.

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/text/Tests/MeshTextTestSupport.h"
#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/components/RGX_MeshText.h"
#include "packages/text/components/RGX_RebuildManager.h"
#include "packages/text/components/RGX_SubMesh.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/core/RGX_TextTools.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace texthittest
{
using namespace Zorva::Text;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using Tools = RGX_TextTools;

class TextHitTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        m_Scripts.reset();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Text Hit Testing Domain",
            std::initializer_list<const char*>{ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage,
                                               ZorvaEngine::kUIModuleImage});
        RGX_RebuildManager::s_instance = nullptr;
        RGX_ShaderProps::InitPropertyIds();
        m_settings = InstallSettings();
        m_settings->defaultFontAsset =
            Kept(texttest::MetricFont(u"HiC ", MaterialOf(RGX_ShaderProps::kBitmapShaderName)));
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 200;
        m_Screen.height = 100;
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        SetScreenManager(m_PreviousScreen);
        RGX_RebuildManager::s_instance = nullptr;
        TextAssetTest::TearDown();
    }
    ZorvaEngine::GameObject* NewObject(const char* name, const char* component)
    {
        ::GameObject& object = CreateGameObject(name, component, nullptr);
        m_Objects.push_back(object.GetInstanceID());
        return reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&object));
    }
    // A 3D text laid out in a rectangle of the given size (top-left aligned); its rectangle's centre is at
    // `position`.
    RGX_MeshText* Lay(const char* markup, Vector2 size = Vector2(200, 100), Vector3 position = Vector3(0, 0, 0))
    {
        RGX_MeshText* text = NewObject("Label", "RectTransform")->AddComponent<RGX_MeshText>();
        text->set_isOrthographic(true);
        text->set_fontSize(10);
        text->set_alignment(257);
        text->get_rectTransform()->set_sizeDelta(size);
        text->get_rectTransform()->set_position(position);
        text->set_text(Tarvik::String::New(markup));
        RGX_RebuildManager::get_instance()->RunPass();
        return text;
    }
    ZorvaEngine::Camera* PerspectiveCamera()
    {
        ZorvaEngine::GameObject* eye = NewObject("Eye", "Camera");
        eye->get_transform()->set_position(Vector3(0, 0, -10));
        return eye->GetComponent<ZorvaEngine::Camera>();
    }
    static const RGX_CharacterInfo& Char(RGX_TextBase* text, int32_t i)
    {
        return (*text->get_textInfo()->characterInfo)[i];
    }
    // The screen point of a point of the text's own space: through the camera, or the world point itself.
    static Vector3 Screen(RGX_TextBase* text, Vector3 local, ZorvaEngine::Camera* camera = nullptr)
    {
        const Vector3 world = text->get_transform()->TransformPoint(local);
        return camera != nullptr ? camera->WorldToScreenPoint(world) : world;
    }
    // A point across character i's box: fraction fx from its left edge, fy from its bottom.
    static Vector3 Across(RGX_TextBase* text, int32_t i, float fx, float fy = 0.5f, ZorvaEngine::Camera* camera = nullptr)
    {
        const RGX_CharacterInfo& c = Char(text, i);
        return Screen(text,
                      Vector3(c.bottomLeft.x + (c.topRight.x - c.bottomLeft.x) * fx,
                              c.bottomLeft.y + (c.topRight.y - c.bottomLeft.y) * fy, 0),
                      camera);
    }
    static std::vector<int32_t> LineNumbers(RGX_TextBase* text)
    {
        std::vector<int32_t> lines;
        for (int32_t i = 0; i < text->get_textInfo()->characterCount; ++i)
            lines.push_back(Char(text, i).lineNumber);
        return lines;
    }

    RGX_PackageSettings* m_settings = nullptr;
    std::vector<InstanceID> m_Objects;
    ScreenManager* m_PreviousScreen = nullptr;
    TestScreenManager m_Screen;
};

TEST_F(TextHitTest, ACursorGoesAfterACharacterFromItsMiddleOn)
{
    RGX_MeshText* text = Lay("HiC iH", Vector2(200, 100), Vector3(30, -20, 0));
    ASSERT_EQ(6, text->get_textInfo()->characterCount);
    ASSERT_EQ(8.0f, Char(text, 1).topRight.x - Char(text, 1).bottomLeft.x);
    struct Case
    {
        int32_t character;
        float across;
        int32_t cursor;
        int32_t sideIndex;
        RGX_CaretSide side;
    };
    const Case cases[] = {
        {1, 0.0f, 1, 1, RGX_CaretSide::Left},   {1, 0.25f, 1, 1, RGX_CaretSide::Left},
        {1, 0.49f, 1, 1, RGX_CaretSide::Left},  {1, 0.5f, 2, 1, RGX_CaretSide::Right},
        {1, 0.75f, 2, 1, RGX_CaretSide::Right}, {0, 0.5f, 1, 0, RGX_CaretSide::Right},
        // The line's last character is never measured for the caret side: the point on it goes to the one
        // before, right of it.
        {4, 0.25f, 4, 4, RGX_CaretSide::Left},  {5, 0.75f, 6, 4, RGX_CaretSide::Right},
    };
    for (const Case& c : cases)
    {
        const Vector3 point = Across(text, c.character, c.across);
        EXPECT_EQ(c.cursor, Tools::CursorIndexAt(text, point, nullptr)) << c.character << " at " << c.across;
        RGX_CaretSide side = RGX_CaretSide::None;
        EXPECT_EQ(c.sideIndex, Tools::CursorIndexAt(text, point, nullptr, side)) << c.character << " at " << c.across;
        EXPECT_EQ(c.side, side) << c.character << " at " << c.across;
    }
    // Left of everything and far right of everything.
    EXPECT_EQ(0, Tools::CursorIndexAt(text, Across(text, 0, -3.0f), nullptr));
    EXPECT_EQ(6, Tools::CursorIndexAt(text, Across(text, 5, 4.0f), nullptr));

    // On a line of one character the caret goes before it whatever the side.
    RGX_MeshText* single = Lay("H", Vector2(200, 100), Vector3(300, 0, 0));
    RGX_CaretSide side = RGX_CaretSide::None;
    EXPECT_EQ(0, Tools::CursorIndexAt(single, Across(single, 0, 0.9f), nullptr, side));
    EXPECT_EQ(RGX_CaretSide::Left, side);
}

TEST_F(TextHitTest, ATextWithoutCharactersHasNothingUnderAnyPoint)
{
    // Laid out with characters first, so that stale records stand past the counts.
    RGX_MeshText* text = Lay("HiC");
    const Vector3 onTheOldI = Across(text, 1, 0.5f);
    ASSERT_EQ(1, Tools::CharacterAt(text, onTheOldI, nullptr, false));
    text->set_text(Tarvik::String::New(""));
    RGX_RebuildManager::get_instance()->RunPass();
    ASSERT_EQ(0, text->get_textInfo()->characterCount);

    EXPECT_EQ(-1, Tools::CharacterAt(text, onTheOldI, nullptr, false));
    EXPECT_EQ(-1, Tools::CharacterAt(text, onTheOldI, nullptr, true));
    EXPECT_EQ(0, Tools::NearestCharacter(text, onTheOldI, nullptr, false));
    EXPECT_EQ(0, Tools::NearestCharacter(text, onTheOldI, nullptr, true));
    EXPECT_EQ(0, Tools::CursorIndexAt(text, onTheOldI, nullptr)) << "the caret of an empty text stands at 0";
    EXPECT_EQ(-1, Tools::LinkAt(text, onTheOldI, nullptr));
    EXPECT_EQ(0, Tools::NearestLink(text, onTheOldI, nullptr));
}

TEST_F(TextHitTest, LinesAreFoundBetweenTheirAscenderAndDescender)
{
    RGX_MeshText* text = Lay("Hi\nCH\niC");
    ASSERT_EQ(3, text->get_textInfo()->lineCount);
    const RGX_LineInfo& first = (*text->get_textInfo()->lineInfo)[0];
    const RGX_LineInfo& last = (*text->get_textInfo()->lineInfo)[2];
    struct Case
    {
        const char* where;
        Vector3 point;
        int32_t nearest;
        int32_t at;
    };
    const Case cases[] = {
        {"far above all lines", Vector3(5, first.ascender + 40, 0), 0, -1},
        {"just above all lines", Vector3(5, first.ascender + 0.5f, 0), 0, -1},
        {"on the first line", Across(text, 0, 0.5f), 0, 0},
        {"on the second line", Across(text, 4, 0.5f), 1, 1},
        {"on the third line, right of it", Across(text, 7, 5.0f), 2, 2},
        {"below all lines", Vector3(5, last.descender - 3, 0), 2, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.nearest, Tools::NearestLine(text, c.point, nullptr)) << c.where;
        EXPECT_EQ(c.at, Tools::LineAt(text, c.point, nullptr)) << c.where;
    }
    // The caret follows the nearest line even from above the text.
    RGX_CaretSide side = RGX_CaretSide::None;
    EXPECT_EQ(0, Tools::CursorIndexAt(text, Vector3(Across(text, 0, 0.2f).x, first.ascender + 40, 0), nullptr, side));
    EXPECT_EQ(RGX_CaretSide::Left, side);
}

TEST_F(TextHitTest, AWordWrappedOverTwoLinesIsHitOnEitherPart)
{
    // The rectangle holds three glyphs: the one long word breaks after its third character.
    RGX_MeshText* text = Lay("HiCHiC iH", Vector2(35, 100));
    text->set_enableWordWrapping(true);
    RGX_RebuildManager::get_instance()->RunPass();
    ASSERT_EQ((std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 2, 2}), LineNumbers(text));
    ASSERT_EQ(2, text->get_textInfo()->wordCount);
    struct Case
    {
        const char* where;
        Vector3 point;
        int32_t at;
        int32_t nearest;
    };
    const Case cases[] = {
        {"first part", Across(text, 1, 0.5f), 0, 0},
        {"second part", Across(text, 4, 0.5f), 0, 0},
        {"between two letters of the second part", Across(text, 4, 1.1f), 0, 0},
        {"second word", Across(text, 8, 0.5f), 1, 1},
        {"right of the first part", Across(text, 2, 3.0f), -1, 0},
        {"below the second word", Across(text, 8, 0.5f, -3.0f), -1, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.at, Tools::WordAt(text, c.point, nullptr)) << c.where;
        EXPECT_EQ(c.nearest, Tools::NearestWord(text, c.point, nullptr)) << c.where;
    }
    // The run's box spans the gap between its letters, which no character's box holds.
    EXPECT_EQ(-1, Tools::CharacterAt(text, Across(text, 4, 1.1f), nullptr, false));
    // Between the two parts' lines: the second part's box rises to its own characters' ascender, not to the
    // first part's.
    ASSERT_GT(Char(text, 1).descender, Char(text, 4).ascender);
    const Vector3 between(Across(text, 4, 0.5f).x, (Char(text, 1).descender + Char(text, 4).ascender) / 2, 0);
    EXPECT_EQ(-1, Tools::WordAt(text, between, nullptr));
    EXPECT_EQ(0, Tools::NearestWord(text, between, nullptr));
}

TEST_F(TextHitTest, InPageModeALinkOnAnotherPageIsNeverFound)
{
    // One line a page: both links start at the top of their page, at the same place.
    RGX_MeshText* text = Lay("<link=a>Hi</link>\n<link=b>CH</link>", Vector2(200, 15));
    text->set_overflowMode(5);
    RGX_RebuildManager::get_instance()->RunPass();
    RGX_TextInfo* info = text->get_textInfo();
    ASSERT_EQ(2, info->linkCount);
    const RGX_LinkInfo& b = (*info->linkInfo)[1];
    ASSERT_EQ(1, Char(text, b.firstCharacterIndex).pageNumber);
    const Vector3 topLeft = Across(text, 0, 0.5f);
    ASSERT_EQ(Char(text, 0).bottomLeft.x, Char(text, b.firstCharacterIndex).bottomLeft.x);
    ASSERT_EQ(Char(text, 0).bottomLeft.y, Char(text, b.firstCharacterIndex).bottomLeft.y);

    struct Case
    {
        int32_t page;
        int32_t link;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}})
    {
        text->set_pageToDisplay(c.page);
        RGX_RebuildManager::get_instance()->RunPass();
        EXPECT_EQ(c.link, Tools::LinkAt(text, topLeft, nullptr)) << "page " << c.page;
        EXPECT_EQ(c.link, Tools::NearestLink(text, topLeft, nullptr)) << "page " << c.page;
    }
    // A page with no link under the point: none at it, and the nearest is the one on this page.
    text->set_pageToDisplay(2);
    RGX_RebuildManager::get_instance()->RunPass();
    const Vector3 farRight = Across(text, 0, 12.0f);
    EXPECT_EQ(-1, Tools::LinkAt(text, farRight, nullptr));
    EXPECT_EQ(1, Tools::NearestLink(text, farRight, nullptr));

    // Out of page mode the second line is below the first and its link is found there only.
    text->set_overflowMode(0);
    RGX_RebuildManager::get_instance()->RunPass();
    EXPECT_EQ(0, Tools::LinkAt(text, topLeft, nullptr));
    EXPECT_EQ(1, Tools::LinkAt(text, Across(text, b.firstCharacterIndex, 0.5f), nullptr));
}

TEST_F(TextHitTest, ThroughACameraPointsLandOnATurnedTextsPlane)
{
    ZorvaEngine::Camera* camera = PerspectiveCamera();
    RGX_MeshText* text = Lay("HiC iH", Vector2(80, 20), Vector3(0.5f, -0.5f, 2));
    ZorvaEngine::Transform* transform = text->get_transform();
    transform->set_localScale(Vector3(0.05f, 0.05f, 0.05f));
    transform->set_rotation(ZorvaEngine::Quaternion::Euler(10, 35, 5));
    RGX_RebuildManager::get_instance()->RunPass();
    ASSERT_EQ(6, text->get_textInfo()->characterCount);

    struct Case
    {
        int32_t character;
        float fx, fy;
        int32_t at;
        int32_t nearest;
    };
    const Case cases[] = {
        {0, 0.5f, 0.5f, 0, 0}, {1, 0.2f, 0.8f, 1, 1},   {2, 0.9f, 0.1f, 2, 2},   {5, 0.5f, 0.5f, 5, 5},
        // Off the boxes: nothing at the point, the nearest box all the same.
        {5, 2.0f, 0.5f, -1, 5}, {0, 0.5f, -1.0f, -1, 0}, {1, 1.1f, 0.5f, -1, 1}, {3, 0.5f, 0.5f, 3, 3},
    };
    for (const Case& c : cases)
    {
        const Vector3 point = Across(text, c.character, c.fx, c.fy, camera);
        EXPECT_EQ(c.at, Tools::CharacterAt(text, point, camera, false)) << c.character << " " << c.fx << "," << c.fy;
        EXPECT_EQ(c.nearest, Tools::NearestCharacter(text, point, camera, false))
            << c.character << " " << c.fx << "," << c.fy;
    }
    // The space is laid out but invisible: only a search of every character finds it.
    ASSERT_FALSE(Char(text, 3).visible);
    EXPECT_EQ(-1, Tools::CharacterAt(text, Across(text, 3, 0.5f, 0.5f, camera), camera, true));
    EXPECT_NE(3, Tools::NearestCharacter(text, Across(text, 3, 0.5f, 0.5f, camera), camera, true));

    // The same screen point as an overlay point is somewhere else altogether.
    EXPECT_EQ(-1, Tools::CharacterAt(text, Across(text, 1, 0.5f, 0.5f, camera), nullptr, false));

    // The rectangle test: the text's rectangle holds its centre's screen point and not a point past a corner.
    ZorvaEngine::RectTransform* rect = text->get_rectTransform();
    EXPECT_TRUE(Tools::IsPointInRect(rect, Screen(text, Vector3(0, 0, 0), camera), camera));
    EXPECT_TRUE(Tools::IsPointInRect(rect, Screen(text, Vector3(39, -9, 0), camera), camera));
    EXPECT_FALSE(Tools::IsPointInRect(rect, Screen(text, Vector3(41, -9, 0), camera), camera));
    EXPECT_FALSE(Tools::IsPointInRect(rect, Screen(text, Vector3(0, 11, 0), camera), camera));

    Vector3 world(1, 1, 1);
    const Vector3 onC = Across(text, 2, 0.5f, 0.5f, camera);
    ASSERT_TRUE(Tools::ScreenToPlanePoint(transform, Vector2(onC.x, onC.y), camera, world));
    const Vector3 local = transform->InverseTransformPoint(world);
    EXPECT_NEAR(0.0f, local.z, 1e-3f) << "the hit lies on the text's plane";
    EXPECT_NEAR((Char(text, 2).bottomLeft.x + Char(text, 2).topRight.x) / 2, local.x, 1e-2f);
}

TEST_F(TextHitTest, ARayThatMissesThePlaneWorksWithTheWorldOrigin)
{
    ZorvaEngine::Camera* camera = PerspectiveCamera();
    // Seen edge on, right of the camera: a ray to the left of the view meets the plane behind its start.
    RGX_MeshText* edgeOn = Lay("HiC", Vector2(200, 100), Vector3(3, 0, 5));
    edgeOn->get_transform()->set_rotation(ZorvaEngine::Quaternion::Euler(0, 90, 0));
    Vector3 world(4, 4, 4);
    EXPECT_FALSE(Tools::ScreenToPlanePoint(edgeOn->get_transform(), Vector2(20, 50), camera, world));
    EXPECT_EQ(Vector3(0, 0, 0), world);

    // A text behind the camera whose character 1 is centred on the world origin's x and y: every screen point
    // misses its plane and so finds character 1.
    RGX_MeshText* behind = Lay("HiC", Vector2(200, 100), Vector3(0, 0, -20));
    const RGX_CharacterInfo& i = Char(behind, 1);
    behind->get_transform()->set_position(
        Vector3(-(i.bottomLeft.x + i.topRight.x) / 2, -(i.bottomLeft.y + i.topRight.y) / 2, -20));
    for (const Vector2 screen : {Vector2(150, 10), Vector2(3, 97)})
    {
        EXPECT_FALSE(Tools::ScreenToPlanePoint(behind->get_transform(), screen, camera, world));
        EXPECT_EQ(1, Tools::CharacterAt(behind, Vector3(screen.x, screen.y, 0), camera, false));
        EXPECT_EQ(1, Tools::NearestCharacter(behind, Vector3(screen.x, screen.y, 0), camera, false));
    }
}

TEST_F(TextHitTest, QueriesOnNothingRaise)
{
    EXPECT_EQ("NullReferenceException", Raised([] { Tools::NearestCharacter(nullptr, Vector3(), nullptr, false); }).first);
    EXPECT_EQ("NullReferenceException", Raised([] { Tools::LinkAt(nullptr, Vector3(), nullptr); }).first);
    Vector3 world;
    EXPECT_EQ("NullReferenceException",
              Raised([&] { Tools::ScreenToPlanePoint(nullptr, Vector2(1, 2), nullptr, world); }).first);
    RGX_MeshText* text = Lay("");
    ASSERT_EQ(0, text->get_textInfo()->lineCount);
    EXPECT_EQ(-1, Tools::NearestLine(text, Vector3(1, 1, 0), nullptr));
    RGX_CaretSide side = RGX_CaretSide::None;
    EXPECT_EQ("IndexOutOfRangeException",
              Raised([&] { Tools::CursorIndexAt(text, Vector3(1, 1, 0), nullptr, side); }).first);
}

TEST_F(TextHitTest, QuadsSegmentsAndPlanesOfTheGeometricHelpers)
{
    const Vector3 a(0, 0, 0), b(0, 2, 0), c(4, 2, 0), d(99, 99, 99);
    struct InQuad
    {
        Vector3 point;
        bool inside;
    };
    // Edges belong to the quad; the fourth corner is never read.
    for (const InQuad& q : {InQuad{{1, 1, 0}, true}, InQuad{{0, 0, 0}, true}, InQuad{{4, 2, 0}, true},
                            InQuad{{4.01f, 1, 0}, false}, InQuad{{2, -0.01f, 0}, false}, InQuad{{2, 1, 5}, true}})
        EXPECT_EQ(q.inside, Tools::PointInQuad(q.point, a, b, c, d)) << q.point.x << "," << q.point.y;

    struct Segment
    {
        Vector3 point;
        float distance;
    };
    // Before the start, past the end, and beside the segment.
    for (const Segment& s : {Segment{{0, -3, 0}, 9}, Segment{{3, 6, 0}, 9 + 16}, Segment{{-2, 1, 0}, 4},
                             Segment{{1, 1.5f, 2}, 5}})
        EXPECT_FLOAT_EQ(s.distance, Tools::SegmentDistanceSquared(a, b, s.point));

    struct Cut
    {
        Vector3 start, end;
        bool meets;
        Vector3 point;
    };
    const Vector3 planePoint(0, 0, 1), normal(0, 0, 1);
    for (const Cut& k : {Cut{{0, 0, 0}, {0, 0, 4}, true, {0, 0, 1}}, Cut{{1, 1, 2}, {1, 1, 0}, true, {1, 1, 1}},
                         Cut{{0, 0, 2}, {0, 0, 4}, false, {0, 0, 0}}, Cut{{0, 0, 1}, {5, 0, 1}, true, {0, 0, 0}},
                         Cut{{0, 0, 2}, {5, 0, 2}, false, {0, 0, 0}}})
    {
        Vector3 point(7, 7, 7);
        EXPECT_EQ(k.meets, Tools::SegmentPlaneIntersection(k.start, k.end, planePoint, normal, point));
        EXPECT_EQ(k.point, point);
    }
}
} // namespace texthittest
