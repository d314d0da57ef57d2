/*
 * Checks the order in which modules and their classes reach the class registry, and parts of the
 * "Core" requirement table. ModuleOrder holds the expected order by hand: the first test flattens
 * it into class names and compares them with the registry's own list, and the second reduces it to
 * module names and compares those with the registration list. IsModuleName keeps types registered
 * under other module names out of the comparison. The third test reads the requirement table
 * directly. The lists are compared element by element, so a change of registration order needs the
 * same change in these tables.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
// Adds nothing to EngineTest; it gives the tests below their own suite name on top of the shared
// set-up.
class ModuleRegistrationTest : public EngineTest
{
};

// The engine's class registration order: the first "Core" group, then the module entries. Classes that are
// not part of this program are skipped when comparing; the order of the rest must hold.
const char* const kFirstCoreGroup[] = {"LevelGameManager", "GlobalGameManager",  "ResourceManager",
                                       "GameManager",      "ScriptMapper",       "EditorExtension",
                                       "NamedObject",      "DelayedCallManager", "CGProgram",
                                       "HaloLayer",        "BuildSettings",      "RuntimeInitializeOnLoadManager",
                                       "MonoScript",       "PlayerSettings",     "MonoManager",
                                       "TagManager",       "InputManager",       "TimeManager"};

// One module's expected classes. The order inside `classes` matters as much as the order of the
// entries, because both end up in one flat list that is compared with the registry.
struct ModuleClasses
{
    // Used for the ordering check in the second test and nowhere else; class and module names are
    // compared in the order the entries are written, not sorted by this number.
    int position; // 1..55 in the module list; the positions between belong to modules without classes
    const char* module;
    std::vector<const char*> classes;
};

// Returns one shared table, built on the first call. The entries must stay in ascending position,
// with "Core" last although its first group of classes is registered before the other modules;
// that group is kept apart in kFirstCoreGroup.
const std::vector<ModuleClasses>& ModuleOrder()
{
    static const std::vector<ModuleClasses> order = {
        {1, "ParticleSystem", {"ParticleSystem", "ParticleSystemRenderer", "ParticleSystemForceField"}},
        {2,
         "Animation",
         {"AimConstraint", "AnimationClip", "Animator", "AnimatorOverrideController", "Avatar", "AvatarMask",
          "PositionConstraint", "RotationConstraint", "ScaleConstraint", "LookAtConstraint", "Motion",
          "ParentConstraint", "RuntimeAnimatorController", "Animation", "AnimatorController", "IConstraint"}},
        {3, "UI", {"Canvas", "CanvasGroup", "CanvasRenderer"}},
        {7, "AI", {"NavMeshAgent", "NavMeshObstacle", "OffMeshLink", "NavMeshData", "NavMeshProjectSettings", "NavMeshSettings"}},
        {9, "AssetBundle", {"AssetBundle", "AssetBundleManifest"}},
        {10,
         "Audio",
         {"AudioClip", "AudioBehaviour", "AudioListener", "AudioSource", "AudioReverbZone", "AudioLowPassFilter",
          "AudioHighPassFilter", "AudioDistortionFilter", "AudioEchoFilter", "AudioChorusFilter", "AudioReverbFilter",
          "WebCamTexture", "AudioMixer", "AudioMixerSnapshot", "AudioMixerGroup", "AudioManager", "SampleClip",
          "AudioFilter", "BaseVideoTexture"}},
        {11, "Cloth", {"Cloth"}},
        {13, "Director", {"PlayableDirector"}},
        {16, "Grid", {"Grid", "GridLayout"}},
        {22, "Localization", {"LocalizationAsset"}},
        {24,
         "Physics",
         {"PhysicMaterial", "Rigidbody", "Collider", "CharacterController", "MeshCollider", "CapsuleCollider",
          "BoxCollider", "SphereCollider", "ConstantForce", "Joint", "HingeJoint", "SpringJoint", "FixedJoint",
          "CharacterJoint", "ConfigurableJoint", "PhysicsManager"}},
        {25, "Physics2D", {"Rigidbody2D",       "Collider2D",
                           "CircleCollider2D",  "CapsuleCollider2D",
                           "EdgeCollider2D",    "BoxCollider2D",
                           "PolygonCollider2D", "CompositeCollider2D",
                           "Joint2D",           "AnchoredJoint2D",
                           "SpringJoint2D",     "DistanceJoint2D",
                           "FrictionJoint2D",   "HingeJoint2D",
                           "RelativeJoint2D",   "SliderJoint2D",
                           "TargetJoint2D",     "FixedJoint2D",
                           "WheelJoint2D",      "Effector2D",
                           "AreaEffector2D",    "BuoyancyEffector2D",
                           "PointEffector2D",   "PlatformEffector2D",
                           "SurfaceEffector2D", "PhysicsUpdateBehaviour2D",
                           "ConstantForce2D",   "PhysicsMaterial2D",
                           "Physics2DSettings"}},
        {29, "SpriteMask", {"SpriteMask"}},
        {30, "SpriteShape", {"SpriteShapeRenderer"}},
        {31, "Streaming", {"StreamingController", "StreamingManager"}},
        {33, "Substance", {"ProceduralMaterial", "ProceduralTexture"}},
        {35, "Terrain", {"Terrain", "Tree", "SpeedTreeWindAsset", "TerrainData", "TerrainLayer"}},
        {36, "TerrainPhysics", {"TerrainCollider"}},
        {38, "TextRendering", {"GUIText", "TextMesh", "Font"}},
        {39, "Tilemap", {"Tilemap", "TilemapRenderer", "TilemapCollider2D"}},
        {41, "Umbra", {"OcclusionCullingSettings", "OcclusionCullingData"}},
        {43, "ZorvaConnect", {"ZorvaConnectSettings"}},
        {50, "VFX", {"VisualEffectAsset", "VisualEffect", "VFXRenderer", "VFXManager"}},
        {51, "Vehicles", {"WheelCollider"}},
        {52, "Video", {"VideoClip", "VideoPlayer"}},
        {53, "Wind", {"WindZone"}},
        {55,
         "Core",
         {"Camera",
          "FlareLayer",
          "ReflectionProbe",
          "BillboardAsset",
          "BillboardRenderer",
          "LightmapSettings",
          "LightProbes",
          "QualitySettings",
          "TrailRenderer",
          "LineRenderer",
          "Renderer",
          "RenderSettings",
          "Shader",
          "Material",
          "OcclusionPortal",
          "OcclusionArea",
          "Flare",
          "LensFlare",
          "Projector",
          "Light",
          "Skybox",
          "MeshFilter",
          "Halo",
          "LightProbeProxyVolume",
          "SkinnedMeshRenderer",
          "MeshRenderer",
          "GraphicsSettings",
          "LODGroup",
          "LightProbeGroup",
          "Mesh",
          "Texture",
          "Texture2D",
          "Cubemap",
          "Texture3D",
          "Texture2DArray",
          "CubemapArray",
          "SparseTexture",
          "RenderTexture",
          "CustomRenderTexture",
          "GUIElement",
          "GUITexture",
          "GUILayer",
          "Behaviour",
          "Component",
          "GameObject",
          "MonoBehaviour",
          "TextAsset",
          "ShaderVariantCollection",
          "ComputeShader",
          "LowerResBlitTexture",
          "PreloadData",
          "RectTransform",
          "Transform",
          "SpriteRenderer",
          "Sprite",
          "SortingGroup",
          "SpriteAtlas"}},
    };
    return order;
}

// Compares the text of the names, not the pointers, so it does not matter where the registry's
// string is stored. A module that has no entry in ModuleOrder counts as unknown here, and its
// classes are then left out of the registered list.
bool IsModuleName(const char* module)
{
    for (const ModuleClasses& entry : ModuleOrder())
        if (std::strcmp(entry.module, module) == 0)
            return true;
    return false;
}

// Builds the expected list from the tables and the actual one from the registry, then compares
// them as whole vectors. A class that changes place, changes module or is missing from the tables
// makes the test fail.
TEST_F(ModuleRegistrationTest, ClassesRegisterInTheEngineOrderUnderTheirModules)
{
    // "Object" is expected without a lookup, so it has to be the first class registered under a
    // module that IsModuleName knows.
    std::vector<std::string> expected = {"Object"};
    const TypeManager& registry = TypeManager::Get();
    // A name the registry does not find is left out of the expected list as well, so a program
    // with fewer classes still passes as long as the remaining ones keep their relative order.
    for (const char* name : kFirstCoreGroup)
        if (const RuntimeType* type = registry.FindTypeByName(name))
        {
            // A non-fatal check: a wrong module is reported with the class name, and the loop goes
            // on to collect the remaining names.
            EXPECT_STREQ("Core", type->module) << name;
            expected.push_back(name);
        }
    // The "Core" entry comes last here, so its second group of classes follows those of the other
    // modules. For example "Canvas" (UI, position 3) must be registered before "Camera" (Core,
    // position 55).
    for (const ModuleClasses& entry : ModuleOrder())
        for (const char* name : entry.classes)
            if (const RuntimeType* type = registry.FindTypeByName(name))
            {
                EXPECT_STREQ(entry.module, type->module) << name;
                expected.push_back(name);
            }

    // Every class of an engine module, in the order the registry received them (test classes aside).
    std::vector<std::string> registered;
    // This direction catches classes the tables do not know: one registered under a listed module
    // but absent from the tables makes `registered` longer than `expected`. A new engine class
    // therefore needs its name added at the right place above.
    for (const RuntimeType* type : registry.GetTypesInRegistrationOrder())
        if (IsModuleName(type->module))
            registered.push_back(type->className);
    EXPECT_EQ(expected, registered);
    // "undefined" is not a name in ModuleOrder, so a type registered under it, such as int, drops
    // out of the list built above.
    EXPECT_STREQ("undefined", TypeOf<int>()->module);
    EXPECT_EQ(nullptr, TypeOf<float>()->factory);
}

// Covers the two opposite orders: the requirement tables must begin with the one from "Core",
// while the class-registration list must end with "Core".
TEST_F(ModuleRegistrationTest, ModulesRegisterCoreFirstAndTheirClassesCoreLast)
{
    EXPECT_TRUE(IsCoreModuleLoaded());
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    // Fatal on purpose, since the next check reads element 0, which does not exist in an empty
    // list.
    ASSERT_GE(events.requirementTables.size(), 1u);
    // Compares the addresses of the pair arrays, not their contents, so the first published table
    // must point at the very array GetCoreComponentRequirements returns; an equal copy would fail.
    EXPECT_EQ(GetCoreComponentRequirements().pairs,
              static_cast<const ComponentRequirementTable*>(events.requirementTables[0])->pairs);

    // The entries with classes, in the order of their positions.
    std::vector<std::string> expected;
    // Starting at 0 makes the smallest accepted position 1.
    int previous = 0;
    for (const ModuleClasses& entry : ModuleOrder())
    {
        // Checks the test's own table before it is used: positions must rise strictly, so 3
        // followed by 7 passes, while a repeated or swapped position stops the test.
        ASSERT_LT(previous, entry.position);
        previous = entry.position;
        expected.push_back(entry.module);
    }
    std::vector<std::string> modules;
    for (size_t i = 0; i < GetClassRegistrationModuleCount(); ++i)
        modules.push_back(GetClassRegistrationModuleName(i));
    EXPECT_EQ(expected, modules);
    // Asks for the position one past the last module, which must give null and not a name.
    EXPECT_EQ(nullptr, GetClassRegistrationModuleName(GetClassRegistrationModuleCount()));
}

// Fixes the size, the repeated pair and a few positions of the "Core" table, so that removing
// duplicates or sorting it is noticed.
TEST_F(ModuleRegistrationTest, CoreRequirementTableKeepsItsRepeatedPairs)
{
    const ComponentRequirementTable core = GetCoreComponentRequirements();
    // Fatal, because the checks below read indexes up to 17 and need the full 18 pairs.
    ASSERT_EQ(18u, core.count);
    int lightToTransform = 0;
    // Each comparison yields 0 or 1, so the sum counts the pairs in which "Light" requires
    // "Transform".
    for (size_t i = 0; i < core.count; ++i)
        lightToTransform +=
            std::strcmp(core.pairs[i].component, "Light") == 0 && std::strcmp(core.pairs[i].required, "Transform") == 0;
    // The pair is expected twice; a table with the repeat removed would fail here and at the count
    // of 18.
    EXPECT_EQ(2, lightToTransform);
    EXPECT_STREQ("FlareLayer", core.pairs[1].component);
    EXPECT_STREQ("Camera", core.pairs[1].required);
    // Index 17 is the last of the 18 pairs, so this check and the one on index 1 tie down both
    // ends of the order.
    EXPECT_STREQ("SortingGroup", core.pairs[17].component);
}
} // namespace
