// The terrain renderer on Mesa: the sample hill drawn through a camera's render loop as patch renderers of
// the scene's intermediate list, its silhouette where the heights put it, the basemap material beyond the
// basemap distance, vertex buffers handed out again only in a later frame, and the splat materials of the
// terrain's material set putting each layer where the alphamap weighs it.

#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/Public/TerrainMaterialSet.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/SampleTerrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The three colours are what Frame can put on screen: the camera's clear colour, the splat
// material and the basemap material. The tests compare pixels with them exactly, so each must keep
// matching the ColorRGBAf given in View or SetUp, for example blue (0, 0, 1, 1) as {0, 0, 255,
// 255}.
const shaderdraw::Pixel kBackground = {0, 0, 255, 255};
const shaderdraw::Pixel kSplat = {255, 0, 0, 255};
const shaderdraw::Pixel kBasemap = {0, 255, 0, 255};

// Drives a TerrainRenderer directly, without a Terrain component. A test picks a camera with View,
// runs Frame, which selects patches, builds their renderers and draws them, and then checks the
// pixels or counts the vertex buffers. Flat, unlit-looking colours tell which material drew a
// patch.
class TerrainRendererGLESTest : public RenderLoopGLESTest
{
protected:
    // The time manager takes its slot before the renderer exists, because the vertex buffer pool
    // goes by frames. A missing sample ends SetUp at the assertion, with m_Renderer still null;
    // TearDown can run then too, since resetting an empty pointer does nothing.
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Sample = sample_terrain::MakeSampleTerrain();
        ASSERT_NE(nullptr, m_Sample.data);
        m_Renderer = std::make_unique<TerrainRenderer>(m_Sample.data->GetInstanceID(), Vector3f(0.0f, 0.0f, 0.0f));
        m_Splat = Opaque(ColorRGBAf(1, 0, 0, 1))->GetInstanceID();
        m_Basemap = Opaque(ColorRGBAf(0, 1, 0, 1))->GetInstanceID();
    }
    void TearDown() override
    {
        // The order matters: the scene's list is emptied before the renderer whose patches stand
        // in it goes, and the renderer goes before the terrain data it was created from. The
        // manager slot is cleared before its object is destroyed, so that it never points at a
        // dead one.
        GetRendererScene().ClearIntermediateRenderers();
        m_Renderer.reset();
        sample_terrain::DestroySampleTerrain(m_Sample);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Time);
        RenderLoopGLESTest::TearDown();
    }
    // An orthographic camera of the half size given at the position, looking along +z, or down when asked.
    Camera& View(const Vector3f& position, float size, bool down)
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        camera.GetGameObject().GetTransformPtr()->SetPosition(position);
        // A quarter turn about x takes the view direction from +z to -y. Screen columns then still
        // follow world x and screen rows follow world z.
        if (down)
            camera.GetGameObject().GetTransformPtr()->SetRotation(
                EulerToQuaternion(Vector3f(float(M_PI) / 2.0f, 0.0f, 0.0f)));
        // The size is half the height of the view. Over 64 pixels a size of 16 gives 32 / 64 =
        // half a unit per pixel, and a size of 64 gives two units per pixel; the tests' pixel
        // coordinates rest on these scales.
        camera.SetOrthographicSize(size);
        camera.SetFar(1000.0f);
        return camera;
    }
    // One frame of the terrain: every patch at full detail (factor 0 keeps the root alone), then drawn.
    std::vector<Pixel> Frame(Camera& camera, float factor, float basemapDistance, InstanceID basemap)
    {
        // The three calls depend on one another: the selection decides which nodes draw, the
        // constraint then adjusts neighbouring nodes of that selection, and only after both can
        // the renderers be built for the final set. Distances are measured from the camera's own
        // position.
        m_Renderer->SelectLevelOfDetail(camera.GetGameObject().GetTransformPtr()->GetPosition(), factor, 0,
                                        basemapDistance);
        m_Renderer->EnforceNeighborConstraint();
        // The pass materials go in as an array with a count, here the one splat material. Passing
        // kInstanceIDNone as the basemap means that no basemap material is given.
        m_Renderer->BuildRenderers(0, 0, 0, kInstanceIDNone, &m_Splat, 1, basemap);
        std::vector<Pixel> pixels = Render(camera);
        // Renderers stay in the scene's list until they are cleared. Without this the next Frame
        // would draw this frame's patches along with its own.
        GetRendererScene().ClearIntermediateRenderers();
        return pixels;
    }
    // Counts the buffers that nodes hold at this moment. Buffers given back to the pool are not
    // included, so a test adds or compares GetPooledVertexBufferCount to follow where each buffer
    // went.
    int BufferedPatches() const
    {
        int count = 0;
        for (int i = 0; i < m_Renderer->GetNodeCount(); ++i)
            count += m_Renderer->GetNodeAt(i).vertexBuffer != nullptr ? 1 : 0;
        return count;
    }

    // Raw pointer to a manager the fixture owns: SetUp creates it and TearDown destroys it. Tests
    // call Update on it to begin a new frame.
    TimeManager* m_Time = nullptr;
    sample_terrain::SampleTerrain m_Sample;
    std::unique_ptr<TerrainRenderer> m_Renderer;
    InstanceID m_Splat = kInstanceIDNone;
    InstanceID m_Basemap = kInstanceIDNone;
};

// Compares the drawn outline with one computed from the heightmap. Each sampled column gets one
// check just under the expected top and one just over it, so a hill that is too low, too high or
// shifted sideways fails.
TEST_F(TerrainRendererGLESTest, TheHillsSilhouetteStandsWhereItsHeightsPutIt)
{
    // Seen from the front: x 48..80 and y -8..24 over 64 pixels, half a unit each.
    Camera& camera = View(Vector3f(64.0f, 8.0f, -50.0f), 16.0f, false);
    const std::vector<Pixel> pixels = Frame(camera, 1e6f, 1e6f, kInstanceIDNone);
    const Heightmap& heightmap = m_Sample.data->GetHeightmap();
    for (int column : {4, 20, 32, 44, 60})
    {
        // The half added to the column aims at the pixel's centre: column 32 looks at x = 48 +
        // 32.5 * 0.5 = 64.25.
        const float x = 48.0f + (column + 0.5f) * 0.5f;
        // The highest point along z of the hill's section at x.
        float top = 0.0f;
        // An orthographic view along z shows the greatest height over all z at a given x. The
        // terrain is 128 units wide and the heightmap is sampled from 0 to 1, hence the division
        // by 128 and the inclusive end.
        for (int z = 0; z <= 128; ++z)
            top = std::max(top, heightmap.GetInterpolatedHeight(x / 128.0f, z / 128.0f));
        // Turns a height into a pixel row: the view begins at y = -8 and a row is half a unit. A
        // top of 10 gives row 34 for the lower check and 38 for the upper, so one unit of margin
        // on each side absorbs rasterisation and interpolation differences.
        const int below = int((top - 1.0f + 8.0f) / 0.5f), above = int((top + 1.0f + 8.0f) / 0.5f);
        EXPECT_EQ(kSplat, At(pixels, column, below)) << "column " << column << ", top " << top;
        EXPECT_EQ(kBackground, At(pixels, column, above)) << "column " << column << ", top " << top;
    }
}

// The distances are chosen so that one picture holds both materials. The ground under the camera
// is at most 60 units away, within the limit of 70, while the ground at pixel (2, 2) is 59 units
// off in x and in z, about 83 sideways alone, and so lies beyond it.
TEST_F(TerrainRendererGLESTest, PatchesBeyondTheBasemapDistanceDrawWithTheBasemapMaterial)
{
    // From above the middle: the whole terrain over the 64 pixels.
    Camera& camera = View(Vector3f(64.0f, 60.0f, 64.0f), 64.0f, true);
    std::vector<Pixel> pixels = Frame(camera, 1e6f, 70.0f, m_Basemap);
    EXPECT_EQ(kSplat, At(pixels, 32, 32));
    for (const std::pair<int, int>& corner : {std::pair<int, int>{2, 2}, {61, 2}, {2, 61}, {61, 61}})
        EXPECT_EQ(kBasemap, At(pixels, corner.first, corner.second)) << corner.first << ", " << corner.second;
    // With the greatest basemap distance every patch takes the splat passes.
    pixels = Frame(camera, 1e6f, std::numeric_limits<float>::max(), m_Basemap);
    // Requires all 4096 pixels, not samples. Besides the choice of material this shows that the
    // patches cover the whole view without a gap, as a single background pixel would lower the
    // count.
    EXPECT_EQ(64 * 64, CountPixels(pixels, kSplat));
}

