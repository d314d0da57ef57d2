// Sprites made over script textures through the script classes: the argument checks of creation and its
// defaults, geometry and metrics read back, the packed-sprite rule of the texture rectangle, and the
// texture coordinates of a sprite whose texture is gone.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Export/Graphics/Tests/ScriptTextureTestSupport.h"
#include "ScriptAPI/Core/Sprite.h"

#include <gtest/gtest.h>

namespace
{
class SpriteScriptApiTest : public scripttexture::TextureScriptApiTest
{
protected:
    using Rect = ZorvaEngine::Rect;
    using Sprite = ZorvaEngine::Sprite;
    using SpriteMetrics = ZorvaEngine::SpriteMetrics;
    using Vector2 = ZorvaEngine::Vector2;
    using Vector4 = ZorvaEngine::Vector4;

    // A readable texture, opaque only inside a centred square of half its size.
    Texture2D* NewFramedTexture(int32_t size)
    {
        Texture2D* texture = NewTexture(size, size);
        auto* colors = Tarvik::Array<Color>::New(int64_t(size) * size);
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                const bool inside = x >= size / 4 && x < size * 3 / 4 && y >= size / 4 && y < size * 3 / 4;
                (*colors)[y * size + x] = Color(1, 1, 1, inside ? 1.0f : 0.0f);
            }
        texture->SetPixels(colors);
        texture->Apply(false, false);
        return texture;
    }
    Sprite* Made(Sprite* sprite) { return sprite != nullptr ? Kept(sprite) : nullptr; }
    static ::Sprite* NativeOf(Sprite* sprite) { return static_cast<::Sprite*>(sprite->GetCachedPtr()); }
};

