// The vertex helper's channel lists and record streams, and the mesh effects that rewrite them: shadow and
// outline copies in the effect colour ahead of the originals, and positions written into uv1.

#include "packages/ui/Core/MeshEffects.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

// A graphic of the base's own quad, built the legacy way: into the work mesh, modifiers given the mesh.
class PlainGraphic final : public ZorvaEngine::UI::MaskableGraphic
{
    // PlainGraphic overrides nothing, so the quad, its colour and its rebuild all come from the
    // base class.
    TARVIK_CLASS(PlainGraphic, ZorvaEngine::UI::MaskableGraphic)

public:
    PlainGraphic() = default;
};

namespace
{
using ZorvaEngine::Color32;
using ZorvaEngine::UIVertex;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::Vector4;
using ZorvaEngine::UI::VertexHelper;

// Fixture shared by the helper tests and, through MeshEffectTest, by the effect tests. AddQuad
// fills a helper, while Indices and Stream read it back in its two forms: shared vertices with an
// index list, and one full record per index.
class VertexHelperTest : public GraphicTest
{
protected:
    ZorvaEngine::Mesh* NewMesh()
    {
        auto* mesh = Keep(Tarvik::New<ZorvaEngine::Mesh>());
        // The mesh's native object goes to the front of m_Objects, ahead of whatever the fixture
        // has already recorded there.
        m_Objects.insert(m_Objects.begin(), static_cast<Object*>(mesh->GetCachedPtr()));
        return mesh;
    }
    // The quad (-50, -50) ... (50, 50) with uv0 at its corners.
    static void AddQuad(VertexHelper* vh, Color32 color = Color32(255, 255, 255, 255))
    {
        // Indices are relative to the vertices already present, so a quad can be appended to a
        // helper in use. With two vertices before it, the triangles are 2, 3, 4 and 4, 5, 2.
        const int32_t start = vh->get_currentVertCount();
        vh->AddVert(Vector3(-50, -50, 0), color, Vector2(0, 0));
        vh->AddVert(Vector3(-50, 50, 0), color, Vector2(0, 1));
        vh->AddVert(Vector3(50, 50, 0), color, Vector2(1, 1));
        vh->AddVert(Vector3(50, -50, 0), color, Vector2(1, 0));
        vh->AddTriangle(start, start + 1, start + 2);
        vh->AddTriangle(start + 2, start + 3, start);
    }
    static std::vector<int32_t> Indices(VertexHelper* vh)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < vh->m_Indices->Count(); ++i)
            out.push_back((*vh->m_Indices)[i]);
        return out;
    }
    // Expands the indexed vertices into one record per index, so a quad's four vertices give six
    // records. Each call fills a new list, which lets a test keep a stream taken before an effect
    // runs and compare it with one taken afterwards.
    Tarvik::List<UIVertex>* Stream(VertexHelper* vh)
    {
        auto* stream = Keep(Tarvik::New<Tarvik::List<UIVertex>>());
        vh->GetUIVertexStream(stream);
        return stream;
    }
};

// A helper takes its lists lazily. Reading counts, clearing or disposing an unused helper must
// leave it without lists, and a helper that has been disposed must work again when the next vertex
// arrives.
TEST_F(VertexHelperTest, ListsComeWithTheFirstVertexAndGoBackOnDispose)
{
    auto* vh = Keep(Tarvik::New<VertexHelper>());
    EXPECT_EQ(0, vh->get_currentVertCount());
    EXPECT_EQ(0, vh->get_currentIndexCount());
    vh->Clear();
    vh->Dispose();
    EXPECT_FALSE(vh->get_listsReady()) << "counting, clearing and disposing take no lists";
    AddQuad(vh);
    EXPECT_TRUE(vh->get_listsReady());
    EXPECT_EQ(4, vh->get_currentVertCount());
    vh->Dispose();
    EXPECT_FALSE(vh->get_listsReady());
    EXPECT_EQ(0, vh->get_currentVertCount());
    AddQuad(vh);
    EXPECT_EQ(4, vh->get_currentVertCount()) << "a disposed helper takes fresh lists";
    vh->Dispose();
}