// Follows the buffers through three frames' worth of drawing. If the fine view used 64 patches,
// the coarse one in the same frame would leave 1 in use and 64 pooled, and the next frame's fine
// view would take those 64 and leave the root's one pooled.
TEST_F(TerrainRendererGLESTest, AVertexBufferGivenBackIsNotHandedOutAgainInTheSameFrame)
{
    Camera& camera = View(Vector3f(64.0f, 60.0f, 64.0f), 64.0f, true);
    // Moves the frame count on. Both Frame calls up to the next Update belong to the same engine
    // frame, although each draws a picture.
    m_Time->Update();
    Frame(camera, 1e6f, 1e6f, kInstanceIDNone);
    const int fine = BufferedPatches();
    // The rest of the test needs fine and coarse to differ. With a single fine patch the counts
    // below could not tell reuse from a new buffer.
    ASSERT_GT(fine, 1);
    EXPECT_EQ(0, m_Renderer->GetPooledVertexBufferCount());

    // Same frame, coarse: the fine patches give their buffers back and the root gets a new one.
    Frame(camera, 0.0f, 1e6f, kInstanceIDNone);
    // The root could not take any of the buffers just given back, because the frame that drew from
    // them is still running. Hence the pool holds all of them and not one fewer.
    EXPECT_EQ(1, BufferedPatches());
    EXPECT_EQ(fine, m_Renderer->GetPooledVertexBufferCount());

    // Next frame, fine again: the buffers of the frame before are taken, the root's of this frame stays.
    m_Time->Update();
    Frame(camera, 1e6f, 1e6f, kInstanceIDNone);
    EXPECT_EQ(fine, BufferedPatches());
    EXPECT_EQ(1, m_Renderer->GetPooledVertexBufferCount());

    // Unlike a change of detail, this gives up both the buffers in use and the pooled ones,
    // whatever frame they were returned in.
    m_Renderer->ReleaseGraphicsResources();
    EXPECT_EQ(0, BufferedPatches());
    EXPECT_EQ(0, m_Renderer->GetPooledVertexBufferCount());

    // The device's buffer statistics lose every byte the terrain gives back (the frame's own dynamic buffers
    // were made by the frames before).
    auto deviceBytes = []() { return GetGfxDevice().GetFrameStats().GetBufferBytes(); };
    // The baseline is read after the release, so that it holds no terrain buffer. The final
    // comparison can then ask for exact equality instead of a margin.
    const int64_t released = deviceBytes();
    m_Time->Update();
    Frame(camera, 1e6f, 1e6f, kInstanceIDNone);
    // A lower bound only: a patch has 17 * 17 = 289 vertices, which makes 3468 bytes for each
    // patch in use. Whatever else the frame allocates may come on top.
    EXPECT_GE(deviceBytes(), released + int64_t(fine) * 289 * 12) << "at least the patches' vertices";
    m_Renderer->ReleaseGraphicsResources();
    EXPECT_EQ(released, deviceBytes());
}

} // namespace

namespace
{
// Adds what real splat drawing needs: a script mapper to find shaders by name, the diffuse terrain
// shader with its dependencies, and a TerrainMaterialSet that turns layers and a shader into pass
// materials. Tests either update m_Set themselves or create Terrain components, which have sets of
// their own.
class TerrainSplatGLESTest : public TerrainRendererGLESTest
{
protected:
    void SetUp() override
    {
        TerrainRendererGLESTest::SetUp();
        // Has to stand in its slot before the first shader loads, since LoadTerrainShader both
        // registers in it and looks dependencies up in it.
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        // A shader finds its dependencies by name when it is loaded: they go first.
        m_Generation = LoadTerrainShader("Terrain-Standard-BaseGen.shader");
        m_AddPass = LoadTerrainShader("Terrain-Diffuse-AddPass.shader");
        m_DiffuseBase = LoadTerrainShader("Terrain-Diffuse-Base.shader");
        // Loaded last because it refers to the three before it. Moved up, it would miss them in
        // the mapper and be left without add pass, basemap shader or generation shader.
        m_Diffuse = LoadTerrainShader("Terrain-Diffuse.shader");
    }
    // A stored shader carries its dependencies as references, as the data builder links them by name.
    Shader* LoadTerrainShader(const char* file)
    {
        // Each shader is registered before its dependencies are looked up, which makes it
        // available to those loaded later. A dependency that the shader doesn't name, or whose
        // target isn't registered yet, is skipped without a message, so a wrong load order shows
        // only later in the tests.
        Shader* shader = LoadPlayerDataShader(file);
        m_Mapper->AddShader(*shader);
        for (const char* dependency : {"AddPassShader", "BaseMapShader", "BaseMapGenShader"})
            if (const core::string* name = shader->GetShaderImpl()->FindDependency(dependency))
                if (Shader* target = m_Mapper->FindShader(name->c_str()))
                    shader->GetDependencies().push_back(PPtr<Shader>(target));
        return shader;
    }
    void TearDown() override
    {
        // The set goes first, while the layers and textures its materials were filled from still
        // exist. A test may already have reset it, which makes this a no-op.
        m_Set.reset();
        // The list holds more than layers: tests also add materials, textures and terrain data to
        // have them destroyed here. An object in it must therefore not be destroyed by the test
        // itself.
        for (Object* object : m_Layers)
            DestroyObjectHighLevel(object);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DestroyObjectHighLevel(m_Mapper);
        TerrainRendererGLESTest::TearDown();
    }
    // More layers after the sample's two.
    void AddLayers(int count)
    {
        // Every new layer goes into two lists: m_Layers for its destruction and the splat database
        // for its use. With the sample's two layers kept, m_Layers[i] is the terrain's layer i +
        // 2, so m_Layers[2] is the fifth layer.
        for (int i = 0; i < count; ++i)
        {
            TerrainLayer* layer = CreateObjectFromCode<TerrainLayer>();
            m_Layers.push_back(layer);
            m_Sample.data->GetSplatDatabase().GetTerrainLayers().push_back(layer);
        }
    }
    // Which of the sample's two layer colours the pixel is nearer to.
    static int NearestLayer(const Pixel& pixel)
    {
        // Sums the differences in red, green and blue, and a tie goes to layer 0. Only the nearer
        // colour counts, so shading and filtering may change the pixel. A black pixel still gets
        // an answer, which is why callers also check brightness where lighting matters.
        int distance[2] = {0, 0};
        for (int layer = 0; layer < 2; ++layer)
        {
            const ColorRGBA32 color = sample_terrain::kLayerColors[layer];
            distance[layer] = std::abs(pixel[0] - color.r) + std::abs(pixel[1] - color.g) + std::abs(pixel[2] - color.b);
        }
        return distance[0] <= distance[1] ? 0 : 1;
    }

    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Generation = nullptr;
    Shader* m_AddPass = nullptr;
    Shader* m_DiffuseBase = nullptr;
    Shader* m_Diffuse = nullptr;
    // Objects that TearDown destroys, in the order they were added. Tests rely on the index of the
    // layers they add, so anything else has to be pushed after those.
    std::vector<Object*> m_Layers;
    std::unique_ptr<TerrainMaterialSet> m_Set = std::make_unique<TerrainMaterialSet>();
};

// Takes one set through no layers, nine layers and a change of shader. Each pass takes four
// layers, so nine need three passes (4 + 4 + 1), and even an empty terrain keeps one.
TEST_F(TerrainSplatGLESTest, PassMaterialsFollowTheLayersAndTheShader)
{
    TerrainData* data = m_Sample.data;
    // Drops the sample's own two layers from the database, so the nine added later are the whole
    // list.
    m_Sample.data->GetSplatDatabase().GetTerrainLayers().clear();
    m_Set->Update(data, m_Diffuse, nullptr);
    ASSERT_EQ(1, m_Set->GetPassCount()) << "no layers still draw one pass";
    EXPECT_EQ(m_AddPass, m_Set->GetShaderSet().addPass);
    EXPECT_EQ(m_Generation, m_Set->GetShaderSet().basemapGeneration);
    ASSERT_NE(nullptr, m_Set->GetBasemapMaterial());
    EXPECT_EQ(m_DiffuseBase, m_Set->GetBasemapMaterial()->GetShader());

    AddLayers(9);
    m_Set->Update(data, m_Diffuse, nullptr);
    ASSERT_EQ(3, m_Set->GetPassCount());
    const int32_t queue = m_Set->GetPassMaterial(0)->GetCustomRenderQueue();
    for (int pass = 0; pass < 3; ++pass)
    {
        // Queues rise by one with each pass. The add passes blend onto what the first pass drew
        // and so have to be drawn after it, in order.
        EXPECT_EQ(queue + pass, m_Set->GetPassMaterial(pass)->GetCustomRenderQueue());
        EXPECT_EQ(pass == 0 ? m_Diffuse : m_AddPass, m_Set->GetPassMaterial(pass)->GetShader());
    }
    // Each pass reads its weights from the alphamap with its own index: the third pass, holding
    // only layer 8, binds alphamap 2.
    EXPECT_EQ(static_cast<Texture*>(data->GetSplatDatabase().GetAlphamapTexture(2)),
              m_Set->GetPassMaterial(2)->GetTexture(GetSplatMaterialProperties()->control));
    // Keeps the ID and not the pointer, because the next change destroys this material. Looking up
    // the ID afterwards gives null, which proves the destruction without touching freed memory.
    const InstanceID first = m_Set->GetPassMaterial(0)->GetInstanceID();

    // Another shader (a custom material's): every material is made again from it, without add passes.
    Shader* other = Opaque(ColorRGBAf(1, 1, 1, 1))->GetShader();
    // The new shader names no add pass, so the set makes a single pass although nine layers are
    // still there.
    m_Set->Update(data, other, nullptr);
    ASSERT_EQ(1, m_Set->GetPassCount());
    EXPECT_EQ(other, m_Set->GetPassMaterial(0)->GetShader());
    EXPECT_EQ(nullptr, Object::IDToPointer(first));
}

// The texture a material's draw properties bind for a name; 0 for none.
TextureID BoundTexture(Material& material, int32_t name)
{
    // Acquiring takes a reference, which is given back before returning; the texture ID is a plain
    // value and outlives it. A negative offset means the sheet has no such property, so the result
    // 0 covers both a missing property and an unset one.
    SharedMaterialData* shared = material.AcquireSharedMaterialData();
    const ShaderPropertySheet& sheet = shared->GetProperties();
    const int32_t offset = sheet.FindPropertyOffset(name, kShaderPropTexture);
    const TextureID id = offset >= 0 ? sheet.ValueAt<ShaderTextureProperty>(uint32_t(offset))->textureID : 0;
    shared->Release();
    return id;
}

// Switches one set on, off and on again. The second turn shows that a binding is removed rather
// than left behind, the third that a cleared material gets it back. Two sample layers and five
// more make two passes, so add passes are covered too.
TEST_F(TerrainSplatGLESTest, InstancedDrawingGivesEveryMaterialTheHeightmapAndTurningItOffClearsIt)
{
    ASSERT_TRUE(IsInstancingSupported()) << "GLES 3 on Mesa instances";
    TerrainData* data = m_Sample.data;
    AddLayers(5);
    const int32_t heightmap = GetPropertyID("_TerrainHeightmapTexture");
    const int32_t normalmap = GetPropertyID("_TerrainNormalmapTexture");
    for (bool instanced : {true, false, true})
    {
        m_Set->Update(data, m_Diffuse, nullptr, instanced);
        EXPECT_EQ(instanced, m_Set->IsInstanced());
        ASSERT_EQ(2, m_Set->GetPassCount());
        // Fetched anew on each turn. With instancing off nothing is asserted about the texture
        // itself, as only the materials must have let go of it.
        const RenderTexture* texture = data->GetHeightmap().GetHeightmapTexture();
        if (instanced)
        {
            ASSERT_NE(nullptr, texture);
        }
        const TextureID expected = instanced ? texture->GetTextureID() : 0;
        EXPECT_EQ(instanced, expected != 0);
        for (int pass = 0; pass < 2; ++pass)
        {
            Material& material = *m_Set->GetPassMaterial(pass);
            EXPECT_EQ(instanced, material.GetEnableInstancing()) << pass;
            EXPECT_EQ(expected, BoundTexture(material, heightmap)) << pass;
            // No neighbour grid is passed and no normal map shader is loaded in this test, so the
            // normal map stays unbound even in the instanced turns.
            EXPECT_EQ(0u, BoundTexture(material, normalmap)) << pass;
        }
    }
    // Without terrain data nothing draws instanced.
    m_Set->Update(nullptr, m_Diffuse, nullptr, true);
    EXPECT_FALSE(m_Set->IsInstanced());
}

// Checks the path by which instanced patches reach the render queue: records go in, one node comes
// out, and the node shares ownership of the records until its cleanup runs.
TEST_F(TerrainSplatGLESTest, InstanceRecordsBecomeOneNodeOnTheSharedGridAndEmptyOnesNone)
{
    TerrainPatchGeometry geometry;
    const InstanceID material = Opaque(ColorRGBAf(1, 1, 1, 1))->GetInstanceID();
    QuadTreeBatchedNodeRenderer* batched =
        QuadTreeBatchedNodeRenderer::Create(&geometry, Vector4f(1, 1, 1, 1), Vector4f(1, 2, 1, 16), &material, 1);
    ASSERT_NE(nullptr, batched);
    batched->Initialize(Matrix4x4f::identity, AABB(Vector3f(0, 0, 0), Vector3f(64, 10, 64)), material, 0, 1, true);
    EXPECT_EQ(1, batched->GetMaterialCount());
    EXPECT_EQ(material, batched->GetMaterial(0));

    RenderNodeQueue queue(kMemTempAlloc);
    // Reserves the node slots before anything is added. The prepare info carries the first index,
    // and a call that adds no node leaves that slot free, which is why the real records below
    // still land on `first`.
    const uint32_t first = queue.AppendNodes(2);
    PageAllocatorBlock block(queue.GetPageAllocator());
    RenderNodePrepareInfo info{0.0f, first, &block, nullptr};
    EXPECT_EQ(kRenderNodeNone, batched->AddAsRenderNode(queue, info)) << "never an ordinary node";

    SharedQuadTreeNodeInstanceData* empty = SharedQuadTreeNodeInstanceData::Create();
    EXPECT_EQ(kRenderNodeNone, batched->AddInstanceNode(queue, info, *empty)) << "no visible patch";
    empty->Release();

    SharedQuadTreeNodeInstanceData* records = SharedQuadTreeNodeInstanceData::Create();
    // Three instances, split by the counts into a group of two and a group of one. The counts have
    // to add up to the number of instances, here 2 + 1 = 3.
    records->instances.push_back(Vector4f(0, 0, 1, 0));
    records->instances.push_back(Vector4f(16, 0, 1, 0));
    records->instances.push_back(Vector4f(32, 0, 2, 1));
    records->instanceCounts[0] = 2;
    records->instanceCounts[3] = 1;
    // The two boxes differ only in their centre's x, 40 against 30, so that the checks below would
    // notice world and local bounds being exchanged.
    records->worldBounds = AABB(Vector3f(40, 5, 16), Vector3f(24, 5, 16));
    records->localBounds = AABB(Vector3f(30, 5, 16), Vector3f(24, 5, 16));
    const uint32_t index = batched->AddInstanceNode(queue, info, *records);
    ASSERT_EQ(first, index);
    RenderNode& node = queue.GetNode(index);
    EXPECT_EQ(Vector3f(40, 5, 16), node.transformInfo.worldAABB.m_Center);
    EXPECT_EQ(Vector3f(30, 5, 16), node.transformInfo.localAABB.m_Center);
    EXPECT_EQ(0u, node.rendererData.flags & kRendererReceiveShadows) << "no patch receives shadows";
    // A node of this kind is drawn through the batch callback only; its single draw callback stays
    // null.
    EXPECT_NE(nullptr, node.batchDraw);
    EXPECT_EQ(nullptr, node.draw);
    // The shared grid: 289 vertices of two floats.
    ASSERT_NE(nullptr, geometry.GetVertexBuffer());
    EXPECT_EQ(2312u, geometry.GetVertexBuffer()->GetDesc().size);
    // Each edge mask has an index buffer of its own with two bytes per index. Mask 3 has two bits
    // set, which gives 1440 + 2 * 24 = 1488 indices and 2976 bytes.
    EXPECT_EQ(TerrainIndexGenerator::GetPatchIndexCount(3) * 2, geometry.GetIndexBuffer(3)->GetDesc().size);
    // The node keeps the records alive until its cleanup.
    SharedQuadTreeNodeInstanceData* kept = records;
    // Gives up the creator's reference. The read through `kept` that follows is valid only because
    // the node holds another one.
    records->Release();
    EXPECT_EQ(3u, kept->instances.size());
    // The cleanup returns the node's reference, after which `kept` must not be used. The renderer
    // and then the shared geometry go last, since the node was built from both.
    node.cleanup(queue, index);
    EXPECT_EQ(nullptr, node.perTypeData);
    delete batched;
    geometry.Release();
}

// Draws the real diffuse terrain shader under a light pointing straight down. The detail selection
// is spelled out instead of calling Frame, because Frame draws with the flat splat material and
// here the set's pass material is wanted.
TEST_F(TerrainSplatGLESTest, EachLayerShowsWhereTheAlphamapWeighsIt)
{
    m_Time->Update();
    MakeLight(1, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 50, 0),
              EulerToQuaternion(Vector3f(float(M_PI) / 2.0f, 0.0f, 0.0f)));
    m_Set->Update(m_Sample.data, m_Diffuse, nullptr);
    ASSERT_EQ(1, m_Set->GetPassCount());
    const InstanceID pass = m_Set->GetPassMaterial(0)->GetInstanceID();

