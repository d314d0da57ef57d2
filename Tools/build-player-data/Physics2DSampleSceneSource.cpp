/*
 * Builds a 2D physics scene of sprites: a ground, a falling body, a sleeping body, a box and a
 * hanging chain of hinged links. Each part starts as a sprite object, and AddBody and AddSpriteBox
 * then add physics to it. Both accept a null game object and report failure, so a failed step
 * passes through nested calls to one later test. Created objects are appended to `objects` as the
 * build goes, and they stay there if a later step fails.
 */
#include "Tools/build-player-data/Physics2DSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/SampleSkeletonSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace
{
// A game object at (x, y) scaled to `width` along x, drawn with the sprite; null when the renderer cannot be
// added.
GameObject* AddSpriteObject(const char* name, float x, float y, float width, Sprite& sprite, Material& material,
                            std::vector<Object*>& objects)
{
    // The game object and its transform are listed before the renderer is tried, so a null result
    // still leaves these two in `objects`.
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(x, y, 0.0f));
    // Only x is stretched, so a width of 1 keeps the sprite's own shape and a larger one makes a
    // wide strip of the same height.
    transform.SetLocalScale(Vector3f(width, 1.0f, 1.0f));
    objects.push_back(&go);
    objects.push_back(&transform);
    auto* renderer = static_cast<SpriteRenderer*>(AddComponent(go, TypeOf<SpriteRenderer>(), nullptr, nullptr));
    if (renderer == nullptr)
        return nullptr;
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    renderer->SetSprite(sprite.GetInstanceID());
    objects.push_back(renderer);
    return &go;
}

Rigidbody2D* AddBody(GameObject* go, int bodyType, std::vector<Object*>& objects)
{
    // A null `go` gives null instead of a crash, which lets callers pass AddSpriteObject's result
    // straight in.
    auto* body = go != nullptr ? static_cast<Rigidbody2D*>(AddComponent(*go, TypeOf<Rigidbody2D>(), nullptr, nullptr))
                               : nullptr;
    if (body == nullptr)
        return nullptr;
    body->SetBodyType(bodyType);
    objects.push_back(body);
    return body;
}

// A box collider the size of the sprite's square.
bool AddSpriteBox(GameObject* go, std::vector<Object*>& objects)
{
    auto* box = go != nullptr ? static_cast<BoxCollider2D*>(AddComponent(*go, TypeOf<BoxCollider2D>(), nullptr, nullptr))
                              : nullptr;
    if (box == nullptr)
        return false;
    namespace scene = physics2d_sample_scene;
    // The size is that of the unscaled sprite. The ground's stretch comes from its transform, so
    // it needs no size of its own here.
    box->SetSize(Vector2f(scene::kSpriteSize, scene::kSpriteSize));
    objects.push_back(box);
    return true;
}
// The hanging chain; each link's hinge sits at its top edge, joined to the link above (the first to the world).
bool AddChain(Material& material, std::vector<Object*>& objects, std::vector<Object*>& made)
{
    namespace scene = physics2d_sample_scene;
    // The body of the previous link. It stays null for the first link, whose hinge is therefore
    // given no connected body.
    Rigidbody2D* above = nullptr;
    for (int i = 0; i < scene::kChainLinks; ++i)
    {
        const std::string name = "ChainLink" + std::to_string(i);
        // Each link has its own sprite and colour, so kChainColours needs at least kChainLinks
        // entries.
        Sprite* sprite = AddFlatSprite(("physics2d-chain-" + std::to_string(i)).c_str(), scene::kChainColours[i],
                                       scene::kSpriteSide, scene::kPixelsPerUnit, objects, made);
        if (sprite == nullptr)
            return false;
        // Centres lie 0.5, 1.5, 2.5 and so on sprite sizes below the anchor height. The first
        // link's top edge is thus at the anchor, and each later one's top edge meets the bottom
        // edge of the link above.
        const float y = scene::kChainAnchorY - (float(i) + 0.5f) * scene::kSpriteSize;
        GameObject* go = AddSpriteObject(name.c_str(), scene::kChainX, y, 1.0f, *sprite, material, objects);
        Rigidbody2D* body = AddBody(go, kRigidbodyDynamic, objects);
        auto* hinge = body != nullptr
                          ? static_cast<HingeJoint2D*>(AddComponent(*go, TypeOf<HingeJoint2D>(), nullptr, nullptr))
                          : nullptr;
        // A hinge exists only if the body does, and a body only if the game object does, so this
        // one test covers all three.
        if (hinge == nullptr)
            return false;
        // Half a sprite above the link's centre, in its local space. The links have scale 1, so
        // this is the top edge and must change together with the spacing above.
        hinge->SetAnchor(Vector2f(0.0f, scene::kSpriteSize * 0.5f));
        if (above != nullptr)
            hinge->SetConnectedBody(above->GetInstanceID());
        objects.push_back(hinge);
        above = body;
    }
    return true;
}
} // namespace

