// UI vertex lists split into channel lists and rebuilt from them, written in place by the list rule, and
// the checks that leave every list untouched on a null list or an index outside the streams.

#include "Runtime/Export/UI/UIBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/UI/Tests/UIScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using ZorvaEngine::CanvasRenderer;
using ZorvaEngine::Color32;
using ZorvaEngine::ToScriptingObject;
using ZorvaEngine::UIVertex;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::Vector4;

// Values depend on i, so a vertex taken from the wrong index shows, and the uv channels differ in
// y (0.25, 1, 2, 3), so swapped channels show too. Vertex 7, for example, has position (7, 7.5,
// -7). The red value 10 * i fits its byte up to i = 25.
UIVertex MakeVertex(int i)
{
    const float f = float(i);
    UIVertex v{};
    v.position = Vector3(f, f + 0.5f, -f);
    v.normal = Vector3(0, 0, -1 - f);
    v.tangent = Vector4(1, f, 0, -1);
    v.color = Color32(uint8_t(10 * i), uint8_t(20 + i), 30, 255);
    v.uv0 = Vector2(f, 0.25f);
    v.uv1 = Vector2(f, 1);
    v.uv2 = Vector2(f, 2);
    v.uv3 = Vector2(f, 3);
    return v;
}

// Compares raw bytes, which is stricter than comparing numbers: vertex 0 has position z -0.0f, and
// a copy holding 0.0f would fail. The braces in MakeVertex matter here, since they leave no field
// unset.
bool Same(const UIVertex& a, const UIVertex& b)
{
    return std::memcmp(&a, &b, sizeof(UIVertex)) == 0;
}

class VertexStreamTest : public UIScriptTest
{
protected:
    // The base goes first because it starts the script domain the lists are made in. Each test
    // then begins with empty lists.
    void SetUp() override
    {
        UIScriptTest::SetUp();
        vertices = NewList<UIVertex>();
        positions = NewList<Vector3>();
        normals = NewList<Vector3>();
        colors = NewList<Color32>();
        uv0 = NewList<Vector2>();
        uv1 = NewList<Vector2>();
        uv2 = NewList<Vector2>();
        uv3 = NewList<Vector2>();
        tangents = NewList<Vector4>();
        indices = NewList<int32_t>();
    }
    // Makes a separate list on each call and leaves the fixture's own vertices alone, so a source
    // can be compared with what Create rebuilds.
    Tarvik::List<UIVertex>* Vertices(int count)
    {
        auto* list = NewList<UIVertex>();
        for (int i = 0; i < count; ++i)
            list->Add(MakeVertex(i));
        return list;
    }
    // The normals come after the uv channels, not after the positions. Both are Vector3 lists, so
    // exchanging them would compile.
    void Split(Tarvik::List<UIVertex>* from)
    {
        CanvasRenderer::SplitUIVertexStreams(from, positions, colors, uv0, uv1, uv2, uv3, normals, tangents, indices);
    }
    // Writes into vertices, taking one entry from each channel for every value in indices.
    void Create()
    {
        CanvasRenderer::CreateUIVertexStream(vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents,
                                             indices);
    }
    void SetIndices(std::initializer_list<int32_t> values)
    {
        indices->Clear();
        for (int32_t value : values)
            indices->Add(value);
    }

    // These plain pointers do not keep the lists alive; the strong handles NewList stores in
    // m_Kept do, until TearDown frees them.
    Tarvik::List<UIVertex>* vertices = nullptr;
    Tarvik::List<Vector3>* positions = nullptr;
    Tarvik::List<Vector3>* normals = nullptr;
    Tarvik::List<Color32>* colors = nullptr;
    Tarvik::List<Vector2>* uv0 = nullptr;
    Tarvik::List<Vector2>* uv1 = nullptr;
    Tarvik::List<Vector2>* uv2 = nullptr;
    Tarvik::List<Vector2>* uv3 = nullptr;
    Tarvik::List<Vector4>* tangents = nullptr;
    Tarvik::List<int32_t>* indices = nullptr;
};

TEST_F(VertexStreamTest, SplittingFillsEveryChannelAndTheIndexSequence)
{
    Tarvik::List<UIVertex>* three = Vertices(3);
    Split(three);
    for (int32_t count : {positions->Count(), normals->Count(), colors->Count(), uv0->Count(), uv1->Count(),
                          uv2->Count(), uv3->Count(), tangents->Count()})
        EXPECT_EQ(3, count);
    ASSERT_EQ(3, indices->Count());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const UIVertex expected = MakeVertex(i);
        // The split numbers the vertices in order, so the indices are 0, 1, 2.
        EXPECT_EQ(i, (*indices)[i]);
        EXPECT_EQ(expected.position, (*positions)[i]);
        EXPECT_EQ(expected.normal, (*normals)[i]);
        EXPECT_EQ(0, std::memcmp(&expected.color, &(*colors)[i], sizeof(Color32)));
        EXPECT_EQ(expected.uv0, (*uv0)[i]);
        // Only the counts of uv1 and uv2 are checked in this test's first half; the byte
        // comparison after the rebuild covers their values.
        EXPECT_EQ(expected.uv3, (*uv3)[i]);
        EXPECT_EQ(expected.tangent, (*tangents)[i]);
    }

    // Rebuilt with the split indices, the list equals the one split.
    Create();
    ASSERT_EQ(3, vertices->Count());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Same((*three)[i], (*vertices)[i])) << i;

    // Four vertices as two triangles.
    Split(Vertices(4));
    // The corners 0 and 2 are shared by both triangles, and each index yields a vertex of its own:
    // entry 3 is a copy of vertex 2.
    SetIndices({0, 1, 2, 2, 3, 0});
    Create();
    // The list still held three vertices from the first rebuild, so a count of 6 rather than 9
    // shows that its contents are replaced, not appended to.
    ASSERT_EQ(6, vertices->Count());
    const int expected[] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Same(MakeVertex(expected[i]), (*vertices)[i])) << i;
}