    Camera& camera = View(Vector3f(64.0f, 60.0f, 64.0f), 64.0f, true);
    m_Renderer->SelectLevelOfDetail(Vector3f(64.0f, 60.0f, 64.0f), 1e6f, 0, 1e6f);
    m_Renderer->EnforceNeighborConstraint();
    m_Renderer->BuildRenderers(0, 0, 0, kInstanceIDNone, &pass, 1, kInstanceIDNone);
    const std::vector<Pixel> pixels = Render(camera);
    GetRendererScene().ClearIntermediateRenderers();
    // The top of the hill in the middle, its foot at the corners (outside the hill's circle).
    EXPECT_EQ(1, NearestLayer(At(pixels, 32, 32)));
    for (const std::pair<int, int>& foot : {std::pair<int, int>{3, 3}, {60, 3}, {3, 60}, {60, 60}})
    {
        const Pixel& pixel = At(pixels, foot.first, foot.second);
        EXPECT_EQ(0, NearestLayer(pixel)) << foot.first << ", " << foot.second;
        // The nearest colour alone would accept an almost black pixel. The green channel over 100
        // shows that light reached the ground.
        EXPECT_GT(pixel[1], 100) << "lit";
    }
}

// Draws the same Terrain component first as patch renderers and then instanced, each from two
// cameras, and compares the pictures. The cull-only steps show which path the patches took, which
// the pictures alone could not tell.
TEST_F(TerrainSplatGLESTest, ATerrainInTheSceneLooksTheSameDrawnInstancedThroughTheCamera)
{
    ASSERT_TRUE(IsInstancingSupported()) << "GLES 3 on Mesa instances";
    // The heightmap texture is filled by a blit, which draws a quad of the static vertex formats.
    m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
    ResolveStaticMeshVertexFormats();
    m_Time->Update();
    MakeLight(1, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 50, 0),
              EulerToQuaternion(Vector3f(float(M_PI) / 2.0f, 0.0f, 0.0f)));
    GameObject& go = NewGameObject("Terrain");
    m_GameObjects.push_back(&go);
    Terrain& terrain = AddComponent<Terrain>(go);
    terrain.SetMaterialType(Terrain::kMaterialBuiltinDiffuse);
    terrain.SetTerrainData(PPtr<TerrainData>(m_Sample.data));
    // Every patch at full detail, the basemap never used.
    terrain.m_HeightmapPixelError = 0.001f;
    terrain.m_SplatMapDistance = 1e6f;
    // From above the middle, and from the front (x 48..80 and y -8..24 over 64 pixels).
    Camera& above = View(Vector3f(64.0f, 60.0f, 64.0f), 64.0f, true);
    Camera& front = View(Vector3f(64.0f, 8.0f, -50.0f), 16.0f, false);
    struct Views
    {
        std::vector<Pixel> above, front;
    };
    IntermediateRendererManager* lists = GetIntermediateRendererManagerPtr();
    ASSERT_NE(nullptr, lists);
    // A camera that has no list yet counts as having no patches.
    auto ownPatches = [&](const Camera& camera) {
        const IntermediateRenderers* list = lists->FindList(camera.GetInstanceID());
        return list != nullptr ? list->GetCount() : size_t(0);
    };
    // Each camera's patch renderers stand in its own list, never in the one every camera draws.
    auto frame = [&]() {
        // Both cameras draw before the lists are cleared, so patches leaking from one camera into
        // the other's list would be noticed. Clearing afterwards keeps them out of the next
        // picture.
        Views views;
        views.above = Render(above);
        views.front = Render(front);
        EXPECT_EQ(0u, GetRendererScene().GetIntermediateRenderers().GetCount());
        lists->ClearAll();
        return views;
    };
    auto cullAbove = [&]() {
        CullingParameters parameters;
        // Culls without drawing. The records that CullTerrains returns belong to the caller and go
        // straight back; the patch renderers it put into the camera's list remain and are counted
        // before the lists are cleared.
        GetITerrainManager()->ReleaseTerrainCullRecords(GetITerrainManager()->CullTerrains(above, parameters));
        const size_t own = ownPatches(above);
        EXPECT_EQ(0u, ownPatches(front));
        EXPECT_EQ(0u, GetRendererScene().GetIntermediateRenderers().GetCount());
        lists->ClearAll();
        return own;
    };
    EXPECT_GT(cullAbove(), 0u) << "patch renderers";
    const Views plain = frame();
    // Takes effect at once: the set reports instancing without a separate update of the materials.
    terrain.SetDrawInstanced(true);
    ASSERT_TRUE(terrain.GetMaterialSet()->IsInstanced());
    // Instanced patches are no intermediate renderers: they reach the queue as the terrain's own nodes.
    EXPECT_EQ(0u, cullAbove()) << "no patch renderer when instanced";
    const Views instanced = frame();

    // The layers stand where the alphamap puts them, lit.
    EXPECT_EQ(1, NearestLayer(At(instanced.above, 32, 32)));
    for (const std::pair<int, int>& foot : {std::pair<int, int>{3, 3}, {60, 3}, {3, 60}, {60, 60}})
    {
        EXPECT_EQ(0, NearestLayer(At(instanced.above, foot.first, foot.second))) << foot.first << ", " << foot.second;
        EXPECT_GT(At(instanced.above, foot.first, foot.second)[1], 100) << "lit";
    }
    // Both views match the patch renderers' pixels: the heights come from the heightmap texture.
    for (const auto& pair : {std::make_pair(&plain.above, &instanced.above), std::make_pair(&plain.front, &instanced.front)})
    {
        // A pixel counts once, however many of its channels are off, hence the break. For a
        // picture of 4096 pixels the limit is 40, which leaves room for rounding along patch edges
        // but not for a displaced hill.
        int differing = 0;
        for (size_t i = 0; i < pair.first->size(); ++i)
            for (int channel = 0; channel < 3; ++channel)
                if (std::abs(int((*pair.first)[i][channel]) - int((*pair.second)[i][channel])) > 6)
                {
                    ++differing;
                    break;
                }
        EXPECT_LE(differing, int(pair.first->size()) / 100) << "pixels differing by more than 6 levels";
    }
    // The front view shows the hill's silhouette, not flat ground.
    const Heightmap& heightmap = m_Sample.data->GetHeightmap();
    for (int column : {4, 32, 60})
    {
        const float x = 48.0f + (column + 0.5f) * 0.5f;
        float top = 0.0f;
        for (int z = 0; z <= 128; ++z)
            top = std::max(top, heightmap.GetInterpolatedHeight(x / 128.0f, z / 128.0f));
        const int below = int((top - 1.0f + 8.0f) / 0.5f), over = int((top + 1.0f + 8.0f) / 0.5f);
        // Asks only for something other than the background, because the lit ground has no single
        // colour. Over the hill the clear colour must match exactly.
        EXPECT_NE(kBackground, At(instanced.front, column, below)) << "column " << column << ", top " << top;
        EXPECT_EQ(kBackground, At(instanced.front, column, over)) << "column " << column << ", top " << top;
    }
    // Releasing the render resources takes every patch buffer of the terrain's renderers.
    auto patchBuffers = [&]() {
        // Counts pooled buffers as well as those held by nodes, over every renderer set of the
        // terrain. The value is above zero even after instanced drawing, as the buffers of the
        // earlier plain frames are still there.
        int count = 0;
        for (const Terrain::RendererSet& set : terrain.GetRendererSets())
        {
            count += set.terrain->GetPooledVertexBufferCount();
            for (int i = 0; i < set.terrain->GetNodeCount(); ++i)
                count += set.terrain->GetNodeAt(i).vertexBuffer != nullptr ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT(patchBuffers(), 0);
    GetITerrainManager()->ReleaseTerrainRenderResources();
    EXPECT_EQ(0, patchBuffers());
    // The blit material is made on first use and kept; it goes with this test's shader.
    if (Material* blit = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy))
        DestroyObjectHighLevel(blit);
    ClearStaticMeshVertexFormats();
}

