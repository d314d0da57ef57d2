// A script fills a canvas renderer as the UI package does (vertices split into channel lists, a script mesh,
// the default path of material and texture) and changes its alpha; an overlay canvas draws it on Mesa.

#include "Modules/UI/Tests/CanvasPixelsTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"

#include "Tarvik/GC.h"
#include "Tarvik/List.h"

#include <gtest/gtest.h>

namespace
{
using namespace canvaspixels;
using ZorvaEngine::Color32;
using ZorvaEngine::UIVertex;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::Vector4;

// Adds a script domain with the text rendering and UI modules to the canvas pixel fixture, plus
// helpers that create script objects and keep them alive for the length of a test.
class CanvasScriptPixelsTest : public CanvasPixelsTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first and is torn down last, so the script scope lives entirely
        // within it.
        CanvasPixelsTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Canvas Script Pixels Domain",
            std::initializer_list<const char*>{ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
    }
    void TearDown() override
    {
        // Handles are freed while the script domain still exists; m_Scripts is reset further down.
        for (Tarvik::GCHandle handle : m_Kept)
            Tarvik::FreeHandle(handle);
        m_Kept.clear();
        // Cleanup runs only for class tables that were actually built, so a test that never needed
        // them can still finish.
        if (UIScriptingClasses::IsBuilt())
            UIScriptingClasses::Cleanup();
        if (TextRenderingScriptingClasses::IsBuilt())
            TextRenderingScriptingClasses::Cleanup();
        // Native objects go before the script scope, because some of them have script wrappers
        // belonging to it.
        DestroyAll();
        m_Scripts.reset();
        CanvasPixelsTest::TearDown();
    }
    // Holds a strong handle so the collector cannot reclaim an object that is referenced merely
    // from C++ locals. It returns the same pointer, which lets it wrap an allocation in place.
    template <class T> T* Keep(T* object)
    {
        m_Kept.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    // Gets the script wrapper of a native object, creating it if needed. The result is null when
    // the wrapper is not a T, which the tests check for.
    template <class T> static T* Script(Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    // A white quad over screen pixels (x0, y0)-(x1, y1), made by the script from a list of UI vertices.
    ZorvaEngine::Mesh* ScriptQuad(int x0, int y0, int x1, int y1)
    {
        auto* vertices = Keep(Tarvik::New<Tarvik::List<UIVertex>>());
        // Corners run around the quad. For (100, 100)-(300, 200) they are (100, 100), (100, 200),
        // (300, 200), (300, 100).
        const Vector2 corners[4] = {Vector2(float(x0), float(y0)), Vector2(float(x0), float(y1)),
                                    Vector2(float(x1), float(y1)), Vector2(float(x1), float(y0))};
        for (const Vector2& corner : corners)
        {
            UIVertex v{};
            // Vertices are relative to the element, whose origin falls at pixel (200, 150). Screen
            // corner (100, 100) thus becomes (-100, -50).
            v.position = Vector3(corner.x - 200.0f, corner.y - 150.0f, 0);
            v.normal = Vector3(0, 0, -1);
            v.tangent = Vector4(1, 0, 0, -1);
            v.color = Color32(255, 255, 255, 255);
            v.uv0 = Vector2(0.5f, 0.5f);
            vertices->Add(v);
        }
        auto* positions = Keep(Tarvik::New<Tarvik::List<Vector3>>());
        auto* normals = Keep(Tarvik::New<Tarvik::List<Vector3>>());
        auto* colors = Keep(Tarvik::New<Tarvik::List<Color32>>());
        auto* uv0 = Keep(Tarvik::New<Tarvik::List<Vector2>>());
        auto* uv1 = Keep(Tarvik::New<Tarvik::List<Vector2>>());
        auto* uv2 = Keep(Tarvik::New<Tarvik::List<Vector2>>());
        auto* uv3 = Keep(Tarvik::New<Tarvik::List<Vector2>>());
        auto* tangents = Keep(Tarvik::New<Tarvik::List<Vector4>>());
        auto* indices = Keep(Tarvik::New<Tarvik::List<int32_t>>());
        // The split fills eight lists, but the mesh below takes just positions, colours and uv0.
        ZorvaEngine::CanvasRenderer::SplitUIVertexChannels(vertices, positions, colors, uv0, uv1, uv2, uv3, normals,
                                                           tangents);
        // Triangles 1-2-0 and 2-3-0 share the diagonal from corner 0 to corner 2. They are written
        // by hand because the channel split yields no indices.
        for (int32_t index : {1, 2, 0, 2, 3, 0})
            indices->Add(index);
        auto* mesh = Keep(Tarvik::New<ZorvaEngine::Mesh>());
        m_Objects.insert(m_Objects.begin(), static_cast<Object*>(mesh->GetCachedPtr()));
        // Positions come first since they establish the vertices that the other channels and the
        // triangle indices refer to.
        mesh->SetVertices(positions);
        mesh->SetColors(colors);
        mesh->SetUVs(0, uv0);
        mesh->SetTriangles(indices, 0);
        return mesh;
    }

    // A white texel in an engine texture, as scripts meet textures.
    Texture2D& WhiteTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(1, 1, 4, 0));
        const ColorRGBA32 white(255, 255, 255, 255);
        texture->SetPixels32(0, &white, 1);
        texture->UploadTexture();
        return *texture;
    }

    // Created after the base SetUp and released before the base TearDown.
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    // Strong handles taken by Keep, freed at the start of TearDown.
    std::vector<Tarvik::GCHandle> m_Kept;
};

// Draws a red quad at half and then full alpha, checking the colour inside, the edges and the
// exact area covered.
TEST_F(CanvasScriptPixelsTest, AScriptFilledRendererShowsItsColourAlpha)
{
    UI::Canvas& canvas = NewCanvas("overlay", UI::kRenderModeScreenSpaceOverlay);
    GameObject& element = NewUIObject("element", &canvas.GetGameObject());
    auto* renderer = Script<ZorvaEngine::CanvasRenderer>(AddComponent<UI::CanvasRenderer>(element));
    ASSERT_NE(nullptr, renderer);
    auto* texture = Script<ZorvaEngine::Texture>(WhiteTexture());
    ASSERT_NE(nullptr, texture);
    renderer->SetMesh(ScriptQuad(100, 100, 300, 200));
    renderer->SetMaterialAndTexture(Script<ZorvaEngine::Material>(*m_Material), texture);
    renderer->SetColor(ZorvaEngine::Color(1, 0, 0, 1));

    renderer->SetColorAlpha(0.5f);
    std::vector<uint8_t> pixels = DrawFrame();
    const Pixel half = At(pixels, 200, 150);
    // Red at alpha 0.5 over black gives 255 * 0.5 = 127.5, so rounding either way is accepted.
    EXPECT_NEAR(128, int(half[0]), 1);
    EXPECT_EQ(0, half[1]);
    EXPECT_EQ(0, half[2]);
    // Pixel 99 is one left of the quad's first column; row 200, checked next, is just past its
    // last row, as the upper bounds are exclusive.
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 99, 150))) << "nothing outside the quad";
    EXPECT_TRUE(SameColour(kBlack, At(pixels, 200, 200)));

    // Full red can return only if the alpha is replaced. Multiplying by the stored 0.5 would leave
    // it at half.
    renderer->SetColorAlpha(1.0f);
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(kRed, At(pixels, 200, 150)));
    // The quad spans 300 - 100 = 200 columns and 200 - 100 = 100 rows, so exactly 20000 pixels
    // must be pure red.
    EXPECT_EQ(200 * 100, Count(pixels, kRed));
}
} // namespace