bool MakePhysics2DSampleScene(const std::string&, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    namespace scene = physics2d_sample_scene;
    MonoScript* probeScript = FindScript(scripts, "Sample.Physics2DProbe");
    if (probeScript == nullptr || spriteShader == nullptr)
    {
        error = "no probe script or sprite shader for the 2D physics sample";
        return false;
    }
    if (!AddSampleCamera("Physics2D_Camera", scene::kCameraSize, scene::kBackground, objects, error))
        return false;
    // One material serves all the sprites, chain included; the colours come from the sprites.
    Material* material = Material::CreateMaterial(spriteShader, 0);
    material->SetName("Physics2DSprites");
    made.push_back(material);
    objects.push_back(material);
    Sprite* falling = AddFlatSprite("physics2d-falling", scene::kFallingColour, scene::kSpriteSide,
                                    scene::kPixelsPerUnit, objects, made);
    Sprite* sleeping = AddFlatSprite("physics2d-sleeping", scene::kSleepingColour, scene::kSpriteSide,
                                     scene::kPixelsPerUnit, objects, made);
    Sprite* ground = AddFlatSprite("physics2d-ground", scene::kGroundColour, scene::kSpriteSide, scene::kPixelsPerUnit,
                                   objects, made);
    Sprite* box = AddFlatSprite("physics2d-box", scene::kBoxColour, scene::kSpriteSide, scene::kPixelsPerUnit, objects,
                                made);
    if (falling == nullptr || sleeping == nullptr || ground == nullptr || box == nullptr)
    {
        error = "cannot make the 2D physics sample's sprites";
        return false;
    }
    // The ground gets a collider but no body, so it stays in place while the box can land on it.
    const bool groundBox = AddSpriteBox(
        AddSpriteObject("Ground", 0.0f, scene::kGroundY, scene::kGroundWidth, *ground, *material, objects), objects);
    // The falling and sleeping objects get a body but no collider, so they do not touch the ground
    // or the box.
    Rigidbody2D* fallingBody = AddBody(
        AddSpriteObject("Falling", scene::kFallingX, scene::kStartY, 1.0f, *falling, *material, objects),
        kRigidbodyDynamic, objects);
    Rigidbody2D* sleepingBody = AddBody(
        AddSpriteObject("Sleeping", scene::kSleepingX, scene::kStartY, 1.0f, *sleeping, *material, objects),
        kRigidbodyDynamic, objects);
    GameObject* boxObject = AddSpriteObject("Box", scene::kBoxX, scene::kBoxStartY, 1.0f, *box, *material, objects);
    // The box gets its body first and then its collider, and a failed body skips the collider.
    // Past this test both body pointers and boxObject are known to be non-null, which the calls
    // below rely on.
    if (!groundBox || fallingBody == nullptr || sleepingBody == nullptr ||
        AddBody(boxObject, kRigidbodyDynamic, objects) == nullptr || !AddSpriteBox(boxObject, objects))
    {
        error = "cannot add the 2D physics sample's bodies";
        return false;
    }
    if (!AddChain(*material, objects, made))
    {
        error = "cannot add the 2D physics sample's chain";
        return false;
    }
    // Sleeping mode 2: the body starts asleep, so gravity does not move it until something wakes it.
    sleepingBody->SetSleepMode(2);
    // Only the falling body and the box carry the probe. If the first script cannot be added, the
    // second is not tried.
    return AddScript<ZorvaEngine::MonoBehaviour>(fallingBody->GetGameObject(), *probeScript, objects, error) != nullptr &&
           AddScript<ZorvaEngine::MonoBehaviour>(*boxObject, *probeScript, objects, error) != nullptr;
}
