// Images: what the setters dirty, the meshes of the four types (as a table), the UV-only update of a swapped
// sprite, the alpha hit test, the layout sizes, and images waiting for the atlas of a textureless sprite.

#include "packages/ui/Tests/ImageTestSupport.h"

#include "ScriptAPI/Core/Mathf.h"

#include <cmath>
#include <string>

namespace
{
using ZorvaEngine::Rect;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::Vector4;
using Type = ZorvaEngine::UI::Image::Type;
using FillMethod = ZorvaEngine::UI::Image::FillMethod;
using ZorvaEngine::UI::Image;

// Images are configured through their setters or by writing fields directly, and are then judged
// by their dirty flags, their built mesh, the log or a direct query. Rebuilt runs the will-render
// pass and returns the positions of a work mesh that graphics share, and BuiltUVs reads the same
// mesh, so both must be read before another graphic is rebuilt. Several tests run a pass early
// just to clear the flags, so that a flag found later belongs to the step under test. Mesh floats
// are compared to within 0.001.
bool Near(float a, float b)
{
    return std::fabs(a - b) < 1e-3f;
}

// Tells apart the three kinds of dirt a setter can raise: vertices and material are flags on the
// image, while layout is seen through a callback that counts. A test brings the image to a clean
// state, makes one change and looks at which of the three came up.
class ImageSetterTest : public ImageTest
{
protected:
    // Layout dirt is counted by the graphic's dirty-layout callback; the rebuild clears it.
    static inline int s_LayoutDirtied = 0;
    // Static because the callback is made from a plain function address, without an object. The
    // counter is therefore shared by the whole class and goes back to 0 only in Clean.
    static void CountLayoutDirt() { ++s_LayoutDirtied; }
    bool LayoutQueued() { return s_LayoutDirtied > 0; }
    // The pass comes first and the counter is zeroed after it, so layout dirt raised during the
    // rebuild is not charged to the next step.
    void Clean()
    {
        WillRender();
        s_LayoutDirtied = 0;
    }
    // A rebuilt image on a canvas: nothing is dirty any more.
    Image* CleanImage(ZorvaEngine::Sprite* sprite)
    {
        Image* image = NewImage("image", CanvasObject());
        // Registered before the sprite is set; otherwise the layout dirt of the first sprite would
        // go uncounted and the check below would fail.
        image->RegisterDirtyLayoutCallback(
            ZorvaEngine::UI::Graphic::DirtyCallback::Create<ZorvaEngine::UI::Graphic::DirtyCallback>(&CountLayoutDirt));
        image->set_sprite(sprite);
        EXPECT_TRUE(LayoutQueued()) << "a first sprite";
        Clean();
        EXPECT_FALSE(image->m_VertsDirty || image->m_MaterialDirty);
        return image;
    }
};

TEST_F(ImageSetterTest, SpriteSettersDirtyOnlyWhatTheSwapChanges)
{
    ZorvaEngine::Texture2D* texture = WhiteTexture(8, 8);
    // Both sprites are 4 x 4 cuts of one 8 x 8 texture, so swapping them changes nothing but the
    // texture coordinates: vertices become dirty, material and layout do not.
    ZorvaEngine::Sprite* a = NewSprite(texture, {}, 100, Rect(0, 0, 4, 4));
    ZorvaEngine::Sprite* sameSize = NewSprite(texture, {}, 100, Rect(4, 4, 4, 4));

    Image* image = CleanImage(a);
    image->set_sprite(a);
    EXPECT_FALSE(image->m_VertsDirty || image->m_MaterialDirty || LayoutQueued()) << "the same sprite again";

    image->set_sprite(sameSize);
    EXPECT_TRUE(image->m_VertsDirty);
    EXPECT_FALSE(image->m_MaterialDirty) << "same texture";
    EXPECT_FALSE(LayoutQueued()) << "same size";
    Clean();

    // Differs from the previous sprite in both respects, 6 x 4 instead of 4 x 4 and a second
    // texture, so material and layout must become dirty too.
    ZorvaEngine::Sprite* larger = NewSprite(WhiteTexture(8, 8), {}, 100, Rect(0, 0, 6, 4));
    image->set_sprite(larger);
    EXPECT_TRUE(image->m_VertsDirty && image->m_MaterialDirty && LayoutQueued()) << "another size and texture";
    Clean();

    image->set_sprite(nullptr);
    EXPECT_TRUE(image->m_VertsDirty && image->m_MaterialDirty && LayoutQueued()) << "null over a sprite";
    Clean();
    // The null sprite is already stored, so this takes the same early way out as setting an equal
    // sprite.
    image->set_sprite(nullptr);
    EXPECT_FALSE(image->m_VertsDirty || image->m_MaterialDirty || LayoutQueued()) << "null without a sprite";
}

TEST_F(ImageSetterTest, FillSettersClampAndResetTheOrigin)
{
    Image* image = NewImage("image", CanvasObject());
    image->set_sprite(NewSprite(WhiteTexture(4, 4)));
    WillRender();
    // Clamping comes before the comparison with the stored value: 1.5 becomes 1, equals what is
    // there, and nothing is dirtied. Comparing first would cause a needless rebuild.
    image->set_fillAmount(1.5f);
    EXPECT_EQ(1.0f, image->get_fillAmount());
    EXPECT_FALSE(image->m_VertsDirty) << "1 was stored already";
    image->set_fillAmount(-2.0f);
    EXPECT_EQ(0.0f, image->get_fillAmount());
    EXPECT_TRUE(image->m_VertsDirty);

    image->set_fillOrigin(2);
    // An origin number means a different side or corner under each method, so a change of method
    // puts it back to 0 instead of carrying the 2 over.
    image->set_fillMethod(FillMethod::Radial180);
    EXPECT_EQ(0, image->get_fillOrigin());

    // What a loaded image brings along.
    image->m_FillMethod = FillMethod::Horizontal;
    // Written straight to the fields, as loading does, so no setter has clamped them.
    // OnAfterDeserialize must repair both: origin 3 does not exist for a horizontal fill and
    // becomes 0, and amount 4 becomes 1.
    image->m_FillOrigin = 3;
    image->m_FillAmount = 4.0f;
    image->OnAfterDeserialize();
    EXPECT_EQ(0, image->get_fillOrigin());
    EXPECT_EQ(1.0f, image->get_fillAmount());
    image->m_FillMethod = FillMethod::Radial90;
    image->m_FillOrigin = 3;
    image->OnAfterDeserialize();
    EXPECT_EQ(3, image->get_fillOrigin()) << "a radial fill has four origins";
}

// One mesh case: the image is set up, rebuilt, and its work mesh checked.
struct MeshCase
{
    const char* name;
    // Runs before the rebuild. The test is passed in so that the lambdas, which capture nothing,
    // can reach the sprite helpers.
    std::function<void(ImageTest&, Image*)> setUp;
    // Receives positions and texture coordinates copied out of the work mesh, and the test itself
    // for cases that also count logged errors.
    std::function<void(const std::vector<Vector3>&, const std::vector<Vector2>&, ImageTest&)> check;
};

class ImageMeshTest : public ImageTest
{
};

// Quads are written as four vertices in the order bottom-left, top-left, top-right, bottom-right.
// The checks rely on it: p[0] and p[2] are opposite corners, and p[1].y - p[0].y is a quad's
// height.
TEST_F(ImageMeshTest, EachTypeBuildsItsMesh)
{
    const MeshCase cases[] = {
        {"a fill below 0.001 is empty",
         [](ImageTest& t, Image* image)
         {
             image->set_sprite(t.SquareSprite(4, {}));
             image->set_type(Type::Filled);
             // Just under the limit of 0.001; the result is a mesh without vertices, not a very
             // thin quad.
             image->set_fillAmount(0.0009f);
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>&, ImageTest&) { EXPECT_TRUE(p.empty()); }},
        {"a sliced rect narrower than its borders: both shrink until they meet",
         [](ImageTest& t, Image* image)
         {
             image->set_sprite(t.SquareSprite(30, {10, 10, 10, 10}));
             image->set_type(Type::Sliced);
             // The borders want 10 + 10 = 20 points but the rect is 15 wide, so both are scaled by
             // 15 / 20 to 7.5. They meet at x = 0 and leave the middle column no width. The height
             // of 100 has room for its borders.
             image->get_rectTransform()->set_sizeDelta(Vector2(15, 100));
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>&, ImageTest&)
         {
             // Nine quads of four vertices, built column by column: 0 to 11 are the left column,
             // 12 to 23 the middle and 24 to 35 the right.
             ASSERT_EQ(36u, p.size());
             // The middle column's quads (x = 1) have zero width at the rect's centre.
             for (int v = 12; v < 24; ++v)
                 EXPECT_TRUE(Near(0.0f, p[size_t(v)].x)) << v;
             EXPECT_TRUE(Near(-7.5f, p[0].x));
             EXPECT_TRUE(Near(7.5f, p[35].x));
         }},
        {"a sliced sprite without border draws the simple quad",
         [](ImageTest& t, Image* image)
         {
             image->set_sprite(t.SquareSprite(30, {}));
             image->set_type(Type::Sliced);
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>&, ImageTest&)
         {
             ASSERT_EQ(4u, p.size());
             EXPECT_TRUE(Near(-50, p[0].x) && Near(-50, p[0].y) && Near(50, p[2].x) && Near(50, p[2].y));
         }},
        {"a sliced image without its centre draws eight quads",
         [](ImageTest& t, Image* image)
         {
             image->set_sprite(t.SquareSprite(30, {10, 10, 10, 10}));
             image->set_type(Type::Sliced);
             // Dropping the centre removes one of the nine quads, so 36 - 4 = 32 vertices remain.
             image->set_fillCenter(false);
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>&, ImageTest&) { EXPECT_EQ(32u, p.size()); }},
        {"1000 x 1000 tiles without border reduce to 127 per side",
         [](ImageTest& t, Image* image)
         {
             // 4 texels at 400 pixels per unit: one unit a tile.
             image->set_sprite(t.SquareSprite(4, {}, 400));
             image->set_type(Type::Tiled);
             // One quad per tile would take 1000 * 1000 * 4 = 4,000,000 vertices.
             image->get_rectTransform()->set_sizeDelta(Vector2(1000, 1000));
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>&, ImageTest& t)
         {
             // 127 a side gives 64,516 vertices; 128 a side would already take 65,536.
             EXPECT_EQ(size_t(127 * 127 * 4), p.size());
             ASSERT_FALSE(p.empty());
             // Fewer tiles still cover the whole rect, so each grows from 1 to about 7.87 points.
             EXPECT_TRUE(Near(1000.0f / 127.0f, p[2].x - p[0].x));
             // The message names the object, which is the name given to NewImage in the loop
             // below. A count of exactly 1 also shows that one rebuild reports once.
             EXPECT_EQ(1, t.ErrorsContaining("Too many tiles on the tiled image of 'image'"));
         }},
        {"2000 x 20 tiles without border reduce to 12 x 1274",
         [](ImageTest& t, Image* image)
         {
             image->set_sprite(t.SquareSprite(4, {}, 400));
             image->set_type(Type::Tiled);
             image->get_rectTransform()->set_sizeDelta(Vector2(2000, 20));
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>&, ImageTest& t)
         {
             // 12 * 1274 * 4 = 61,152 vertices, where one quad per unit tile would have taken
             // 160,000.
             EXPECT_EQ(size_t(12 * 1274 * 4), p.size());
             ASSERT_FALSE(p.empty());
             EXPECT_TRUE(Near(2000.0f / 12.0f, p[2].x - p[0].x));
             EXPECT_TRUE(Near(20.0f / 1274.0f, p[1].y - p[0].y));
             EXPECT_EQ(1, t.ErrorsContaining("Too many tiles"));
         }},
        {"a radial 360 fill of 0.25 clockwise from origin 0 is the bottom-left quarter",
         [](ImageTest& t, Image* image)
         {
             image->set_sprite(t.SquareSprite(4, {}));
             image->set_type(Type::Filled);
             image->set_fillMethod(FillMethod::Radial360);
             image->set_fillAmount(0.25f);
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>& uv, ImageTest&)
         {
             ASSERT_EQ(4u, p.size());
             // Starting at the bottom and turning clockwise, the first quarter sweeps towards the
             // left. It is one plain quad from the rect's corner at -50 to its centre at 0, and
             // the texture coordinates stop at 0.5 in step with it.
             const float xs[4] = {-50, -50, 0, 0}, ys[4] = {-50, 0, 0, -50};
             const float us[4] = {0, 0, 0.5f, 0.5f}, vs[4] = {0, 0.5f, 0.5f, 0};
             for (size_t i = 0; i < 4; ++i)
             {
                 EXPECT_TRUE(Near(xs[i], p[i].x) && Near(ys[i], p[i].y)) << i << ": " << p[i].x << ", " << p[i].y;
                 EXPECT_TRUE(Near(us[i], uv[i].x) && Near(vs[i], uv[i].y)) << i;
             }
         }},
        {"a horizontal fill of 0.5 from origin 1 keeps the right half",
         [](ImageTest& t, Image* image)
         {
             image->set_sprite(t.SquareSprite(4, {}));
             image->set_type(Type::Filled);
             image->set_fillMethod(FillMethod::Horizontal);
             // Origin 1 is the right-hand side, so half a fill runs from x = 0 to 50. The texture
             // coordinates begin at 0.5, which means the sprite is cut and not squeezed.
             image->set_fillOrigin(1);
             image->set_fillAmount(0.5f);
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>& uv, ImageTest&)
         {
             ASSERT_EQ(4u, p.size());
             EXPECT_TRUE(Near(0, p[0].x) && Near(50, p[2].x));
             EXPECT_TRUE(Near(0.5f, uv[0].x) && Near(1.0f, uv[2].x));
         }},
        {"preserve-aspect fits a 200 x 100 rect to the sprite's 1:1 around the pivot",
         [](ImageTest& t, Image* image)
         {
             image->set_sprite(t.SquareSprite(4, {}));
             image->set_preserveAspect(true);
             // The height is the tighter side: a 1:1 sprite becomes 100 x 100, centred on the
             // pivot, so x runs from -50 to 50 rather than -100 to 100.
             image->get_rectTransform()->set_sizeDelta(Vector2(200, 100));
         },
         [](const std::vector<Vector3>& p, const std::vector<Vector2>&, ImageTest&)
         {
             ASSERT_EQ(4u, p.size());
             EXPECT_TRUE(Near(-50, p[0].x) && Near(-50, p[0].y) && Near(50, p[2].x) && Near(50, p[2].y));
         }},
    };
    for (const MeshCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, the second tiling case would also count the error logged by the first.
        m_Log->Clear();
        Image* image = NewImage("image", CanvasObject());
        c.setUp(*this, image);
        // Kept as a statement of its own. Inside the call below, the order of evaluating arguments
        // is unspecified, and BuiltUVs could read the mesh before this rebuild filled it.
        const std::vector<Vector3> positions = Rebuilt();
        c.check(positions, BuiltUVs(), *this);
        // Clean once rebuilt: the next case rebuilds only its own image.
        image->get_gameObject()->SetActive(false);
    }
}

TEST_F(ImageMeshTest, ASpriteMeshFollowsTheSpritesOwnVertices)
{
    // Opaque only in the left half: the tight mesh hugs it.
    ZorvaEngine::Sprite* sprite =
        NewSprite(TextureOf(32, 32, [](int x, int) { return ColorRGBA32(255, 255, 255, x < 16 ? 255 : 0); }), {}, 100,
                  Rect(0, 0, 32, 32), ZorvaEngine::SpriteMeshType::Tight);
    ASSERT_GE(sprite->get_vertices()->Length(), 4);
    Image* image = NewImage("image", CanvasObject(), Vector2(160, 160));
    image->set_sprite(sprite);
    image->set_useSpriteMesh(true);
    const std::vector<Vector3> positions = Rebuilt();
    Tarvik::Array<Vector2>* vertices = sprite->get_vertices();
    // The image must take over the sprite's vertices one for one, in the same order, since the
    // loop below compares them by index.
    ASSERT_EQ(size_t(vertices->Length()), positions.size());
    const ZorvaEngine::Bounds bounds = sprite->get_bounds();
    const Vector3 size = bounds.get_size();
    // A vertex is taken as a share of the sprite's bounds and multiplied by the rect's 160 points.
    for (int32_t i = 0; i < vertices->Length(); ++i)
    {
        // Pivots of sprite and rect are both central: the drawing is the sprite scaled to the rect.
        EXPECT_TRUE(Near((*vertices)[i].x / size.x * 160.0f, positions[size_t(i)].x)) << i;
        EXPECT_TRUE(Near((*vertices)[i].y / size.y * 160.0f, positions[size_t(i)].y)) << i;
    }
    // The loop above would also pass if the sprite's own mesh were a full quad, so this one proves
    // that the outline is tight. The opaque half ends at x = 0; the limit of 20 leaves room for an
    // outline traced a little outside it.
    for (const Vector3& p : positions)
        EXPECT_LT(p.x, 20.0f) << "nothing of the transparent right half, which reaches to 80";
}

class ImageUvOnlyTest : public ImageTest
{
};

// When just the part of the texture changes, the image can rewrite the coordinates in its kept
// copy of the quad and leave the rest. The test makes that visible by also changing things the
// short way ignores, and then finding the old values.
TEST_F(ImageUvOnlyTest, ASwappedSpriteRewritesOnlyTheCachedQuadsUVs)
{
    ZorvaEngine::Texture2D* texture = WhiteTexture(8, 8);
    Image* image = NewImage("image", CanvasObject());
    image->set_sprite(NewSprite(texture, {}, 100, Rect(0, 0, 4, 4)));
    Rebuilt();
    // The second sprite sets the shortcut; its rebuild is a full one that keeps a copy of the quad.
    image->set_sprite(NewSprite(texture, {}, 100, Rect(4, 0, 4, 4)));
    Rebuilt();
    // A precondition for what follows: the third swap is checked on this copy, not on the shared
    // work mesh.
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(image->m_CachedMesh));