// A terrain 20 units up throws its shadow along the 45-degree sun onto the ground beyond its far edge, out of the
// camera's sight of the terrain itself: drawn as patch renderers and instanced alike, and not when it casts none.
TEST_F(TerrainSplatGLESTest, ATerrainOutOfViewShadowsTheGroundDrawnInstancedOrNot)
{
    // The camera never sees the terrain, only the ground it darkens. A terrain culled by the
    // camera's view alone would therefore lose its shadow and fail. Each way of drawing is tested
    // with casting on and off.
    ASSERT_TRUE(IsInstancingSupported()) << "GLES 3 on Mesa instances";
    m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
    ResolveStaticMeshVertexFormats();
    m_Time->Update();
    CurrentQuality().shadows = 1;
    CurrentQuality().shadowProjection = 0;
    // Travelling along (1, -1, 0): a quarter turn about (1, 1, 0).
    Light& sun = MakeLight(kLightDirectional, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 50, 0),
                           Quaternionf(0.5f, 0.5f, 0.0f, std::sqrt(0.5f)));
    // Turns shadows on for this light at full strength, so that shadowed ground comes out nearly
    // black and clears the threshold in darkShare.
    sun.GetSharedLightData()->shadows.m_Type = 1;
    sun.SetShadowStrength(1);
    GameObject& go = NewGameObject("Terrain");
    m_GameObjects.push_back(&go);
    // The height sets the length of the shadow. The edge at x = 128, y = 20 is carried 20 units
    // sideways while falling 20, so it lands at x = 148, the right end of the camera's view (140 +
    // 8).
    go.GetTransformPtr()->SetPosition(Vector3f(0, 20, 0));
    Terrain& terrain = AddComponent<Terrain>(go);
    terrain.SetMaterialType(Terrain::kMaterialBuiltinDiffuse);
    terrain.SetTerrainData(PPtr<TerrainData>(m_Sample.data));
    terrain.m_HeightmapPixelError = 0.001f;
    terrain.m_SplatMapDistance = 1e6f;
    // White ground under x 120..160: the terrain (x 0..128) shadows it up to x 148 and more behind the hill.
    const float half = 0.25f * float(M_PI);
    // The quaternion takes the sine and cosine of half the angle: 45 degrees here make the quarter
    // turn about x that lays the quad flat. It is 40 wide around x = 140, more than the 16 units
    // in view.
    MakeFacingQuad("Ground", Vector3f(140, 0, 64), {ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1))}, 40,
                   Quaternionf(std::sin(half), 0, 0, std::cos(half)));
    // Straight down over x 132..148: no terrain in sight.
    Camera& camera = View(Vector3f(140.0f, 50.0f, 64.0f), 8.0f, true);
    // Draws one picture and returns the share of pixels with all three channels below 40. The
    // background is ruled out first: any of it would mean part of the view had no ground, and the
    // share would no longer speak of shadow.
    const auto darkShare = [&]() {
        const std::vector<Pixel> pixels = Render(camera);
        GetIntermediateRendererManagerPtr()->ClearAll();
        int dark = 0;
        for (const Pixel& p : pixels)
            dark += p[0] < 40 && p[1] < 40 && p[2] < 40 ? 1 : 0;
        EXPECT_EQ(0, std::count(pixels.begin(), pixels.end(), kBackground)) << "the ground fills the view";
        return float(dark) / float(pixels.size());
    };
    // The control comes first. With casting off nothing may be dark, so the darkness measured
    // afterwards can only be the terrain's shadow.
    terrain.m_ShadowCastingMode = 0;
    EXPECT_EQ(0.0f, darkShare()) << "a terrain that casts nothing";
    terrain.m_ShadowCastingMode = 1;
    EXPECT_GT(darkShare(), 0.9f) << "patch renderers";
    terrain.SetDrawInstanced(true);
    ASSERT_TRUE(terrain.GetMaterialSet()->IsInstanced());
    EXPECT_GT(darkShare(), 0.9f) << "instanced patches";
    terrain.m_ShadowCastingMode = 0;
    EXPECT_EQ(0.0f, darkShare()) << "instanced, casting nothing";
    if (Material* blit = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy))
        DestroyObjectHighLevel(blit);
    ClearStaticMeshVertexFormats();
}