TEST_F(SpriteScriptApiTest, ASpriteOverATextureRectReportsItsGeometry)
{
    Texture2D* texture = NewTexture(128, 128);
    Sprite* sprite = Made(Sprite::Create(texture, Rect(10, 20, 100, 50), Vector2(0.5f, 0.5f), 10, 0,
                                         ZorvaEngine::SpriteMeshType::FullRect, Vector4(2, 3, 4, 5)));
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(Rect(10, 20, 100, 50), sprite->get_rect());
    EXPECT_EQ(Vector2(50, 25), sprite->get_pivot());
    EXPECT_EQ(10.0f, sprite->get_pixelsPerUnit());
    EXPECT_EQ(Vector4(2, 3, 4, 5), sprite->get_border());
    EXPECT_EQ(texture, sprite->get_texture());
    EXPECT_EQ(nullptr, sprite->get_associatedAlphaSplitTexture());
    EXPECT_FALSE(sprite->get_packed());
    EXPECT_EQ(Rect(10, 20, 100, 50), sprite->get_textureRect());
    // Bounds in units around the pivot: 10 x 5.
    const ZorvaEngine::Bounds bounds = sprite->get_bounds();
    EXPECT_FLOAT_EQ(5.0f, bounds.m_Extents.x);
    EXPECT_FLOAT_EQ(2.5f, bounds.m_Extents.y);
    EXPECT_FLOAT_EQ(0.0f, bounds.m_Center.x);

    // Outer coordinates over the texture, inner ones inside the border.
    EXPECT_EQ(Vector4(10.0f / 128, 20.0f / 128, 110.0f / 128, 70.0f / 128), SpriteMetrics::OuterUVs(sprite));
    EXPECT_EQ(Vector4(12.0f / 128, 23.0f / 128, 106.0f / 128, 65.0f / 128), SpriteMetrics::InnerUVs(sprite));
    EXPECT_EQ(Vector4(0, 0, 0, 0), SpriteMetrics::Padding(sprite));
    EXPECT_EQ(Vector2(6, 8), SpriteMetrics::MinimumSize(sprite));

    // A full-rectangle mesh: four corners, two triangles, texture coordinates at the rectangle's corners.
    Tarvik::Array<Vector2>* vertices = sprite->get_vertices();
    ASSERT_EQ(4, vertices->Length());
    EXPECT_EQ(6, sprite->get_triangles()->Length());
    Tarvik::Array<Vector2>* uvs = sprite->get_uv();
    ASSERT_EQ(4, uvs->Length());
    float minU = 1, maxU = 0;
    for (int i = 0; i < 4; ++i)
    {
        minU = std::min(minU, (*uvs)[i].x);
        maxU = std::max(maxU, (*uvs)[i].x);
    }
    EXPECT_FLOAT_EQ(10.0f / 128, minU);
    EXPECT_FLOAT_EQ(110.0f / 128, maxU);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SpriteScriptApiTest, CreationChecksItsArgumentsAndFillsItsDefaults)
{
    Texture2D* texture = NewFramedTexture(32);
    EXPECT_EQ(nullptr, Sprite::Create(nullptr, Rect(0, 0, 4, 4), Vector2(0, 0), 100));
    // The right edge at the texture's width is inside; one pixel more is not.
    EXPECT_NE(nullptr, Made(Sprite::Create(texture, Rect(16, 0, 16, 32), Vector2(0, 0), 100)));
    EXPECT_EQ("ArgumentException",
              Raised([&] { Sprite::Create(texture, Rect(17, 0, 16, 32), Vector2(0, 0), 100); }).first);
    EXPECT_EQ("ArgumentException",
              Raised([&] { Sprite::Create(texture, Rect(0, 1, 4, 32), Vector2(0, 0), 100); }).first);
    EXPECT_EQ("ArgumentException", Raised([&] { Sprite::Create(texture, Rect(0, 0, 4, 4), Vector2(0, 0), 0); }).first);

    // The four-argument form: a tight mesh without extrusion or border, as the long form asked for one.
    Sprite* shortForm = Made(Sprite::Create(texture, Rect(0, 0, 32, 32), Vector2(0.5f, 0.5f), 32));
    Sprite* tight = Made(Sprite::Create(texture, Rect(0, 0, 32, 32), Vector2(0.5f, 0.5f), 32, 0,
                                        ZorvaEngine::SpriteMeshType::Tight, Vector4(0, 0, 0, 0)));
    Sprite* fullRect = Made(
        Sprite::Create(texture, Rect(0, 0, 32, 32), Vector2(0.5f, 0.5f), 32, 0, ZorvaEngine::SpriteMeshType::FullRect));
    EXPECT_EQ(0u, NativeOf(shortForm)->GetExtrude());
    EXPECT_EQ(Vector4(0, 0, 0, 0), shortForm->get_border());
    ASSERT_NE(nullptr, shortForm->get_vertices());
    EXPECT_EQ(tight->get_vertices()->Length(), shortForm->get_vertices()->Length());
    EXPECT_EQ(4, fullRect->get_vertices()->Length());
    // The tight outline keeps to the opaque square: no vertex at the texture's corner.
    for (int i = 0; i < shortForm->get_vertices()->Length(); ++i)
        EXPECT_LT(std::abs((*shortForm->get_vertices())[i].x), 0.49f) << i;

    EXPECT_EQ("NullReferenceException", Raised([] { SpriteMetrics::MinimumSize(nullptr); }).first);
    EXPECT_EQ("NullReferenceException", Raised([] { SpriteMetrics::OuterUVs(nullptr); }).first);
}

