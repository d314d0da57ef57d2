// A quad built by a script from lists, handed to a mesh filter and drawn with a material the script made
// from the GUI-texture shader and a red texture, on Mesa: the renderer's mesh through the material's pass,
// read back.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Texture.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include "Tarvik/List.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Builds a mesh, a texture and a material, mostly through script classes, draws them into a 64 by
// 64 target and counts the resulting pixels. The fixture registers the shader with a script mapper
// and then starts the script runtime. The test fills the mesh from lists, passes it to the
// renderer through the mesh filter, and draws with the mesh and material read back from that
// renderer. The two colours here are the only ones the frame may contain, and the background must
// match the blue the target is cleared to.
const shaderdraw::Pixel kBackground = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};

// Native objects are collected in the inherited m_Objects list, which TearDown empties before it
// ends the script runtime and removes the mapper.
class ScriptQuadPixelTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        Shader* shader = LoadPlayerDataShader("Internal-GUITexture.shader");
        // The shader is dereferenced next, so a failed load stops here; TearDown still runs, and
        // resetting the unset m_Scripts then does nothing.
        ASSERT_NE(nullptr, shader);
        m_Mapper->AddShader(*shader);
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Script Quad Pixel Tests Domain");
    }
    void TearDown() override
    {
        // Script-made objects go while their script runtime is up.
        for (::Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        // Emptied because the list belongs to the base fixture, whose own teardown must not meet
        // pointers already deleted.
        m_Objects.clear();
        m_Scripts.reset();
        DeleteObjectAndUnregister(m_Mapper);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        MeshDrawGLESTest::TearDown();
    }
    // An engine object made by a script, destroyed by the fixture before the shaders.
    template <class T> T* Owned(T* script)
    {
        // Inserting at the front makes TearDown delete the newest first: in the test below the
        // material goes before the texture, and the texture before the mesh.
        m_Objects.insert(m_Objects.begin(), static_cast<::Object*>(script->GetCachedPtr()));
        return script;
    }

    ::ScriptMapper* m_Mapper = nullptr;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

TEST_F(ScriptQuadPixelTest, AQuadFromListsDrawsRedThroughAScriptMaterial)
{
    using ZorvaEngine::Color32;
    using ZorvaEngine::Vector2;
    using ZorvaEngine::Vector3;
    ZorvaEngine::Mesh* mesh = Owned(Tarvik::New<ZorvaEngine::Mesh>());
    // Room for 8 but only 4 added, as the index list has room for 12 and holds 6: the mesh must
    // take the element count, not the capacity.
    auto* vertices = Tarvik::New<Tarvik::List<Vector3>>(8);
    vertices->Add(Vector3(-0.5f, -0.5f, 0));
    vertices->Add(Vector3(0.5f, -0.5f, 0));
    vertices->Add(Vector3(-0.5f, 0.5f, 0));
    vertices->Add(Vector3(0.5f, 0.5f, 0));
    auto* colors = Tarvik::New<Tarvik::List<Color32>>();
    auto* uvs = Tarvik::New<Tarvik::List<Vector2>>();
    for (int i = 0; i < 4; ++i)
    {
        // A plain product of a red texel and 128/255 would give about 128, while the frame is
        // expected to hold 255, so the check depends on how the shader scales vertex colour.
        colors->Add(Color32(128, 128, 128, 255));
        // Follows the vertex order: i = 0 to 3 gives (0,0), (1,0), (0,1), (1,1).
        uvs->Add(Vector2(float(i % 2), float(i / 2)));
    }
    auto* triangles = Tarvik::New<Tarvik::List<int32_t>>(12);
    // Two triangles sharing the diagonal from vertex 0 to vertex 3, both clockwise with y up.
    for (int32_t index : {0, 3, 1, 3, 0, 2})
        triangles->Add(index);
    // Positions go first, so the colours, UVs and indices that follow refer to vertices the mesh
    // already has.
    mesh->SetVertices(vertices);
    mesh->SetColors(colors);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles, 0);

    ::GameObject& go = NewGameObject("Quad");
    ::MeshFilter& filter = AddComponent<::MeshFilter>(go);
    ::MeshRenderer& renderer = AddComponent<::MeshRenderer>(go);
    auto* scriptFilter =
        static_cast<ZorvaEngine::MeshFilter*>(reinterpret_cast<Tarvik::Object*>(ScriptingWrapperFor(&filter)));
    scriptFilter->set_sharedMesh(mesh);
    // The mesh was set on the filter only; the renderer on the same object must have picked it up,
    // since the draw takes it from there.
    ASSERT_NE(nullptr, renderer.GetCachedMesh());

    ::Texture2D* red = CreateObjectFromCode<::Texture2D>();
    m_Objects.insert(m_Objects.begin(), red);
    ASSERT_TRUE(red->InitTexture(2, 2, 4, 0));
    red->SetIsReadable(true);
    // With every texel the same red, neither filtering nor the UVs can change the sampled colour.
    const ColorRGBA32 texels[4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}};
    red->SetPixels32(0, texels, 4);
    red->UploadTexture();

    ZorvaEngine::Shader* shader = ZorvaEngine::Shader::Find(Tarvik::String::New("Hidden/Internal-GUITexture"));
    ASSERT_NE(nullptr, shader);
    ZorvaEngine::Material* material = Owned(Tarvik::New<ZorvaEngine::Material>(shader));
    material->SetTexture(
        Tarvik::String::New("_MainTex"),
        static_cast<ZorvaEngine::Texture*>(reinterpret_cast<Tarvik::Object*>(ScriptingWrapperFor(red))));
    // The renderer's material is given natively.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(material->GetInstanceID(), 0);

    ::Material* drawn = dynamic_cast<::Material*>(::Object::IDToPointer(renderer.GetMaterial(0)));
    ASSERT_NE(nullptr, drawn);
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_TRUE(DrawMesh(*renderer.GetCachedMesh(), *drawn));
    const std::vector<Pixel> frame = CaptureAll();
    // x and y from -0.5 to 0.5: columns and rows 16 to 47.
    EXPECT_EQ(32 * 32, CountPixels(frame, kRed));
    // Pixels are indexed as row * 64 + column. The two red samples are opposite corners of the
    // quad; the two background ones lie one row before it and one column past it.
    EXPECT_EQ(kRed, frame[16 * 64 + 16]);
    EXPECT_EQ(kRed, frame[47 * 64 + 47]);
    EXPECT_EQ(kBackground, frame[15 * 64 + 16]);
    EXPECT_EQ(kBackground, frame[16 * 64 + 48]);
    // The remaining 4096 - 1024 = 3072 pixels must be exact background, so no blended edge pixel
    // is tolerated.
    EXPECT_EQ(64 * 64 - 32 * 32, CountPixels(frame, kBackground));

    DestroyGameObject(go);
}
} // namespace