    // A size and colour change the UV-only update does not redo.
    image->get_rectTransform()->set_sizeDelta(Vector2(40, 40));
    // Serves as a marker together with the size. A full rebuild would give positions of -20 and 20
    // and a green of 0; the short way leaves -50, 50 and 255.
    image->set_color(ZorvaEngine::Color(1, 0, 0, 1));
    image->set_sprite(NewSprite(texture, {}, 100, Rect(4, 4, 4, 4)));
    WillRender();
    Tarvik::Array<Vector3>* positions = image->m_CachedMesh->get_vertices();
    Tarvik::Array<Vector2>* uvs = image->m_CachedMesh->get_uv();
    Tarvik::Array<ZorvaEngine::Color32>* colours = image->m_CachedMesh->get_colors32();
    ASSERT_EQ(4, positions->Length());
    EXPECT_TRUE(Near(-50, (*positions)[0].x) && Near(50, (*positions)[2].x)) << "positions kept";
    EXPECT_EQ(255, (*colours)[0].g) << "colours kept";
    // The third sprite is the top-right quarter of the texture: 4 / 8 = 0.5 up to 8 / 8 = 1 on
    // both axes.
    EXPECT_TRUE(Near(0.5f, (*uvs)[0].x) && Near(0.5f, (*uvs)[0].y) && Near(1.0f, (*uvs)[2].x) &&
                Near(1.0f, (*uvs)[2].y));
}