TEST_F(SpriteScriptApiTest, PackingSettingsAndAMissingTextureShapeWhatScriptsRead)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* sprite = Made(Sprite::Create(texture, Rect(0, 0, 32, 32), Vector2(0, 0), 100));
    ::Sprite& native = *NativeOf(sprite);
    native.GetRenderData().textureRect = Rectf(8, 8, 16, 16);

    const struct
    {
        uint32_t settings;
        bool packed;
        int32_t mode, rotation;
        Rect textureRect;
    } cases[] = {
        {0x3D, true, 0, 15, Rect(0, 0, 0, 0)},
        {0x03, true, 1, 0, Rect(8, 8, 16, 16)},
        {0x00, false, 0, 0, Rect(8, 8, 16, 16)},
    };
    for (const auto& c : cases)
    {
        native.GetRenderData().settingsRaw = c.settings;
        EXPECT_EQ(c.packed, sprite->get_packed()) << c.settings;
        EXPECT_EQ(c.mode, int32_t(sprite->get_packingMode())) << c.settings;
        EXPECT_EQ(c.rotation, int32_t(sprite->get_packingRotation())) << c.settings;
        EXPECT_EQ(c.textureRect, sprite->get_textureRect()) << c.settings;
    }

    // The texture gone: both coordinate sets are the whole unit square.
    DeleteObjectAndUnregister(static_cast<::Object*>(texture->GetCachedPtr()));
    EXPECT_EQ(nullptr, sprite->get_texture());
    EXPECT_EQ(Vector4(0, 0, 1, 1), SpriteMetrics::OuterUVs(sprite));
    EXPECT_EQ(Vector4(0, 0, 1, 1), SpriteMetrics::InnerUVs(sprite));

    // A destroyed sprite raises from its engine calls.
    DeleteObjectAndUnregister(&native);
    EXPECT_EQ("NullReferenceException", Raised([&] { sprite->get_rect(); }).first);
}
} // namespace

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "ScriptAPI/Core/SpriteAtlas.h"

namespace
{
class SpriteAtlasScriptApiTest : public SpriteScriptApiTest
{
protected:
    using ScriptAtlas = ZorvaEngine::U2D::SpriteAtlas;
    using Manager = ZorvaEngine::U2D::SpriteAtlasManager;

    void TearDown() override
    {
        Manager::atlasRequested = nullptr;
        Manager::onAtlasRegistered = nullptr;
        if (m_Atlas != nullptr)
            DeleteObjectAndUnregister(m_Atlas);
        SpriteScriptApiTest::TearDown();
    }
    // An atlas tagged "Board" packing the sprites under their names.
    ScriptAtlas* NewAtlas(const std::vector<std::pair<Sprite*, const char*>>& packed)
    {
        m_Atlas = CreateObjectFromCode<::SpriteAtlas>();
        m_Atlas->SetTag(core::string("Board"));
        int64_t key = 1;
        for (const auto& [sprite, name] : packed)
        {
            // Sprites made by code share an empty render-data key: the packed ones get keys of their own.
            SpriteRenderDataKey renderDataKey;
            renderDataKey.second = key++;
            NativeOf(sprite)->SetRenderDataKey(renderDataKey);
            NativeOf(sprite)->SetName(name);
            SpriteAtlasData placement;
            placement.texture = PPtr<::Texture2D>(NativeOf(sprite->get_texture()));
            placement.textureRect = Rectf(0, 0, 8, 8);
            m_Atlas->AddPackedSprite(*NativeOf(sprite), placement);
        }
        return ZorvaEngine::FromScriptingObject<ScriptAtlas>(GetOrCreateScriptingWrapper(m_Atlas));
    }
    static ::Texture2D* NativeOf(Texture2D* texture) { return scripttexture::TextureScriptApiTest::NativeOf(texture); }
    using SpriteScriptApiTest::NativeOf;

    ::SpriteAtlas* m_Atlas = nullptr;
};

TEST_F(SpriteAtlasScriptApiTest, LookupsCloneTheFirstSpriteOfTheNameAndBindTheClone)
{
    Texture2D* texture = NewTexture(16, 16);
    Sprite* first = Made(Sprite::Create(texture, Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f), 10));
    Sprite* second = Made(Sprite::Create(texture, Rect(8, 8, 8, 8), Vector2(0.5f, 0.5f), 20));
    Sprite* other = Made(Sprite::Create(texture, Rect(0, 8, 8, 8), Vector2(0.5f, 0.5f), 30));
    ScriptAtlas* atlas = NewAtlas({{first, "tile"}, {second, "tile"}, {other, "marker"}});

