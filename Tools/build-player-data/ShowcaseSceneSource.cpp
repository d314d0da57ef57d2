/*
 * Builds the generated part of a scene in a fixed order: sprite mask, board view, button
 * character, UI screen, unit skeleton and time tile, stopping at the first step that fails. What
 * is built goes into the caller's `objects` list for writing, while the assets made along the way
 * are also remembered in members, which the destructor uses to destroy them. An instance therefore
 * has to outlive the writing of the scene.
 */
#include "Tools/build-player-data/ShowcaseSceneSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"
#include "Tools/build-player-data/SpriteMaskSampleSource.h"

using namespace showcase_scene;

ShowcaseObjects::~ShowcaseObjects()
{
    // Newest first: the time tile's material goes before the quad that was made ahead of it.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroyObjectHighLevel(*it);
    DestroySpriteMaskSampleAssets(m_MaskAssets);
    DestroyBoardViewAssets(m_BoardView);
}

bool ShowcaseObjects::Add(const std::string& content, const std::vector<std::pair<int64_t, Object*>>& scripts,
                          const std::vector<BuiltinShaderSource>& shaders, Shader* spriteShader, Shader* maskShader,
                          Object* font, Transform& firstRow, std::vector<Object*>& objects, std::string& error)
{
    if (!MakeSpriteMaskSample(firstRow, spriteShader, maskShader, objects, m_MaskAssets, error))
        return false;
    // The mask sample hands its assets back in a vector of their own; the scene's list gets them
    // here and the destructor uses the same vector.
    objects.insert(objects.end(), m_MaskAssets.begin(), m_MaskAssets.end());
    if (!MakeBoardView(shaders, objects, m_BoardView))
    {
        error = "cannot make the board view";
        return false;
    }
    // The sample UI screen over the scene, with the sprites and the atlas it draws from and its button's
    // character; then the sample unit skeleton left of the board.
    Zorva::Kits::Skeletons::SkeletonDataAsset* buttonCharacter =
        m_Skeletons.MakeAsset(content, "button", spriteShader, scripts, objects, error);
    // The && chain stops at the first null or false, so `error` is left as that step set it.
    // Objects appended by earlier steps stay in the list on failure.
    return buttonCharacter != nullptr && m_Screen.Add(content, scripts, font, buttonCharacter, objects, error) &&
           m_Skeletons.Add(content, spriteShader, scripts, objects, error) &&
           AddTimeTile(FindBuiltinShader(shaders, kTimeShaderFileID), objects, error);
}

bool ShowcaseObjects::AddTimeTile(Shader* shader, std::vector<Object*>& objects, std::string& error)
{
    if (shader == nullptr)
    {
        error = "no time-colour shader in the built-in shaders";
        return false;
    }
    Mesh* quad = CreateObjectFromCode<Mesh>();
    quad->SetName("TimeTile");
    // Remembered at once, so a failure further down still leaves the quad to the destructor.
    m_Made.push_back(quad);
    const float half = 0.5f * kTimeTileSide;
    const Vector3f corners[4] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    // The corners run anticlockwise from the lower left, the indices clockwise: 0, 2, 1 goes lower
    // left, upper right, lower right.
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    quad->SetVertices(corners, 4);
    quad->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    quad->RecalculateBounds();
    Material* material = Material::CreateMaterial(shader, 0);
    material->SetName("TimeTile");
    m_Made.push_back(material);

    GameObject& tile = CreateGameObject("TimeTile", "Transform", nullptr);
    Transform& transform = *tile.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(kTimeTileX, kTimeTileY, 0.0f));
    auto* filter = static_cast<MeshFilter*>(AddComponent(tile, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(tile, TypeOf<MeshRenderer>(), nullptr, nullptr));
    // Listed before the component check, so the tile is in the scene's list even when this method
    // fails.
    objects.insert(objects.end(), {&tile, &transform});
    if (filter == nullptr || renderer == nullptr)
    {
        error = "cannot add the time tile's mesh renderer";
        return false;
    }
    filter->SetSharedMesh(quad);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    objects.insert(objects.end(), {filter, renderer, quad, material});
    return true;
}