// The normal map's texel (x, z) as read back: n / 2 + 1/2 in eight bits per channel.
std::vector<uint8_t> ReadTexels(GfxDeviceGLES& device, RenderTexture& texture)
{
    // Four bytes per texel, rows following z, so texel (x, z) begins at (z * width + x) * 4.
    std::vector<uint8_t> texels(size_t(texture.GetWidth()) * texture.GetHeight() * 4);
    RenderTexture* previous = RenderTexture::GetActive(0);
    RenderTexture::SetActive(&texture);
    // Reads from the active render texture, hence the switch before and the restoring after.
    // EXPECT is used because ASSERT cannot return from a function with a result; a failed read is
    // reported and yields what the zeroed buffer holds.
    EXPECT_TRUE(device.CaptureScreenshot(RectInt(0, 0, texture.GetWidth(), texture.GetHeight()), texels.data()));
    RenderTexture::SetActive(previous);
    return texels;
}

// Has two halves. The first calls m_Set directly with a hand-made neighbour grid and reads back
// the normal map; the second uses two Terrain components to see when SetNeighbors marks the map
// for rebuilding.
TEST_F(TerrainSplatGLESTest, TheNormalMapIsBorderedByNeighboursAndGoesWithInstancing)
{
    ASSERT_TRUE(IsInstancingSupported()) << "GLES 3 on Mesa instances";
    m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
    m_Mapper->AddShader(*LoadPlayerDataShader("Terrain-GenerateNormalmap.shader"));
    ResolveStaticMeshVertexFormats();
    // Flat ground, and a top neighbour that rises to its full height right beyond the shared edge.
    auto flat = [&](bool step) {
        // Heights are written raw, so RecomputePatches has to follow them. The raised rows start
        // at z = 1: row 0 lies on the edge shared with the centre and stays at its height of 0,
        // which puts the whole step just beyond the border. TearDown destroys the data through
        // m_Layers.
        TerrainData* data = TerrainData::CreateFromCode();
        m_Layers.push_back(data);
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetResolution(33);
        heightmap.SetScale(Vector3f(1.0f, 10.0f, 1.0f));
        if (step)
            for (int z = 1; z < 33; ++z)
                for (int x = 0; x < 33; ++x)
                    heightmap.SetRawHeight(x, z, 32766);
        heightmap.RecomputePatches(0, 0, 33, 33, false);
        return data;
    };
    TerrainData* centre = flat(false);
    TerrainData* top = flat(true);
    // A 3 by 3 grid by rows along z: index 4 is the centre and 7 the tile above it in +z. Tiles
    // left empty count as having no neighbour.
    TerrainNeighbourTile grid[9];
    grid[4] = TerrainNeighbourTile{centre, 0.0f};
    const int32_t normalmapProperty = GetPropertyID("_TerrainNormalmapTexture");
    struct Case
    {
        const char* name;
        bool withTop;
        bool topRowTilted;
    };
    for (const Case& c : {Case{"alone", false, false}, Case{"with a top neighbour", true, true}})
    {
        SCOPED_TRACE(c.name);
        grid[7] = c.withTop ? TerrainNeighbourTile{top, 0.0f} : TerrainNeighbourTile{};
        // An up-to-date map is kept whatever grid is passed, so without this mark the second case
        // would still see the map made for the lone tile.
        m_Set->MarkNormalMapDirty();
        m_Set->Update(centre, m_Diffuse, nullptr, true, grid);
        RenderTexture* normalmap = m_Set->GetNormalMap();
        ASSERT_NE(nullptr, normalmap);
        EXPECT_STREQ("TerrainNormalMap", normalmap->GetName());
        EXPECT_EQ(33, normalmap->GetWidth());
        EXPECT_EQ(uint32_t(kFormatRGB10A2_UNorm), normalmap->GetColorFormat());
        EXPECT_FALSE(m_Set->IsNormalMapDirty());
        EXPECT_EQ(normalmap->GetTextureID(), BoundTexture(*m_Set->GetPassMaterial(0), normalmapProperty));
        const std::vector<uint8_t> texels = ReadTexels(*m_Device, *normalmap);
        auto texel = [&](int x, int z) { return &texels[(size_t(z) * 33 + x) * 4]; };
        // Inside and along the other borders (the centre's own edge repeated): straight up.
        for (const std::pair<int, int>& at : {std::pair<int, int>{16, 16}, {0, 0}, {32, 16}, {16, 0}, {16, 31}})
        {
            // A normal of (0, 1, 0) is stored as (0.5, 1, 0.5), which reads back as about 128,
            // 255, 128. The point (16, 31) is part of the list because it borders on row 32,
            // itself still flat; only row 32 reaches the neighbour's step.
            EXPECT_NEAR(128, texel(at.first, at.second)[0], 2) << at.first << ", " << at.second;
            EXPECT_GE(texel(at.first, at.second)[1], 253) << at.first << ", " << at.second;
            EXPECT_NEAR(128, texel(at.first, at.second)[2], 2) << at.first << ", " << at.second;
        }
        // The top row leans away from the neighbour's rise only when there is one.
        const uint8_t* edge = texel(16, 32);
        if (c.topRowTilted)
        {
            // The ground rises towards +z, so the normal tips towards -z: its blue value falls
            // below the neutral 128, and green falls as the normal leaves the vertical.
            EXPECT_LT(edge[2], 100) << "normal turned towards -z";
            EXPECT_LT(edge[1], 200);
        }
        else
        {
            EXPECT_NEAR(128, edge[2], 2);
        }
    }
    // Up to date: kept; marked dirty: made again.
    RenderTexture* kept = m_Set->GetNormalMap();
    // The same arguments and no mark in between: the set has to keep the very same texture object.
    m_Set->Update(centre, m_Diffuse, nullptr, true, grid);
    EXPECT_EQ(kept, m_Set->GetNormalMap());
    // Instancing off: no normal map, both textures cleared, dirty again.
    m_Set->Update(centre, m_Diffuse, nullptr, false, grid);
    EXPECT_EQ(nullptr, m_Set->GetNormalMap());
    EXPECT_TRUE(m_Set->IsNormalMapDirty());
    EXPECT_EQ(0u, BoundTexture(*m_Set->GetPassMaterial(0), normalmapProperty));
    EXPECT_EQ(0u, BoundTexture(*m_Set->GetPassMaterial(0), GetPropertyID("_TerrainHeightmapTexture")));

    // Terrains: unchanged neighbours mark nothing, a new one marks both neighbourhoods.
    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    m_GameObjects.push_back(&a);
    m_GameObjects.push_back(&b);
    // The lower tile has 33 samples one unit apart, so it is 32 units long and the upper one
    // begins exactly at its edge.
    b.GetTransformPtr()->SetPosition(Vector3f(0, 0, 32));
    Terrain& lower = AddComponent<Terrain>(a);
    Terrain& upper = AddComponent<Terrain>(b);
    for (Terrain* terrain : {&lower, &upper})
    {
        terrain->SetMaterialType(Terrain::kMaterialBuiltinDiffuse);
        terrain->SetTerrainData(PPtr<TerrainData>(terrain == &lower ? centre : top));
    }
    lower.SetDrawInstanced(true);
    // The second argument is the neighbour towards +z and the fourth the one towards -z. Each
    // terrain is told about the other; the link is set from both sides.
    lower.SetNeighbors(nullptr, &upper, nullptr, nullptr);
    upper.SetNeighbors(nullptr, nullptr, nullptr, &lower);
    lower.UpdateMaterials();
    upper.UpdateMaterials();
    ASSERT_FALSE(lower.GetMaterialSet()->IsNormalMapDirty());
    ASSERT_FALSE(upper.GetMaterialSet()->IsNormalMapDirty());
    // Sets the neighbour that is already there. If this marked the maps, repeating an unchanged
    // call would make them be generated again for nothing.
    lower.SetNeighbors(nullptr, &upper, nullptr, nullptr);
    EXPECT_FALSE(lower.GetMaterialSet()->IsNormalMapDirty());
    EXPECT_FALSE(upper.GetMaterialSet()->IsNormalMapDirty());
    lower.SetNeighbors(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(lower.GetMaterialSet()->IsNormalMapDirty());
    lower.SetDrawInstanced(false);

    if (Material* blit = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy))
        DestroyObjectHighLevel(blit);
    ClearStaticMeshVertexFormats();
}