// The counterpart to the test above: the same sequence of swaps, but with a copy whose vertex
// count rules out the short way, so the third swap has to do everything.
TEST_F(ImageUvOnlyTest, ACachedMeshOfOtherThanFourVerticesIsRebuiltInFull)
{
    // A disc: its traced outline has many more than four vertices.
    ZorvaEngine::Texture2D* texture = TextureOf(
        32, 32,
        [](int x, int y) { return ColorRGBA32(255, 255, 255, std::hypot(x - 15.5f, y - 15.5f) < 14.0f ? 255 : 0); });
    // Each call makes a new sprite over the same texture and rect. The setter therefore sees a
    // different sprite while texture and size stay equal, which is the situation that leads to the
    // UV-only update.
    const auto tight = [&]
    { return NewSprite(texture, {}, 100, Rect(0, 0, 32, 32), ZorvaEngine::SpriteMeshType::Tight); };
    Image* image = NewImage("image", CanvasObject(), Vector2(160, 160));
    image->set_useSpriteMesh(true);
    image->set_sprite(tight());
    Rebuilt();
    image->set_sprite(tight());
    const size_t cached = Rebuilt().size();
    // Guards the premise: if the outline came out with four vertices, the short way would apply
    // and the test would prove nothing.
    ASSERT_NE(4u, cached);
    ASSERT_EQ(int32_t(cached), image->m_CachedMesh->get_vertices()->Length());

    ZorvaEngine::Sprite* third = tight();
    image->set_sprite(third);
    // The colour is the marker again; this time it must arrive, since a full rebuild writes it
    // into the vertices.
    image->set_color(ZorvaEngine::Color(1, 0, 0, 1));
    WillRender();
    EXPECT_EQ(size_t(third->get_vertices()->Length()), BuiltPositions().size());
    Tarvik::Array<ZorvaEngine::Color32>* colours = ZorvaEngine::UI::Graphic::get_workerMesh()->get_colors32();
    ASSERT_GT(colours->Length(), 0);
    EXPECT_EQ(0, (*colours)[0].g) << "the full update took the new colour";
}

