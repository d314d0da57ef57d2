// The forward loop's pass choice as a table: vertex-lit objects draw "ALWAYS" with "VERTEX" or, lightmapped,
// "VERTEXLM"; forward objects "ALWAYS" and "FORWARDBASE", never "FORWARDADD" without an additive light; a
// material that disabled a pass type draws nothing for it; and the item flags (first pass, several passes).

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One sub-shader with a pass of each light mode the forward loop chooses from.
const char* const kPassTypesShader = "shader Test/Pass Types\n"
                                     "common ZorvaCommon.glsl\n"
                                     "property _Color color 1 1 1 1\n"
                                     "subshader\n"
                                     "pass A\nvariant Clear.glsl\n"
                                     "pass V\ntag LightMode Vertex\nvariant Clear.glsl\n"
                                     "pass VLM\ntag LightMode VertexLM\nvariant Clear.glsl\n"
                                     "pass FB\ntag LightMode ForwardBase\nvariant Clear.glsl\n"
                                     "pass FA\ntag LightMode ForwardAdd\nvariant Clear.glsl\n";

// One row of the table: how the quad is set up, and the pass types its items must have, in draw
// order.
struct ChoiceCase
{
    const char* name;
    int32_t renderingPath;
    bool lightmapped;
    // Light mode tag to switch off on the material, or null to leave every pass type on.
    const char* disabledPass;
    std::vector<int32_t> passTypes;
};

class ForwardPassChoiceTest : public RenderLoopGLESTest
{
protected:
    // Builds the shader from the source text above and adds it to m_Objects. The test calls this
    // once, so all rows share one shader and differ only in their material, path and lightmap.
    Shader* PassTypesShader()
    {
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromSource(kPassTypesShader, std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders",
                                          shadertest::Es3Targets(), built, error))
            << error;
        Shader* shader = shadertest::LoadBuilt(built);
        m_Objects.push_back(shader);
        return shader;
    }
};

TEST_F(ForwardPassChoiceTest, PassesChosenByPathLightmapsAndDisabledTypes)
{
    // A lightmap changes the choice on path 0 only: VertexLM replaces Vertex there, while path 1
    // keeps ForwardBase either way.
    const ChoiceCase cases[] = {
        {"vertex-lit", 0, false, nullptr, {kPassAlways, kPassVertex}},
        {"vertex-lit lightmapped", 0, true, nullptr, {kPassAlways, kPassVertexLM}},
        {"forward", 1, false, nullptr, {kPassAlways, kPassForwardBase}},
        {"forward lightmapped", 1, true, nullptr, {kPassAlways, kPassForwardBase}},
        {"forward base disabled", 1, false, "FORWARDBASE", {kPassAlways}},
        {"always disabled", 0, false, "ALWAYS", {kPassVertex}},
    };
    Shader* shader = PassTypesShader();
    for (const ChoiceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        // A new material for each row, so a pass type disabled in one row cannot carry over into
        // the next.
        Material* material = Material::CreateMaterial(shader, 0);
        // Inserted at the front so that materials stay ahead of the shader they use, which was
        // pushed first.
        m_Objects.insert(m_Objects.begin(), material);
        if (c.disabledPass != nullptr)
        {
            SharedMaterialData* data = material->AcquireSharedMaterialData();
            data->m_DisabledPasses.push_back(GetShaderTagID(c.disabledPass));
            data->Release();
        }
        MeshRenderer& renderer = MakeQuad("Tile", Vector3f(0, 0, 0), {material});
        if (c.lightmapped)
            renderer.SetLightmapIndex(0, 0);
        GetRendererScene().ApplyPendingChanges();
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
        CullResults results;
        camera.Cull(results);
        // Set after the cull, so the row's path replaces the one in the cull results;
        // PrepareForRendering is given the same value.
        results.parameters.renderingPath = c.renderingPath;
        RenderLoopHolder holder;
        CreateRenderLoopContext(camera, results.PrepareForRendering(c.renderingPath), holder);
        SetupRenderLoopSorting(holder, false);
        BuildRenderObjectLists(*holder.context, results);
        ForwardShaderRenderLoop* loop =
            PrepareForwardShaderRenderLoop(*holder.context, holder.context->opaqueObjects, results, true, false);
        // The items are sorted behind this fence, so their order may be read only once it has
        // completed.
        CompleteFence(loop->sortFence);
        std::vector<int32_t> types;
        for (const ForwardPassItem& item : loop->passItems)
            types.push_back(item.GetPassType());
        // Compares order as well as content: a swapped, missing or extra pass fails.
        EXPECT_EQ(c.passTypes, types);
        for (size_t i = 0; i < loop->passItems.size(); ++i)
        {
            const uint32_t flags = loop->passItems[i].flags;
            // Only the quad's first item carries the first-pass flag. The several-passes flag
            // counts passes drawn, not passes in the shader: with "ALWAYS" disabled one Vertex
            // item is left, which is first but not multi-pass.
            EXPECT_EQ(i == 0, (flags & kForwardItemFirstPass) != 0);
            EXPECT_EQ(c.passTypes.size() >= 2, (flags & kForwardItemMultiPass) != 0);
        }
        // The loop keeps a pointer to its context, so it is released before the context is.
        loop->Release();
        ReleaseRenderLoopContext(holder);
        // The scene is emptied after each row; otherwise the next cull would also find this row's
        // quad and its items would join the list.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}
} // namespace