// Feeds a shader with both good and faulty tags through AddBasemapReference, checks the entry it
// yields and the messages logged, and then follows the reference counts of several shader and
// template pairs.
TEST_F(TerrainSplatGLESTest, BasemapPassesNameTheirTexturesFormatsAndSizes)
{
    // One pass per base map, as a generation shader has them.
    const std::string pass = "zwrite 1\nztest 4\ncull 0\nvariant UnlitColor.glsl\n";
    Shader* generation = TestShader("shader Test/BaseGen\ncommon ZorvaCommon.glsl\nsubshader\ntag SplatCount 8\n"
                                    "pass A\ntag Name _MainTex\ntag Format RG16\ntag Size 1/4\n" + pass +
                                        "pass B\ntag Name _MainTex\n" + pass + "pass C\ntag Name _NormalMap\n" + pass +
                                        "pass D\ntag Name _Second\ntag Size 1/x\n" + pass +
                                        "pass E\ntag Name _Third\ntag Size a/b/c\ntag Format XYZ\n" + pass +
                                        "pass F\ntag Name _Fourth\ntag Size 2\n" + pass,
                                    "content/player/shaders");
    SplatDatabase& splats = m_Sample.data->GetSplatDatabase();
    // Has to exist before the reference is added, because the tags are read and the messages
    // logged during that call.
    LogCapture log;
    splats.AddBasemapReference(generation, nullptr);
    EXPECT_EQ(1, log.Count("Duplicate basemap name: '_MainTex'. Ignoring."));
    EXPECT_EQ(1, log.Count("Invalid basemap ('_Third') size string: Must be either n or 1/n. Default to 1."));
    EXPECT_EQ(1, log.Count("Unrecognized basemap ('_Third') format string: Default to RGBA32."));
    EXPECT_EQ(3u, log.Entries().size()) << "1/x falls back to 1 silently";
    ASSERT_EQ(1u, splats.GetBasemapEntries().size());
    const BasemapEntry& entry = splats.GetBasemapEntries()[0];
    // Taken from the subshader's SplatCount tag.
    EXPECT_EQ(8, entry.layersPerPass);
    EXPECT_TRUE(entry.dirty);
    ASSERT_EQ(4u, entry.basemaps.size());
    struct Expected
    {
        const char* name;
        int format;
        float size;
        int pass;
    };
    // The last number is the index among all six passes, not among the kept ones. Pass 1 is
    // dropped as a duplicate of _MainTex and pass 2, named _NormalMap, is left out without a
    // message, so the list goes 0, 3, 4, 5.
    const Expected expected[4] = {{"_MainTex", 6, 0.25f, 0}, {"_Second", 8, 1.0f, 3}, {"_Third", 8, 1.0f, 4},
                                  {"_Fourth", 8, 2.0f, 5}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(GetPropertyID(expected[i].name), entry.basemaps[i].propertyID) << expected[i].name;
        EXPECT_EQ(expected[i].format, entry.basemaps[i].graphicsFormat) << expected[i].name;
        EXPECT_FLOAT_EQ(expected[i].size, entry.basemaps[i].sizeFactor) << expected[i].name;
        EXPECT_EQ(expected[i].pass, entry.basemaps[i].pass) << expected[i].name;
    }
    EXPECT_EQ(128, int(entry.basemaps[0].sizeFactor * splats.GetBaseMapResolution())) << "1/4 of 512";

    // Counted per pair; removing the first of three moves the third into its place.
    Material* templates[2] = {Opaque(ColorRGBAf(1, 1, 1, 1)), Opaque(ColorRGBAf(0, 0, 0, 1))};
    // The pair already has an entry, so only its count rises to 2. The two templates each add an
    // entry of their own, and the call with a null shader adds nothing: three entries in all.
    splats.AddBasemapReference(generation, nullptr);
    splats.AddBasemapReference(generation, templates[0]);
    splats.AddBasemapReference(generation, templates[1]);
    splats.AddBasemapReference(nullptr, templates[1]);
    ASSERT_EQ(3u, splats.GetBasemapEntries().size());
    EXPECT_EQ(2, splats.GetBasemapEntries()[0].referenceCount);
    splats.RemoveBasemapReference(generation, nullptr);
    ASSERT_EQ(3u, splats.GetBasemapEntries().size());
    // The first removal only lowers the count from 2 to 1; this one empties the entry and erases
    // it. The last entry fills the gap, turning {none, first, second} into {second, first}, so an
    // index into the list must not be kept across a removal.
    splats.RemoveBasemapReference(generation, nullptr);
    ASSERT_EQ(2u, splats.GetBasemapEntries().size());
    EXPECT_EQ(templates[1], splats.GetBasemapEntries()[0].templateMaterial);
    EXPECT_EQ(templates[0], splats.GetBasemapEntries()[1].templateMaterial);
    splats.RemoveBasemapReference(generation, templates[0]);
    splats.RemoveBasemapReference(generation, templates[1]);
    EXPECT_TRUE(splats.GetBasemapEntries().empty());
}
} // namespace

namespace
{
using shaderdraw::Pixel;

// Generates base maps for real and reads them back, then tells apart the two reasons for which
// they might be made again: a change in the splat data that nobody marked, which is ignored, and a
// new colour space, which is noticed.
TEST_F(TerrainSplatGLESTest, BaseMapsBlendEveryLayerAndAreMadeAgainForANewColourSpace)
{
    // The test later brings in player settings to change the colour space. If some were already
    // present, that step might change nothing.
    ASSERT_EQ(nullptr, GetPlayerSettingsPtr()) << "the colour space below starts unset";
    Shader* generation = m_Generation;
    ResolveStaticMeshVertexFormats();
    SplatDatabase& splats = m_Sample.data->GetSplatDatabase();
    EXPECT_EQ(nullptr, splats.GenerateBasemaps(generation, nullptr, false)) << "no entry yet";
    splats.AddBasemapReference(generation, nullptr);
    // The result points at the list held by the entry, not at a copy, so the later calls can be
    // compared by address.
    const std::vector<BasemapDescription>* basemaps = splats.GenerateBasemaps(generation, nullptr, false);
    ASSERT_NE(nullptr, basemaps);
    ASSERT_EQ(1u, basemaps->size());
    RenderTexture* texture = (*basemaps)[0].texture;
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("BaseMap-Hidden/TerrainEngine/Splatmap/Standard-BaseGen-_MainTex", texture->GetName());
    EXPECT_EQ(512, texture->GetWidth());
    EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), texture->GetColorFormat());
    EXPECT_FALSE(splats.GetBasemapEntries()[0].dirty);
    // Reads the whole texture back on every call, so it shows the contents at that moment. It
    // keeps working after the maps are made again, because the same render texture is reused.
    auto texel = [&](int x, int z) {
        const std::vector<uint8_t> texels = ReadTexels(*m_Device, *texture);
        const uint8_t* at = &texels[(size_t(z) * 512 + x) * 4];
        return Pixel{at[0], at[1], at[2], at[3]};
    };
    auto near = [](const Pixel& pixel, int r, int g, int b) {
        return std::abs(pixel[0] - r) <= 3 && std::abs(pixel[1] - g) <= 3 && std::abs(pixel[2] - b) <= 3;
    };
    const ColorRGBA32 grass = sample_terrain::kLayerColors[0], rock = sample_terrain::kLayerColors[1];
    // Rock on the hill's top, grass at its foot.
    EXPECT_TRUE(near(texel(256, 256), rock.r, rock.g, rock.b)) << int(texel(256, 256)[0]);
    EXPECT_TRUE(near(texel(8, 8), grass.r, grass.g, grass.b)) << int(texel(8, 8)[0]);

    // Three more layers; the fifth, of rock, weighs half everywhere through a second alphamap. Nothing marks
    // the entry, so it is kept as it was.
    AddLayers(3);
    // The third added layer is the terrain's fifth and so the first of the second group of four.
    // It takes its weight from the red channel of the second alphamap, where 128 of 255 is about
    // one half.
    static_cast<TerrainLayer*>(m_Layers[2])->m_DiffuseTexture = m_Sample.layerTextures[1];
    Texture2D* second = CreateObjectFromCode<Texture2D>();
    m_Layers.push_back(second);
    second->InitTexture(64, 64, 4, 0);
    const std::vector<ColorRGBA32> half(64 * 64, ColorRGBA32(128, 0, 0, 0));
    second->SetPixels32(0, half.data(), int64_t(half.size()));
    second->Apply(false, false);
    splats.GetAlphaTextures().push_back(second);
    // The entry is not marked dirty and the colour space is the same, so the old list comes back
    // and the new layer doesn't show yet.
    ASSERT_EQ(basemaps, splats.GenerateBasemaps(generation, nullptr, false));
    EXPECT_TRUE(near(texel(8, 8), grass.r, grass.g, grass.b)) << "cached";

    // A colour space of its own: made again, the second four added onto the first (not drawn over them).
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    basemaps = splats.GenerateBasemaps(generation, nullptr, false);
    ASSERT_NE(nullptr, basemaps);
    EXPECT_EQ(texture, static_cast<RenderTexture*>((*basemaps)[0].texture)) << "same size: the texture is kept";
    // At the foot of the hill grass has its full weight and rock now adds half of its own. The sum
    // is not normalised, so a pass that replaced the earlier one, or averaged with it, would give
    // another colour.
    EXPECT_TRUE(near(texel(8, 8), grass.r + rock.r / 2, grass.g + rock.g / 2, grass.b + rock.b / 2))
        << int(texel(8, 8)[0]) << " " << int(texel(8, 8)[1]) << " " << int(texel(8, 8)[2]) << " " << GetActiveColorSpace();
    SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
    DestroyObjectHighLevel(settings);

    // Clean-up destroys what the entries made.
    const InstanceID made = texture->GetInstanceID();
    // The ID is taken beforehand, as the texture is destroyed here along with the entries.
    splats.MainThreadCleanup();
    EXPECT_TRUE(splats.GetBasemapEntries().empty());
    EXPECT_EQ(nullptr, Object::IDToPointer(made));
    ClearStaticMeshVertexFormats();
}
} // namespace