class ImageHitTest : public ImageTest
{
};

TEST_F(ImageHitTest, TheThresholdComparesTheSpritesAlphaUnderThePoint)
{
    // The left half transparent, the right half opaque.
    ZorvaEngine::Texture2D* halves =
        TextureOf(8, 2, [](int x, int) { return ColorRGBA32(255, 255, 255, x < 4 ? 0 : 255); });
    // A frame: 10 opaque texels around a transparent centre.
    ZorvaEngine::Texture2D* frame = TextureOf(
        30, 30,
        [](int x, int y) { return ColorRGBA32(255, 255, 255, x < 10 || y < 10 || x >= 20 || y >= 20 ? 255 : 0); });
    ZorvaEngine::GameObject* canvas = CanvasObject();
    Image* simple = NewImage("simple", canvas);
    simple->set_sprite(NewSprite(halves));
    Image* sliced = NewImage("sliced", canvas, Vector2(200, 100));
    sliced->set_sprite(NewSprite(frame, {10, 10, 10, 10}));
    sliced->set_type(Type::Sliced);

    // Screen points. The image covers x from 150 to 250, so these lie a quarter and three quarters
    // of the way across, one in each half of the texture.
    const Vector2 left(175, 150), right(225, 150);
    // At 0 or below, the test accepts any point in the image, even over transparent texels.
    for (float threshold : {0.0f, -1.0f})
    {
        simple->set_alphaHitThreshold(threshold);
        EXPECT_TRUE(simple->IsRaycastLocationValid(left, nullptr) && simple->IsRaycastLocationValid(right, nullptr));
    }
    // Above 1 not even full opacity is enough, so the opaque half is refused as well.
    simple->set_alphaHitThreshold(1.01f);
    EXPECT_FALSE(simple->IsRaycastLocationValid(left, nullptr) || simple->IsRaycastLocationValid(right, nullptr));
    simple->set_alphaHitThreshold(0.5f);
    EXPECT_FALSE(simple->IsRaycastLocationValid(left, nullptr));
    EXPECT_TRUE(simple->IsRaycastLocationValid(right, nullptr));

    sliced->set_alphaHitThreshold(0.5f);
    EXPECT_FALSE(sliced->IsRaycastLocationValid(Vector2(200, 150), nullptr)) << "the stretched centre";
    // Tells sliced mapping from plain scaling. The image spans x from 100 to 300, and this point
    // is 20 from the right edge, beyond the 10-point border, so it falls in the transparent
    // centre. Scaled plainly it would land at texel 180 / 200 * 30 = 27, which is opaque, and be
    // accepted.
    EXPECT_FALSE(sliced->IsRaycastLocationValid(Vector2(280, 170), nullptr)) << "still the centre";
    // Five points inside the left edge, where borders are drawn unstretched, so it hits column 5
    // of the opaque frame.
    EXPECT_TRUE(sliced->IsRaycastLocationValid(Vector2(105, 150), nullptr)) << "the left border";
    EXPECT_TRUE(sliced->IsRaycastLocationValid(Vector2(200, 195), nullptr)) << "the top border";
    EXPECT_TRUE(sliced->IsRaycastLocationValid(Vector2(295, 105), nullptr)) << "a corner";
}

