#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
class ModuleRegistrationTest : public EngineTest
{
};

TEST_F(ModuleRegistrationTest, ClassesCarryTheirModule)
{
    for (const RuntimeType* type : {TypeOf<Object>(), TypeOf<Behaviour>(), TypeOf<GameObject>(), TypeOf<Component>(),
                                    TypeOf<Transform>(), TypeOf<NamedObject>()})
        EXPECT_STREQ("Core", type->module) << type->className;
    EXPECT_STREQ("undefined", TypeOf<int>()->module);
    EXPECT_EQ(100000, TypeOf<int>()->persistentTypeID);
    EXPECT_STREQ("void", NonObjectTypes::Void.className);
    EXPECT_EQ(nullptr, TypeOf<float>()->factory);
}

TEST_F(ModuleRegistrationTest, CoreRegistersItsModuleFirstAndItsClassesLast)
{
    EXPECT_TRUE(IsCoreModuleLoaded());
    EngineEventCallbacks& events = GetEngineEventCallbacks();
    ASSERT_GE(events.requirementTables.size(), 1u);
    EXPECT_EQ(GetCoreComponentRequirements().pairs,
              static_cast<const ComponentRequirementTable*>(events.requirementTables[0])->pairs);

    const size_t count = GetClassRegistrationModuleCount();
    ASSERT_GT(count, 0u);
    EXPECT_STREQ("Core", GetClassRegistrationModuleName(count - 1));
    const char* const expectedOrder[] = {
        "ParticleSystem", "Animation",   "UI",        "AI",           "AssetBundle", "Audio",
        "Cloth",          "Director",    "Grid",      "Localization", "Physics",     "Physics2D",
        "SpriteMask",     "SpriteShape", "Streaming", "Substance",    "Terrain",     "TerrainPhysics",
        "TextRendering",  "Tilemap",     "Umbra",     "ZorvaConnect", "VFX",         "Vehicles",
        "Video",          "Wind",        "Core"};
    ASSERT_EQ(sizeof(expectedOrder) / sizeof(expectedOrder[0]), count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_STREQ(expectedOrder[i], GetClassRegistrationModuleName(i));
}
} // namespace