// Adding a whole vertex carries over uv0 and uv1 but zeroes uv2 and uv3, while SetUIVertex writes
// all four. Code that needs the last two channels therefore has to add the vertex first and then
// set it, as the second half does.
TEST_F(VertexHelperTest, AWholeVertexDropsItsLastTwoUVsWhereSettingOneKeepsThem)
{
    auto* vh = Keep(Tarvik::New<VertexHelper>());
    UIVertex v{};
    v.position = Vector3(1, 2, 3);
    v.color = Color32(10, 20, 30, 40);
    v.uv0 = Vector2(0.1f, 0.2f);
    v.uv1 = Vector2(0.3f, 0.4f);
    v.uv2 = Vector2(5, 6);
    v.uv3 = Vector2(7, 8);
    v.normal = Vector3(0, 1, 0);
    v.tangent = Vector4(0, 1, 0, 1);
    vh->AddVert(v);
    UIVertex out{};
    vh->PopulateUIVertex(out, 0);
    EXPECT_EQ(Vector2(0.3f, 0.4f), out.uv1);
    EXPECT_EQ(Vector2(0, 0), out.uv2);
    EXPECT_EQ(Vector2(0, 0), out.uv3);
    EXPECT_EQ(Vector3(0, 1, 0), out.normal);
    vh->SetUIVertex(v, 0);
    vh->PopulateUIVertex(out, 0);
    EXPECT_EQ(Vector2(5, 6), out.uv2);
    EXPECT_EQ(Vector2(7, 8), out.uv3);
    EXPECT_EQ(40, out.color.a);
    vh->Dispose();
}

TEST_F(VertexHelperTest, QuadsAndStreamsKeepTheirIndexOrder)
{
    auto* vh = Keep(Tarvik::New<VertexHelper>());
    // Two loose vertices come first so that the quad's indices must start at 2; on an empty
    // helper, a quad that ignored the existing count would pass unnoticed.
    vh->AddVert(Vector3(0, 0, 0), Color32(0, 0, 0, 255), Vector2(0, 0));
    vh->AddVert(Vector3(1, 0, 0), Color32(0, 0, 0, 255), Vector2(0, 0));
    auto* quad = Keep(Tarvik::Array<UIVertex>::New(4));
    for (int32_t i = 0; i < 4; ++i)
        (*quad)[i].position = Vector3(float(10 + i), 0, 0);
    vh->AddUIVertexQuad(quad);
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4, 4, 5, 2}), Indices(vh));
    vh->Dispose();

    // The helper was just disposed, so this quad starts again at index 0 and its stream holds only
    // its own six records.
    AddQuad(vh);
    Tarvik::List<UIVertex>* stream = Stream(vh);
    ASSERT_EQ(6, stream->Count());
    const Vector3 corners[4] = {Vector3(-50, -50, 0), Vector3(-50, 50, 0), Vector3(50, 50, 0), Vector3(50, -50, 0)};
    // Corners 0 and 2 lie on the shared diagonal and appear twice, once for each triangle.
    const int32_t order[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(corners[order[i]], (*stream)[i].position) << "record " << i;

    // Six records on a helper that holds four vertices replace them, one triangle per three.
    vh->AddUIVertexTriangleStream(stream);
    EXPECT_EQ(6, vh->get_currentVertCount());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), Indices(vh));
    vh->Dispose();
}

// Checks both sides of the vertex limit: 64999 vertices fill the mesh, and 65000 raise an
// ArgumentException and leave it without vertices.
TEST_F(VertexHelperTest, AMeshTakesUpTo64999Vertices)
{
    struct Case
    {
        int32_t vertices;
        bool fills;
    };
    for (const Case& c : {Case{64999, true}, Case{65000, false}})
    {
        SCOPED_TRACE(c.vertices);
        auto* vh = Keep(Tarvik::New<VertexHelper>());
        // Positions run along rows of 100 so that every vertex is distinct; vertex 250, for
        // example, lies at (50, 2).
        for (int32_t i = 0; i < c.vertices; ++i)
            vh->AddVert(Vector3(float(i % 100), float(i / 100), 0), Color32(255, 255, 255, 255), Vector2(0, 0));
        // One triangle is enough, since the limit concerns the vertex count and not the indices.
        vh->AddTriangle(0, 1, 2);
        ZorvaEngine::Mesh* mesh = NewMesh();
        bool argumentError = false;
        try
        {
            vh->FillMesh(mesh);
        }
        catch (const Tarvik::ThrownException& e)
        {
            // Only an ArgumentException counts as the expected refusal. A different thrown type
            // leaves the flag false and fails the 65000 case.
            argumentError = e.As<Tarvik::ArgumentException>() != nullptr;
        }
        EXPECT_EQ(!c.fills, argumentError);
        Tarvik::Array<Vector3>* vertices = mesh->get_vertices();
        // A null array counts as zero vertices, so a refused mesh passes whether it reports null
        // or an empty array.
        EXPECT_EQ(c.fills ? c.vertices : 0, vertices != nullptr ? vertices->Length() : 0);
        vh->Dispose();
    }
}

class MeshEffectTest : public VertexHelperTest
{
protected:
    // A graphic's object with the effect on it.
    template <class E> E* Effect(bool enabled = true)
    {
        // Each call builds its own image under the canvas, so effects made in successive loop
        // passes do not share a graphic.
        ZorvaEngine::UI::RawImage* image = NewRawImage("image", CanvasObject());
        auto* effect = image->get_gameObject()->AddComponent<E>();
        effect->set_enabled(enabled);
        return effect;
    }
};