TEST_F(ImageHitTest, AnUnreadableTextureLogsAndAccepts)
{
    // Fully transparent on purpose: if the read succeeded, a threshold of 0.5 would refuse the
    // point, so acceptance can only come from the failed read.
    ZorvaEngine::Texture2D* texture = TextureOf(2, 2, [](int, int) { return ColorRGBA32(255, 255, 255, 0); });
    // Cleared after the texture has been filled, because TextureOf itself marks it readable while
    // writing the texels.
    static_cast<::Texture2D*>(texture->GetCachedPtr())->SetIsReadable(false);
    Image* image = NewImage("image", CanvasObject());
    image->set_sprite(NewSprite(texture));
    image->set_alphaHitThreshold(0.5f);
    EXPECT_TRUE(image->IsRaycastLocationValid(Vector2(200, 150), nullptr));
    EXPECT_EQ(1, ErrorsContaining("The alpha hit test of this image cannot read its sprite's texture"));
    EXPECT_EQ(1, ErrorsContaining("is not readable"));
}

class ImageLayoutTest : public ImageTest
{
};

TEST_F(ImageLayoutTest, PreferredSizesComeFromTheSpriteAndItsBorders)
{
    ZorvaEngine::Texture2D* texture = WhiteTexture(40, 20);
    ZorvaEngine::GameObject* canvas = CanvasObject();
    Image* image = NewImage("image", canvas);
    EXPECT_EQ(0.0f, image->get_preferredWidth()) << "no sprite";
    // 200 pixels per unit on a canvas of 100 halves everything: 40 x 20 texels ask for 20 x 10
    // points.
    image->set_sprite(NewSprite(texture, {5, 6, 7, 8}, 200));
    EXPECT_EQ(20.0f, image->get_preferredWidth());
    EXPECT_EQ(10.0f, image->get_preferredHeight());
    // For these types the preferred size is what the borders need, not the whole sprite: left and
    // right give (5 + 7) / 2 = 6, bottom and top (6 + 8) / 2 = 7.
    for (Type type : {Type::Sliced, Type::Tiled})
    {
        image->set_type(type);
        EXPECT_EQ(6.0f, image->get_preferredWidth());
        EXPECT_EQ(7.0f, image->get_preferredHeight());
    }
    EXPECT_EQ(0.0f, image->get_minWidth());
    EXPECT_EQ(0.0f, image->get_minHeight());
    EXPECT_EQ(-1.0f, image->get_flexibleWidth());
    EXPECT_EQ(-1.0f, image->get_flexibleHeight());
}