TEST_F(VertexStreamTest, ListsAreWrittenInPlaceWithTheirVersionRaised)
{
    // An empty vertex list gives an empty index list, still one version on.
    indices->Add(7);
    // Read after the Add, which may raise the version too, so that only the call's own step is
    // counted.
    const int32_t indexVersion = Version(indices);
    CanvasRenderer_CUSTOM_SplitIndicesStreamsInternal(ToScriptingObject(vertices), ToScriptingObject(indices));
    EXPECT_EQ(0, indices->Count());
    EXPECT_EQ(indexVersion + 1, Version(indices));

    // Indices [0, 0] over one vertex into a list whose array holds ten: the array is kept.
    auto* roomy = Tarvik::New<Tarvik::List<UIVertex>>(10);
    // NewList takes no capacity, so this list is made directly and needs its own handle to stay
    // alive.
    m_Kept.push_back(Tarvik::NewStrongHandle(roomy));
    auto* items = roomy->Items();
    Split(Vertices(1));
    SetIndices({0, 0});
    // The version is taken just before the call; writing two vertices must raise it by one, not
    // once per vertex.
    const int32_t version = Version(roomy);
    CanvasRenderer::CreateUIVertexStream(roomy, positions, colors, uv0, uv1, uv2, uv3, normals, tangents, indices);
    EXPECT_EQ(2, roomy->Count());
    EXPECT_EQ(items, roomy->Items()) << "the array is reused";
    EXPECT_EQ(10, roomy->Capacity());
    EXPECT_EQ(version + 1, Version(roomy));
    EXPECT_TRUE(Same(MakeVertex(0), (*roomy)[0]));
    EXPECT_TRUE(Same((*roomy)[0], (*roomy)[1]));

    // A short array is replaced by one of exactly the needed length.
    auto* small = NewList<Vector3>();
    small->Add(Vector3(9, 9, 9));
    CanvasRenderer::SplitUIVertexChannels(Vertices(5), small, colors, uv0, uv1, uv2, uv3, normals, tangents);
    EXPECT_EQ(5, small->Count());
    // Capacity equal to the count means no spare room was added, unlike growth by repeated Add
    // calls.
    EXPECT_EQ(5, small->Capacity());
}

TEST_F(VertexStreamTest, NullListsAndIndicesOutsideTheStreamsRaiseAndChangeNothing)
{
    Split(Vertices(2));
    // Vertex 7 does not occur in the channels, which hold vertices 0 and 1, so any write to the
    // list would be visible.
    vertices->Add(MakeVertex(7));
    const int32_t version = Version(vertices);
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // The calls capture by reference and run only in the loop below, in this order, on the same
    // lists.
    const Case cases[] = {
        {"index at the count",
         [&] {
             // With two entries per channel the valid indices are 0 and 1. The good index 0 comes
             // first, so a check made while writing would already have changed the list.
             SetIndices({0, 2}), Create();
         }},
        {"negative index", [&] { SetIndices({-1}), Create(); }},
        {"null vertex list",
         [&] {
             CanvasRenderer::CreateUIVertexStream(nullptr, positions, colors, uv0, uv1, uv2, uv3, normals, tangents,
                                                  indices);
         }},
        {"null index list",
         [&] {
             CanvasRenderer::CreateUIVertexStream(vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents,
                                                  nullptr);
         }},
        {"null stream in a split",
         [&] {
             // The positions precede the null colours. Splitting the single vertex would leave one
             // position, so the count of 2 below shows that the check comes before any channel is
             // written.
             CanvasRenderer::SplitUIVertexChannels(vertices, positions, nullptr, uv0, uv1, uv2, uv3, normals, tangents);
         }},
        {"null index list of a split",
         [&] { CanvasRenderer_CUSTOM_SplitIndicesStreamsInternal(ToScriptingObject(vertices), nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ("ArgumentException", scriptingtest::RaisedBy(c.call).className);
        EXPECT_EQ(1, vertices->Count());
        // An unchanged version also rules out a write that was undone afterwards.
        EXPECT_EQ(version, Version(vertices));
        EXPECT_EQ(2, positions->Count());
        EXPECT_TRUE(Same(MakeVertex(7), (*vertices)[0]));
    }
}
} // namespace