namespace
{
// Goes from the material set to the screen: base maps are generated, bound to the basemap material
// and drawn by the renderer, with an unlit shader so that the pixels can be compared with the
// layer colours.
TEST_F(TerrainSplatGLESTest, FarPatchesShowTheGeneratedBaseMap)
{
    Shader* unlit = LoadPlayerDataShader("Unlit-Texture.shader");
    Shader* generation = m_Generation;
    Shader* splat = TestShader("shader Test/Splat\ncommon ZorvaCommon.glsl\ndependency BaseMapShader Zorva/Unlit Texture\n"
                               "dependency BaseMapGenShader Hidden/TerrainEngine/Splatmap/Standard-BaseGen\n"
                               "subshader\ntag SplatCount 4\npass\nzwrite 1\nztest 4\ncull 0\nvariant UnlitColor.glsl\n",
                               "content/player/shaders");
    // The shader's text only names its dependencies. The references are added by hand here, as
    // LoadTerrainShader does for the stored shaders.
    splat->GetDependencies().push_back(PPtr<Shader>(unlit));
    splat->GetDependencies().push_back(PPtr<Shader>(generation));
    ResolveStaticMeshVertexFormats();
    TerrainData& data = *m_Sample.data;
    m_Set->Update(&data, splat, nullptr);
    ASSERT_EQ(generation, m_Set->GetShaderSet().basemapGeneration);
    // Registration sits between two updates: the first finds the generation shader, the
    // registration uses it to add an entry to the splat database, and the second update fills the
    // base maps and binds them. With only one update the entry would come too late to be filled.
    m_Set->RegisterBasemapUser(data);
    m_Set->Update(&data, splat, nullptr);
    Material* basemap = m_Set->GetBasemapMaterial();
    ASSERT_NE(nullptr, basemap);
    ASSERT_EQ(1u, data.GetSplatDatabase().GetBasemapEntries().size());
    RenderTexture* generated = data.GetSplatDatabase().GetBasemapEntries()[0].basemaps[0].texture;
    ASSERT_NE(nullptr, generated);
    EXPECT_EQ(static_cast<Texture*>(generated), basemap->GetTexture(GetPropertyID("_MainTex")));

    // Every patch beyond the basemap distance: rock on the hill's top, grass at its foot.
    m_Time->Update();
    Camera& camera = View(Vector3f(64.0f, 60.0f, 64.0f), 64.0f, true);
    // With a basemap distance of 0 every patch counts as far, so the splat material handed over by
    // Frame should not show.
    const std::vector<Pixel> pixels = Frame(camera, 1e6f, 0.0f, basemap->GetInstanceID());
    EXPECT_EQ(1, NearestLayer(At(pixels, 32, 32)));
    for (const std::pair<int, int>& foot : {std::pair<int, int>{3, 3}, {60, 3}, {3, 60}, {60, 60}})
        EXPECT_EQ(0, NearestLayer(At(pixels, foot.first, foot.second))) << foot.first << ", " << foot.second;
    const ColorRGBA32 rock = sample_terrain::kLayerColors[1];
    const Pixel& top = At(pixels, 32, 32);
    EXPECT_NEAR(rock.r, top[0], 4);
    EXPECT_NEAR(rock.b, top[2], 4);

    // The reference is given back while the set still knows its pair; the entry disappears with
    // its last user.
    m_Set->UnregisterBasemapUser(data);
    EXPECT_TRUE(data.GetSplatDatabase().GetBasemapEntries().empty());
    m_Set.reset();
    ClearStaticMeshVertexFormats();
}
} // namespace

namespace
{
// Here the Terrain component keeps the base map reference by itself. It must hold exactly one pair
// at a time, move it when the material changes and drop it when disabled.
TEST_F(TerrainSplatGLESTest, AnEnabledTerrainKeepsTheBaseMapsOfItsCurrentShaderAndTemplate)
{
    const SplatDatabase& splats = m_Sample.data->GetSplatDatabase();
    GameObject& go = NewGameObject("Terrain");
    m_GameObjects.push_back(&go);
    Terrain& terrain = AddComponent<Terrain>(go);
    terrain.SetMaterialType(Terrain::kMaterialBuiltinDiffuse);
    terrain.SetTerrainData(PPtr<TerrainData>(m_Sample.data));
    terrain.UpdateMaterials();
    ASSERT_EQ(1u, splats.GetBasemapEntries().size());
    EXPECT_EQ(nullptr, splats.GetBasemapEntries()[0].templateMaterial);
    EXPECT_EQ(1, splats.GetBasemapEntries()[0].referenceCount);

    // A custom material moves the reference to the new pair.
    Material* custom = Material::CreateMaterial(m_Diffuse, 0);
    // The custom material has the same shader as before, so only the template differs. No update
    // is called after the two setters: they move the reference themselves.
    m_Layers.push_back(custom);
    terrain.SetMaterialTemplate(PPtr<Material>(custom));
    terrain.SetMaterialType(Terrain::kMaterialCustom);
    ASSERT_EQ(1u, splats.GetBasemapEntries().size());
    EXPECT_EQ(custom, splats.GetBasemapEntries()[0].templateMaterial);

    // Disabled, the terrain lets them go.
    go.SetActive(false);
    EXPECT_TRUE(splats.GetBasemapEntries().empty());
}
} // namespace

namespace
{
// The three built-in terrain shaders as the player data has them: each first pass with its add pass, base-map
// shader and base-map generation.
class TerrainShadersGLESTest : public TerrainSplatGLESTest
{
protected:
    void SetUp() override
    {
        TerrainSplatGLESTest::SetUp();
        // For each kind the add pass and base shaders precede the main one, which looks them up
        // while loading. The generation shader that SetUp of the parent loaded serves them as
        // well.
        for (const char* file : {"Terrain-Standard-AddPass.shader", "Terrain-Standard-Base.shader",
                                 "Terrain-Standard.shader", "Terrain-Specular-AddPass.shader",
                                 "Terrain-Specular-Base.shader", "Terrain-Specular.shader", "BlitCopy.shader"})
            LoadTerrainShader(file);
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        // The blit material is made on first use and kept; it goes with this test's shader.
        if (Material* blit = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy))
            DestroyObjectHighLevel(blit);
        ClearStaticMeshVertexFormats();
        TerrainSplatGLESTest::TearDown();
    }
    // Leaves the terrain active at the origin. A test that makes several has to switch off the
    // earlier ones, or they would be drawn in the same place.
    Terrain& MakeTerrain(Terrain::MaterialType type)
    {
        GameObject& go = NewGameObject("Terrain");
        m_GameObjects.push_back(&go);
        Terrain& terrain = AddComponent<Terrain>(go);
        terrain.SetMaterialType(type);
        terrain.SetTerrainData(PPtr<TerrainData>(m_Sample.data));
        terrain.m_HeightmapPixelError = 0.001f;
        return terrain;
    }
    static ColorRGBAf SpecColor(Material& material) { return material.GetColor(GetPropertyID("_SpecColor")); }
};

// How many pixels differ from the other picture by more than the tolerance in a channel, and by how much
// at most a channel of `pixels` stands below the other's.
struct PictureDifference
{
    int differing = 0;
    int darkest = 0;
};
// Walks the first picture and indexes the second alike, so both must have the same size; alpha is
// ignored. With a tolerance of 6, a channel of 90 against 100 counts the pixel and sets darkest to
// 10, while 110 against 100 counts it but leaves darkest alone. The tolerance has no influence on
// darkest.
PictureDifference Compare(const std::vector<shaderdraw::Pixel>& pixels, const std::vector<shaderdraw::Pixel>& other,
                          int tolerance)
{
    PictureDifference difference;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        bool differs = false;
        for (int channel = 0; channel < 3; ++channel)
        {
            const int delta = int(pixels[i][channel]) - int(other[i][channel]);
            differs |= std::abs(delta) > tolerance;
            difference.darkest = std::max(difference.darkest, -delta);
        }
        difference.differing += differs ? 1 : 0;
    }
    return difference;
}

TEST_F(TerrainShadersGLESTest, EachBuiltInShaderDrawsTheLayersWhereTheAlphamapPutsThemNearAndBeyondTheBasemapDistance)
{
    ASSERT_TRUE(IsInstancingSupported()) << "GLES 3 on Mesa instances";
    m_Time->Update();
    // The light leans 20 degrees off the vertical, so that the camera above sees no mirror image of it on flat
    // ground.
    MakeLight(1, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 50, 0),
              EulerToQuaternion(Vector3f(float(M_PI) * (90.0f - 20.0f) / 180.0f, 0.0f, 0.0f)));
    Camera& above = View(Vector3f(64.0f, 60.0f, 64.0f), 64.0f, true);
    IntermediateRendererManager* lists = GetIntermediateRendererManagerPtr();
    ASSERT_NE(nullptr, lists);
    auto frame = [&]() {
        std::vector<Pixel> pixels = Render(above);
        lists->ClearAll();
        return pixels;
    };
    auto expectLayers = [&](const std::vector<Pixel>& pixels, const char* what) {
        EXPECT_EQ(1, NearestLayer(At(pixels, 32, 32))) << what;
        for (const std::pair<int, int>& foot : {std::pair<int, int>{3, 3}, {60, 3}, {3, 60}, {60, 60}})
        {
            const Pixel& pixel = At(pixels, foot.first, foot.second);
            EXPECT_EQ(0, NearestLayer(pixel)) << what << " at " << foot.first << ", " << foot.second;
            EXPECT_GT(pixel[1], 100) << what << ": lit";
        }
    };
    struct Case
    {
        Terrain::MaterialType type;
        const char* basemapShader;
    };
    // Diffuse has to stay first: its pictures are stored and become the reference for the other
    // two kinds.
    const Case cases[] = {
        {Terrain::kMaterialBuiltinDiffuse, "Hidden/TerrainEngine/Splatmap/Diffuse-Base"},
        {Terrain::kMaterialBuiltinStandard, "Hidden/TerrainEngine/Splatmap/Standard-Base"},
        {Terrain::kMaterialBuiltinSpecular, "Hidden/TerrainEngine/Splatmap/Specular-Base"},
    };
    // One reference picture per way of drawing, indexed by the instanced flag, so instanced
    // pictures are compared only with instanced ones.
    std::vector<Pixel> diffuse[2];
    for (const Case& c : cases)
    {
        Terrain& terrain = MakeTerrain(c.type);
        // Without a highlight the specular terrain is the diffuse one.
        terrain.m_LegacySpecular = ColorRGBA32(0, 0, 0, 255);
        terrain.UpdateMaterials();
        Material* basemap = terrain.GetMaterialSet()->GetBasemapMaterial();
        ASSERT_NE(nullptr, basemap) << c.type;
        EXPECT_STREQ(c.basemapShader, basemap->GetShader()->GetName());
        for (bool instanced : {false, true})
        {
            const std::string what = std::string(basemap->GetShader()->GetName()) + (instanced ? ", instanced" : "");
            terrain.SetDrawInstanced(instanced);
            ASSERT_EQ(instanced, terrain.GetMaterialSet()->IsInstanced());
            // The same scene is drawn twice, once with every patch near and once with every patch
            // far, to put the splat passes and the basemap shader to the same test.
            terrain.m_SplatMapDistance = 1e6f;
            const std::vector<Pixel> near = frame();
            expectLayers(near, ("near, " + what).c_str());
            terrain.m_SplatMapDistance = 0.0f;
            expectLayers(frame(), ("far, " + what).c_str());

            if (c.type == Terrain::kMaterialBuiltinDiffuse)
                diffuse[instanced] = near;
            else
            {
                // Standard adds a narrow highlight on the diffuse colours; specular without its colour adds none.
                const PictureDifference difference = Compare(near, diffuse[instanced], 6);
                // A highlight can only add light, so no channel may be noticeably darker than in
                // the diffuse picture. The highlight may touch at most a fiftieth of the pixels,
                // 81 of 4096.
                EXPECT_LE(difference.darkest, 3) << what;
                EXPECT_LE(difference.differing, int(near.size()) / 50) << what;
            }
            if (c.type == Terrain::kMaterialBuiltinSpecular)
            {
                // The legacy grey highlight brightens the ground facing halfway between light and camera.
                terrain.m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
                terrain.UpdateMaterials();
                terrain.m_SplatMapDistance = 1e6f;
                // Now a clear change is wanted: more than a tenth of the pixels must differ by
                // over 20 levels, and still none may be darker.
                const PictureDifference difference = Compare(frame(), diffuse[instanced], 20);
                EXPECT_LE(difference.darkest, 3) << what;
                EXPECT_GT(difference.differing, int(near.size()) / 10) << what;
                // Puts the black highlight back, because the instanced turn that follows compares
                // its first picture with the diffuse one again.
                terrain.m_LegacySpecular = ColorRGBA32(0, 0, 0, 255);
                terrain.UpdateMaterials();
            }
        }
        terrain.SetDrawInstanced(false);
        // All the terrains lie at the origin. Left active, this one would be drawn together with
        // the next kind and spoil its pictures.
        terrain.GetGameObject().SetActive(false);
    }
}