TEST_F(ImageLayoutTest, ACanvasPixelsPerUnitChangeRedirtiesSlicedAndTiledImagesOnly)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::Sprite* sprite = NewSprite(WhiteTexture(30, 30), {10, 10, 10, 10});
    std::vector<Image*> images;
    for (Type type : {Type::Simple, Type::Sliced, Type::Tiled, Type::Filled})
    {
        Image* image = NewImage("image", canvas);
        image->set_sprite(sprite);
        image->set_type(type);
        images.push_back(image);
    }
    // The canvas's change itself dirties every graphic (a size change); the images' caches still hold the
    // old value when the next hierarchy change reaches them.
    canvas->GetComponent<ZorvaEngine::Canvas>()->set_referencePixelsPerUnit(50);
    // Clears the dirt from the canvas's own change; otherwise the flags checked at the end would
    // be set for the wrong reason.
    WillRender();
    for (Image* image : images)
    {
        ASSERT_FALSE(image->m_VertsDirty);
        // Puts the old value back by hand, so that the call below finds a difference between the
        // cache and the canvas's 50.
        image->m_CachedCanvasPixelsPerUnit = 100;
        image->OnCanvasHierarchyChanged();
    }
    EXPECT_FALSE(images[0]->m_VertsDirty);
    EXPECT_TRUE(images[1]->m_VertsDirty);
    EXPECT_TRUE(images[2]->m_VertsDirty);
    EXPECT_FALSE(images[3]->m_VertsDirty);
    // The simple image takes over the new value too; it merely isn't dirtied, because its mesh
    // doesn't depend on it.
    EXPECT_EQ(50.0f, images[0]->m_CachedCanvasPixelsPerUnit);
    EXPECT_EQ(10.0f, images[1]->get_preferredWidth()) << "(10 + 10) / (100 / 50)";
}