// Each offset adds a full set of six records ahead of the originals: a shadow turns 6 records into
// 12, and an outline with its four sign combinations turns them into 30.
TEST_F(MeshEffectTest, ShadowAndOutlineCopiesComeFirstInTheEffectColour)
{
    struct Case
    {
        const char* name;
        bool outline;
        std::vector<Vector2> offsets;
    };
    // The order of the offsets matters, because copy k in the stream is compared with offsets[k].
    const Case cases[] = {
        {"shadow", false, {Vector2(3, -4)}},
        {"outline", true, {Vector2(3, -4), Vector2(3, 4), Vector2(-3, -4), Vector2(-3, 4)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::UI::Shadow* shadow =
            c.outline ? Effect<ZorvaEngine::UI::Outline>() : Effect<ZorvaEngine::UI::Shadow>();
        shadow->set_effectDistance(Vector2(3, -4));
        shadow->set_effectColor(ZorvaEngine::Color(1, 0, 0, 1));
        auto* vh = Keep(Tarvik::New<VertexHelper>());
        AddQuad(vh, Color32(0, 255, 0, 255));
        // Taken before ModifyMesh, since the effect rewrites the helper and the unshifted
        // positions could not be read from it afterwards.
        Tarvik::List<UIVertex>* original = Stream(vh);
        shadow->ModifyMesh(vh);
        Tarvik::List<UIVertex>* stream = Stream(vh);
        const int32_t copies = int32_t(c.offsets.size());
        ASSERT_EQ(6 * (copies + 1), stream->Count());
        for (int32_t k = 0; k < copies; ++k)
            for (int32_t i = 0; i < 6; ++i)
            {
                // Copy k occupies records 6k to 6k + 5, so record 2 of the second copy is at index
                // 8.
                const UIVertex& v = (*stream)[k * 6 + i];
                const Vector3 expected = (*original)[i].position + Vector3(c.offsets[k].x, c.offsets[k].y, 0);
                EXPECT_EQ(expected, v.position) << "copy " << k << " record " << i;
                EXPECT_EQ(255, v.color.r);
                EXPECT_EQ(0, v.color.g);
            }
        for (int32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ((*original)[i].position, (*stream)[copies * 6 + i].position) << "the originals last";
            EXPECT_EQ(255, (*stream)[copies * 6 + i].color.g);
        }
        vh->Dispose();
    }
}

// With useGraphicAlpha the shadow's alpha is scaled by the vertex's alpha over 255: 128 * 128 /
// 255 is 64.25 and is stored as 64, and a transparent vertex gives 0. Without it the effect's 128
// is used whatever the vertex holds.
TEST_F(MeshEffectTest, ShadowAlphaFollowsTheVertexAlphaWhenAsked)
{
    struct Case
    {
        bool useGraphicAlpha;
        uint8_t vertexAlpha;
        uint8_t expected;
    };
    const Case cases[] = {{true, 255, 128}, {true, 0, 0}, {true, 128, 64}, {false, 0, 128}};
    ZorvaEngine::UI::Shadow* shadow = Effect<ZorvaEngine::UI::Shadow>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.useGraphicAlpha << " over " << int(c.vertexAlpha));
        shadow->set_useGraphicAlpha(c.useGraphicAlpha);
        auto* verts = Keep(Tarvik::New<Tarvik::List<UIVertex>>());
        UIVertex v{};
        v.color = Color32(9, 9, 9, c.vertexAlpha);
        verts->Add(v);
        // The range from 0 to 1 covers the single record. Its shadow takes over slot 0 and the
        // untouched source moves to slot 1.
        shadow->ApplyShadow(verts, Color32(0, 0, 0, 128), 0, 1, 1, 1);
        ASSERT_EQ(2, verts->Count());
        EXPECT_EQ(c.expected, (*verts)[0].color.a);
        EXPECT_EQ(c.vertexAlpha, (*verts)[1].color.a) << "the source appended as it was";
    }
}

TEST_F(MeshEffectTest, ShadowSettingsDirtyTheGraphicUnlessTheDistanceStaysTheSame)
{
    ZorvaEngine::UI::Shadow* shadow = Effect<ZorvaEngine::UI::Shadow>();
    auto* graphic = shadow->get_graphic();
    ASSERT_NE(nullptr, graphic);
    // Flushes the dirtying caused by creating the objects, so that the queue checks below see only
    // what the setters do.
    WillRender();
    shadow->set_effectDistance(Vector2(700, -800));
    // Each component is clamped to 600 in magnitude with its sign kept, so (700, -800) becomes
    // (600, -600).
    EXPECT_EQ(Vector2(600, -600), shadow->get_effectDistance());
    EXPECT_TRUE(QueuedForGraphics(graphic));
    WillRender();
    // (601, -601) clamps to the stored (600, -600), which shows that the comparison is made after
    // clamping.
    shadow->set_effectDistance(Vector2(601, -601));
    EXPECT_FALSE(QueuedForGraphics(graphic)) << "the same distance after clamping";
    shadow->set_effectColor(shadow->get_effectColor());
    EXPECT_TRUE(QueuedForGraphics(graphic)) << "a colour always dirties";
}