    Sprite* a = Made(atlas->GetSprite(Tarvik::String::New(std::string_view("tile"))));
    Sprite* b = Made(atlas->GetSprite(Tarvik::String::New(std::string_view("tile"))));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_NE(NativeOf(a), NativeOf(first));
    EXPECT_EQ(10.0f, a->get_pixelsPerUnit()) << "a clone of the first sprite of the name";
    EXPECT_EQ(m_Atlas->GetInstanceID(), NativeOf(a)->GetSpriteAtlasID());
    EXPECT_EQ(nullptr, atlas->GetSprite(Tarvik::String::New(std::string_view("Tile"))));
    EXPECT_TRUE(atlas->CanBindTo(first));
    Sprite* outside = Made(Sprite::Create(texture, Rect(4, 4, 4, 4), Vector2(0.5f, 0.5f), 10));
    EXPECT_FALSE(atlas->CanBindTo(outside));
    EXPECT_EQ("NullReferenceException", Raised([&] { atlas->CanBindTo(nullptr); }).first);
}

// A handler added in a new domain before anything else used the class hears the first request: adding it runs
// the class's static constructor first, which would otherwise clear it on that request.
TEST_F(SpriteAtlasScriptApiTest, AHandlerAddedBeforeTheFirstRequestHearsIt)
{
    static int s_Heard;
    s_Heard = 0;
    Manager::add_atlasRequested(Manager::AtlasRequested::FromLambda<Manager::AtlasRequested>(
        [](Tarvik::String*, Manager::AtlasCallback*) { ++s_Heard; }));
    EXPECT_TRUE(Manager::RequestAtlas(Tarvik::String::New(std::string_view("Board"))));
    EXPECT_EQ(1, s_Heard);
}

TEST_F(SpriteAtlasScriptApiTest, RequestsReachTheHandlerWithOneCallbackThatRegistersAndAnnounces)
{
    EXPECT_FALSE(Manager::RequestAtlas(Tarvik::String::New(std::string_view("Board"))));

    static Manager::AtlasCallback* s_Callbacks[2];
    static int s_Requests;
    static ZorvaEngine::U2D::SpriteAtlas* s_Announced;
    s_Requests = 0;
    s_Announced = nullptr;
    Manager::add_atlasRequested(Manager::AtlasRequested::FromLambda<Manager::AtlasRequested>(
        [](Tarvik::String*, Manager::AtlasCallback* callback) { s_Callbacks[s_Requests++ % 2] = callback; }));
    Manager::add_atlasRegistered(Manager::AtlasCallback::FromLambda<Manager::AtlasCallback>(
        [](ZorvaEngine::U2D::SpriteAtlas* atlas) { s_Announced = atlas; }));
    // True even when the handler never answers; both requests receive the same callback.
    EXPECT_TRUE(Manager::RequestAtlas(Tarvik::String::New(std::string_view("Board"))));
    EXPECT_TRUE(Manager::RequestAtlas(Tarvik::String::New(std::string_view("Board"))));
    ASSERT_EQ(2, s_Requests);
    ASSERT_NE(nullptr, s_Callbacks[0]);
    EXPECT_EQ(s_Callbacks[0], s_Callbacks[1]);

    // The handler's answer registers the atlas with the engine, which announces it to the scripts.
    Texture2D* texture = NewTexture(16, 16);
    ScriptAtlas* atlas = NewAtlas({{Made(Sprite::Create(texture, Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f), 10)), "tile"}});
    s_Callbacks[0]->Invoke(atlas);
    const dynamic_array<InstanceID>* registered = GetSpriteAtlasManager().GetAtlases(core::string("Board"));
    ASSERT_NE(nullptr, registered);
    EXPECT_EQ(1u, registered->size());
    EXPECT_EQ(m_Atlas->GetInstanceID(), (*registered)[0]);
    EXPECT_EQ(atlas, s_Announced);
    // A null atlas registers nothing and raises nothing.
    EXPECT_EQ("", Raised([] { Manager::Register(nullptr); }).first);
}
} // namespace