class ImageAtlasTest : public ImageTest
{
};

// A sprite without a texture puts its image on a class-wide waiting list, and registering an atlas
// goes through that list. Two atlases are registered, first one that doesn't hold the sprite and
// then one that does, to show that only a successful binding releases the image.
TEST_F(ImageAtlasTest, AnImageWaitsForTheAtlasThatCanBindItsSprite)
{
    ZorvaEngine::Texture2D* texture = WhiteTexture(8, 8);
    ZorvaEngine::Sprite* sprite = NewSprite(texture);
    ::Sprite* native = NativeSprite(sprite);
    SpriteRenderDataKey key;
    key.second = 7;
    native->SetRenderDataKey(key);
    // Packed into an atlas that is not loaded yet: the sprite has no texture of its own.
    native->GetRenderData().texture = PPtr<::Texture2D>();
    ASSERT_EQ(nullptr, sprite->get_texture());

    ZorvaEngine::GameObject* canvas = CanvasObject();
    Image* waiting = NewImage("waiting", canvas);
    waiting->set_sprite(sprite);
    Image* other = NewImage("other", canvas);
    other->set_sprite(NewSprite(texture));
    EXPECT_TRUE(waiting->m_Tracked);
    EXPECT_FALSE(other->m_Tracked);
    // The list starts as null in every test, so it exists here because the waiting image created
    // it.
    ASSERT_NE(nullptr, Image::m_TrackedTexturelessImages);
    EXPECT_EQ(1, Image::m_TrackedTexturelessImages->Count());
    // Clears the flags left by setting up, so that later dirt must come from an atlas
    // registration.
    WillRender();

    ::SpriteAtlas* unrelated = CreateObjectFromCode<::SpriteAtlas>();
    m_Objects.insert(m_Objects.begin(), unrelated);
    unrelated->SetTag(core::string("Other"));
    // The effect is checked without a further pass: images are told during the registration
    // itself.
    GetSpriteAtlasManager().Register(unrelated->GetInstanceID());
    EXPECT_EQ(1, Image::m_TrackedTexturelessImages->Count()) << "an atlas that cannot bind the sprite";
    EXPECT_FALSE(waiting->m_VertsDirty);

    ::SpriteAtlas* atlas = CreateObjectFromCode<::SpriteAtlas>();
    m_Objects.insert(m_Objects.begin(), atlas);
    atlas->SetTag(core::string("UI"));
    SpriteAtlasData placement;
    // The atlas hands the sprite a texture and a place in it, which is what the first atlas
    // lacked. It is the texture that the other image already uses.
    placement.texture = PPtr<::Texture2D>(static_cast<::Texture2D*>(texture->GetCachedPtr()));
    placement.textureRect = Rectf(0, 0, 8, 8);
    atlas->AddPackedSprite(*native, placement);
    GetSpriteAtlasManager().Register(atlas->GetInstanceID());
    EXPECT_EQ(0, Image::m_TrackedTexturelessImages->Count());
    EXPECT_TRUE(waiting->m_VertsDirty && waiting->m_MaterialDirty);
    // The other image had its texture from the start and was never on the list, so the
    // registration must not cost it a rebuild.
    EXPECT_FALSE(other->m_VertsDirty);
    // The list, not this flag, tells whether an image is still waiting: the list is empty by now.
    EXPECT_TRUE(waiting->m_Tracked) << "the flag stays";
}
} // namespace