// A disabled shadow or outline must return before it rewrites the helper, so the count stays at
// four shared vertices instead of growing into a stream. PositionAsUV1 does its work regardless of
// the enabled flag.
TEST_F(MeshEffectTest, DisabledEffectsLeaveTheMeshButPositionAsUV1StillWrites)
{
    for (bool outline : {false, true})
    {
        ZorvaEngine::UI::Shadow* shadow =
            outline ? Effect<ZorvaEngine::UI::Outline>(false) : Effect<ZorvaEngine::UI::Shadow>(false);
        auto* vh = Keep(Tarvik::New<VertexHelper>());
        AddQuad(vh);
        shadow->ModifyMesh(vh);
        EXPECT_EQ(4, vh->get_currentVertCount()) << (outline ? "outline" : "shadow");
        vh->Dispose();
    }
    auto* uv1 = Effect<ZorvaEngine::UI::PositionAsUV1>(false);
    auto* vh = Keep(Tarvik::New<VertexHelper>());
    AddQuad(vh);
    uv1->ModifyMesh(vh);
    const Vector2 corners[4] = {Vector2(-50, -50), Vector2(-50, 50), Vector2(50, 50), Vector2(50, -50)};
    const Vector2 uv0[4] = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex v{};
        vh->PopulateUIVertex(v, i);
        EXPECT_EQ(corners[i], v.uv1) << i;
        EXPECT_EQ(uv0[i], v.uv0) << "uv0 untouched";
        EXPECT_EQ(Vector3(corners[i].x, corners[i].y, 0), v.position);
        EXPECT_EQ(Vector2(0, 0), v.uv2);
    }
    vh->Dispose();
}
} // namespace

namespace
{
// Covers the mesh route from end to end: the base quad is built into the work mesh, then the same
// mesh passes through an added shadow.
TEST_F(MeshEffectTest, TheLegacyPathHandsTheBaseQuadToTheEffectsAsAMesh)
{
    // The 40 by 20 size gives corners at plus or minus 20 and 10 around the centre.
    ZorvaEngine::GameObject* go = UIObject("plain", CanvasObject(), Vector2(40, 20));
    AddComponent<UI::CanvasRenderer>(*Native(go));
    auto* graphic = go->AddComponent<PlainGraphic>();
    ASSERT_TRUE(graphic->useLegacyMeshGeneration);
    graphic->set_color(ZorvaEngine::Color(0, 0, 1, 1));
    WillRender();
    // The work mesh is static and shared by graphics, so it is read straight after the rebuild,
    // while it still holds this graphic's quad.
    ZorvaEngine::Mesh* mesh = ZorvaEngine::UI::Graphic::get_workerMesh();
    Tarvik::Array<Vector3>* vertices = mesh->get_vertices();
    ASSERT_EQ(4, vertices->Length());
    const Vector3 corners[4] = {Vector3(-20, -10, 0), Vector3(-20, 10, 0), Vector3(20, 10, 0), Vector3(20, -10, 0)};
    const Vector2 uv[4] = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(corners[i], (*vertices)[i]) << i;
        EXPECT_EQ(uv[i], (*mesh->get_uv())[i]) << i;
        EXPECT_EQ(255, (*mesh->get_colors32())[i].b);
    }

    auto* shadow = go->AddComponent<ZorvaEngine::UI::Shadow>();
    shadow->set_effectDistance(Vector2(5, 5));
    WillRender();
    vertices = mesh->get_vertices();
    // The effect leaves unshared records behind, so the four corners become six originals plus six
    // copies. Record 0 is the first corner moved by (5, 5), from (-20, -10) to (-15, -5), and
    // record 6 is that corner unmoved.
    ASSERT_EQ(12, vertices->Length()) << "the shadow's six records and the six originals";
    EXPECT_EQ(Vector3(-15, -5, 0), (*vertices)[0]);
    EXPECT_EQ(Vector3(-20, -10, 0), (*vertices)[6]);
}
} // namespace

// Registers the test graphic with its constructor alone, in the UI image but under a test
// namespace.
TARVIK_REGISTER(PlainGraphic, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI.Tests", "PlainGraphic")
{
    r.Constructor<>();
}