TEST_F(TerrainShadersGLESTest, LegacySpecularValuesReachOnlyShadersThatTakeThemAndOnlyWithoutATemplate)
{
    using Flags = TerrainMaterialSet;
    TerrainData* data = m_Sample.data;
    Shader* specular = m_Mapper->FindShader("Nature/Terrain/Specular");
    ASSERT_NE(nullptr, specular);
    m_Set->Update(data, m_Diffuse, nullptr);
    // The diffuse shader has neither of the two properties, so the set records that it wrote none.
    EXPECT_EQ(0u, m_Set->GetPropertyFlags());

    // The colour's bytes become fractions of 255: 51, 102 and 153 give 0.2, 0.4 and 0.6. The flags
    // tell which properties were written, separately for the passes and the basemap material.
    m_Set->Update(data, specular, nullptr, false, nullptr, ColorRGBA32(51, 102, 153, 255), 0.25f);
    EXPECT_EQ(Flags::kPassSpecColor | Flags::kPassShininess | Flags::kBasemapSpecColor | Flags::kBasemapShininess,
              m_Set->GetPropertyFlags());
    for (Material* material : {m_Set->GetPassMaterial(0), m_Set->GetBasemapMaterial()})
    {
        ASSERT_NE(nullptr, material);
        const ColorRGBAf colour = SpecColor(*material);
        EXPECT_NEAR(0.2f, colour.r, 1e-5f);
        EXPECT_NEAR(0.4f, colour.g, 1e-5f);
        EXPECT_NEAR(0.6f, colour.b, 1e-5f);
        EXPECT_FLOAT_EQ(0.25f, material->GetFloat(GetPropertyID("_Shininess")));
    }

    // A template's own values win, and an edit of the template reaches the materials at the next update.
    Material* custom = Material::CreateMaterial(specular, 0);
    m_Layers.push_back(custom);
    custom->SetColor(GetPropertyID("_SpecColor"), ColorRGBAf(1, 0, 0, 1));
    // The same legacy values are passed as before, so red in the result can only come from the
    // template.
    m_Set->Update(data, specular, custom, false, nullptr, ColorRGBA32(51, 102, 153, 255), 0.25f);
    EXPECT_NEAR(1.0f, SpecColor(*m_Set->GetPassMaterial(0)).r, 1e-5f);
    EXPECT_NEAR(0.0f, SpecColor(*m_Set->GetPassMaterial(0)).b, 1e-5f);
    custom->SetColor(GetPropertyID("_SpecColor"), ColorRGBAf(0, 0, 1, 1));
    m_Set->Update(data, specular, custom, false, nullptr, ColorRGBA32(51, 102, 153, 255), 0.25f);
    for (Material* material : {m_Set->GetPassMaterial(0), m_Set->GetBasemapMaterial()})
    {
        EXPECT_NEAR(0.0f, SpecColor(*material).r, 1e-5f);
        EXPECT_NEAR(1.0f, SpecColor(*material).b, 1e-5f);
    }
}

TEST_F(TerrainShadersGLESTest, APassShaderThatTakesTheBaseMapGetsItAndTheKeptBaseMapsFollowTheTemplate)
{
    // The _MainTex property is what makes the set give a pass the base map; without it only the
    // basemap material would receive the texture.
    Shader* splat = TestShader("shader Test/SplatWithBasemap\ncommon ZorvaCommon.glsl\n"
                               "dependency BaseMapShader Hidden/TerrainEngine/Splatmap/Diffuse-Base\n"
                               "property _MainTex texture white 2\n"
                               "subshader\ntag SplatCount 4\npass\nzwrite 1\nztest 4\ncull 0\nvariant UnlitColor.glsl\n",
                               "content/player/shaders");
    splat->GetDependencies().push_back(PPtr<Shader>(m_DiffuseBase));
    TerrainData& data = *m_Sample.data;
    Material* first = Material::CreateMaterial(splat, 0);
    Material* second = Material::CreateMaterial(splat, 0);
    m_Layers.push_back(first);
    m_Layers.push_back(second);
    m_Set->Update(&data, splat, first);
    m_Set->RegisterBasemapUser(data);
    m_Set->Update(&data, splat, first);
    EXPECT_EQ(uint32_t(TerrainMaterialSet::kPassMainTex), m_Set->GetPropertyFlags());
    const SplatDatabase& splats = data.GetSplatDatabase();
    ASSERT_EQ(1u, splats.GetBasemapEntries().size());
    Texture* generated = splats.GetBasemapEntries()[0].basemaps[0].texture;
    ASSERT_NE(nullptr, generated);
    EXPECT_EQ(generated, m_Set->GetPassMaterial(0)->GetTexture(GetPropertyID("_MainTex")));
    EXPECT_EQ(generated, m_Set->GetBasemapMaterial()->GetTexture(GetPropertyID("_MainTex")));

    // Another template: the set lets the first pair's base maps go and keeps the new pair's, in one update.
    m_Set->Update(&data, splat, second);
    ASSERT_EQ(1u, splats.GetBasemapEntries().size());
    EXPECT_EQ(second, splats.GetBasemapEntries()[0].templateMaterial);
    EXPECT_EQ(1, splats.GetBasemapEntries()[0].referenceCount);
    EXPECT_TRUE(m_Set->IsBasemapUserCurrent());
    m_Set->UnregisterBasemapUser(data);
    EXPECT_TRUE(splats.GetBasemapEntries().empty());
}

// Detects writes by address. While someone else holds a material's shared data, writing makes the
// material take a copy, so an unchanged pointer means that nothing was written.
TEST_F(TerrainShadersGLESTest, AnUpdateThatChangesNothingLeavesEveryPassSharedAndAChangedLayerRewritesOnlyItsPass)
{
    TerrainData* data = m_Sample.data;
    AddLayers(5);
    Shader* specular = m_Mapper->FindShader("Nature/Terrain/Specular");
    m_Set->Update(data, specular, nullptr, true);
    ASSERT_EQ(2, m_Set->GetPassCount());
    // Render nodes hold the passes' data through a frame: any write would copy it.
    std::vector<Material*> materials = {m_Set->GetPassMaterial(0), m_Set->GetPassMaterial(1),
                                        m_Set->GetBasemapMaterial()};
    // The references are kept to the end of the test. They force the copy on a write, and they
    // also keep the old blocks allocated, so a new block can't turn up at an old address and hide
    // a change.
    std::vector<SharedMaterialData*> held;
    for (Material* material : materials)
        held.push_back(material->AcquireSharedMaterialData());
    // Gives its reference back at once, as the pointer serves only for comparison and is not read
    // through.
    auto current = [&](size_t i) {
        SharedMaterialData* shared = materials[i]->AcquireSharedMaterialData();
        shared->Release();
        return shared;
    };
    m_Set->Update(data, specular, nullptr, true);
    for (size_t i = 0; i < materials.size(); ++i)
        EXPECT_EQ(held[i], current(i)) << "material " << i;

    // The sixth layer (the second pass's second) gets another tiling.
    TerrainLayer* layer = static_cast<TerrainLayer*>(m_Layers[3]);
    // m_Layers[3] is the sixth layer, index 5, which is slot 1 of pass 1. The terrain's 128 units
    // divided by the tile size give the new tiling, 4 by 2, and the materials of the first pass
    // and the basemap must stay untouched.
    layer->m_TileSize = Vector2f(32.0f, 64.0f);
    m_Set->Update(data, specular, nullptr, true);
    EXPECT_EQ(held[0], current(0));
    EXPECT_NE(held[1], current(1));
    EXPECT_EQ(held[2], current(2));
    const Vector4f tiling = materials[1]->GetTextureScaleAndOffset(GetSplatMaterialProperties()->splats[1]);
    EXPECT_FLOAT_EQ(128.0f / 32.0f, tiling.x);
    EXPECT_FLOAT_EQ(128.0f / 64.0f, tiling.y);
    for (SharedMaterialData* shared : held)
        shared->Release();
}
} // namespace
