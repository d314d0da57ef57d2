/*
 * Builds a small picture-in-picture: a camera renders the board into a texture, and a quad with a
 * material showing that texture stands in the main view. MakeBoardView creates the texture first,
 * since both the camera and the material refer to it, and the mesh and material before the quad's
 * renderer that uses them. Each asset is put into `made` as soon as it exists, so
 * DestroyBoardViewAssets can release a partly filled set as well.
 */
#include "Tools/build-player-data/BoardViewSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

#include <cstdio>

bool MakeBoardView(const std::vector<BuiltinShaderSource>& shaders, std::vector<Object*>& objects,
                   BoardViewAssets& made)
{
    // Looked up before anything is created, so without the shader both `objects` and `made` are
    // left as they were.
    Shader* shader = FindBuiltinShader(shaders, board_view::kShaderFileID);
    if (shader == nullptr)
    {
        std::fprintf(stderr, "zorva-build-player-data: no board view shader in the built-in shaders\n");
        return false;
    }
    made.texture = CreateObjectFromCode<RenderTexture>();
    made.texture->SetName("BoardView");
    made.texture->SetWidth(board_view::kTextureSize);
    made.texture->SetHeight(board_view::kTextureSize);
    objects.push_back(made.texture);

    GameObject& cameraObject = CreateGameObject("Board_Camera", "Transform", nullptr);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(Vector3f(board_view::kCameraX, board_view::kCameraY, -10.0f));
    Camera* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
        return false;
    camera->SetOrthographic(true);
    // This is half the height: 1.5 shows 3 units, and the square texture makes the width 3 too.
    // The picture therefore covers x from -0.5 to 2.5 and y from -1 to 2.
    camera->SetOrthographicSize(board_view::kCameraSize);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(
        ColorRGBAf(board_view::kBackground[0], board_view::kBackground[1], board_view::kBackground[2], 1.0f));
    camera->SetDepth(-1.0f);
    camera->SetTargetTexture(made.texture);
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    objects.push_back(camera);

    made.quad = CreateObjectFromCode<Mesh>();
    made.quad->SetName("BoardViewQuad");
    const float half = 0.5f * board_view::kQuadSide;
    const Vector3f corners[4] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // Both triangles run clockwise when seen from negative z, the side the main camera looks from.
    // The corner at the lower left has UV (0, 0), which keeps the picture upright.
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    made.quad->SetVertices(corners, 4);
    made.quad->SetUVs(0, uvs, 2, 4);
    made.quad->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    made.quad->RecalculateBounds();
    objects.push_back(made.quad);

    made.material = Material::CreateMaterial(shader, 0);
    made.material->SetName("BoardView");
    // The shader is not parsed here: the texture goes into the saved properties directly.
    made.material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture.SetInstanceID(
        made.texture->GetInstanceID());
    objects.push_back(made.material);

    GameObject& quadObject = CreateGameObject("Board_View", "Transform", nullptr);
    Transform& quadTransform = *quadObject.QueryComponent<Transform>();
    // A board point shrinks by 1.8 / 3 = 0.6 around the quad's centre: board (0, 0) lies (-1,
    // -0.5) from the camera's centre and so appears at (1.6 - 0.6, 4.3 - 0.3) = (1.0, 4.0).
    quadTransform.SetLocalPosition(Vector3f(board_view::kQuadX, board_view::kQuadY, board_view::kQuadZ));
    MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(quadObject, TypeOf<MeshFilter>(), nullptr, nullptr));
    Renderer* renderer = static_cast<Renderer*>(AddComponent(quadObject, TypeOf<MeshRenderer>(), nullptr, nullptr));
    if (filter == nullptr || renderer == nullptr)
        return false;
    filter->SetSharedMesh(made.quad);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(made.material->GetInstanceID(), 0);
    objects.push_back(&quadObject);
    objects.push_back(&quadTransform);
    objects.push_back(filter);
    objects.push_back(renderer);
    return true;
}

void DestroyBoardViewAssets(BoardViewAssets& made)
{
    // The material goes before the texture it refers to. Members still null after an early failure
    // are skipped.
    for (Object* asset :
         {static_cast<Object*>(made.material), static_cast<Object*>(made.quad), static_cast<Object*>(made.texture)})
        if (asset != nullptr)
            DestroyObjectHighLevel(asset);
    // Clearing the pointers makes a second call harmless. The `objects` list filled by
    // MakeBoardView is not touched and still holds the old pointers.
    made = BoardViewAssets();
}
