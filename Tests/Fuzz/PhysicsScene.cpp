// Fuzzes 3D physics data the way a player takes it: the input is opened as a serialized file from memory; its
// first "PhysicsManager" is produced and read by the file (the tolerant pass when a stored tree differs from the
// running one, else the fast pass), published in its manager slot and awakened, as the global managers are at
// start-up. The empty default physics scene is then made afresh from those settings, as after a scene change,
// and a scene with a 3D physics scene of its own is created; each physics scene gets a static ground and a
// falling box through the kit. Ten fixed steps of both scenes run, then one frame's reset and blend of
// interpolated poses; then the scene unloads (its physics scene with it) and the manager leaves its slot.
//
// Seeds, written into an empty corpus folder: the default settings, and settings with a layer matrix of three
// words, NaN gravity, solver counts out of range and broad-phase, friction, pair and subdivision values out of
// their enums.

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Support/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
#include "Tests/Support/StoredLayout.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{
namespace physicsscenefuzz
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Settings out of every range, as damaged or hand-made data would hold them.
struct HostileSettings
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(13);
        Vector3f gravity(std::numeric_limits<float>::quiet_NaN(), -9.81f, 1e30f);
        transfer.Transfer(gravity, "m_Gravity");
        int32_t iterations = 100000, velocityIterations = -3;
        transfer.Transfer(iterations, "m_DefaultSolverIterations");
        transfer.Transfer(velocityIterations, "m_DefaultSolverVelocityIterations");
        dynamic_array<uint32_t> matrix(kMemTempAlloc);
        matrix.resize_initialized(3, 0x0000FFFFu);
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
        int32_t pairs = -1, broadphase = 1, subdivisions = 100000, friction = 9;
        transfer.Transfer(pairs, "m_ContactPairsMode");
        transfer.Transfer(broadphase, "m_BroadphaseType");
        transfer.Transfer(subdivisions, "m_WorldSubdivisions");
        transfer.Transfer(friction, "m_FrictionType");
        float bounce = -1.0f;
        transfer.Transfer(bounce, "m_BounceThreshold");
    }
};

void WriteSeed(const std::string& path, PhysicsManager& settings)
{
    const std::vector<uint8_t> file = ObjectFileWriter({{1, &settings}}).Write();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

void WriteSeeds(const std::string& folder)
{
    PhysicsManager* defaults = CreateObjectFromCode<PhysicsManager>();
    WriteSeed(folder + "/seed-defaults", *defaults);
    HostileSettings hostile;
    ReadFromStoredLayout(hostile, *defaults, "PhysicsManager");
    WriteSeed(folder + "/seed-hostile", *defaults);
    DestroyObjectHighLevel(defaults);
}

PhysicsManager* LoadSettings(const uint8_t* data, size_t size)
{
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    PhysicsManager* settings = nullptr;
    if (file->OpenFromMemory(data, size, "fuzz.assets", 0) == SerializedFile::kOpenSucceeded)
    {
        dynamic_array<int64_t> objects(kMemTempAlloc);
        file->CollectCreatableObjects(objects);
        for (int64_t id : objects)
        {
            if (file->GetObjectType(id) != TypeOf<PhysicsManager>())
                continue;
            Object* object = Object::Produce(TypeOf<PhysicsManager>(), TypeOf<PhysicsManager>(), 2, kMemBaseObject,
                                             kCreateObjectFromNonMainThread);
            if (object == nullptr)
                break;
            TypeTree* tree = nullptr;
            bool tolerant = false;
            file->ReadObjectData(id, 1, true, tree, tolerant, *object);
            settings = static_cast<PhysicsManager*>(object);
            break;
        }
    }
    file->Release();
    return settings;
}

// A ground and a box above it in the scene's kit scene; null actors when the kit refused them.
void Populate(PhysicsScene& scene, std::vector<physx::PxActor*>& actors)
{
    physx::PxPhysics* physics = GetPhysicsKit();
    if (physics == nullptr || scene.GetKitScene() == nullptr || scene.GetMaterial() == nullptr)
        return;
    physx::PxRigidStatic* ground = physics->createRigidStatic(physx::PxTransform(physx::PxVec3(0, -0.5f, 0)));
    physx::PxRigidDynamic* box = physics->createRigidDynamic(physx::PxTransform(physx::PxVec3(0, 2.0f, 0)));
    for (physx::PxRigidActor* actor : {static_cast<physx::PxRigidActor*>(ground), static_cast<physx::PxRigidActor*>(box)})
    {
        if (actor == nullptr)
            continue;
        actor->createShape(physx::PxBoxGeometry(0.5f, 0.5f, 0.5f), *scene.GetMaterial());
        scene.GetKitScene()->addActor(*actor);
        actors.push_back(actor);
    }
}
} // namespace physicsscenefuzz
} // namespace

using namespace physicsscenefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    CreateSceneManager();
    GetSceneManager().CreateAndActivateEmptyScene();
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    if (!corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus))
        WriteSeeds(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PhysicsManager* settings = LoadSettings(data, size);
    if (settings == nullptr)
        return 0;
    SetManagerInSlot(ManagerContext::kPhysicsManager, settings);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*settings);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);

    RecreateEmptyPhysicsScenes();
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* local = scenes.CreateScene(2);
    std::vector<physx::PxActor*> actors;
    PhysicsScene* defaultScene = PhysicsManager::GetPhysicsScene(settings->GetDefaultPhysicsSceneHandle());
    PhysicsScene* localScene = local != nullptr ? PhysicsManager::GetPhysicsScene(local->GetPhysicsSceneHandle())
                                                : nullptr;
    for (PhysicsScene* scene : {defaultScene, localScene})
        if (scene != nullptr)
            Populate(*scene, actors);

    for (int step = 0; step < 10; ++step)
        for (PhysicsScene* scene : {defaultScene, localScene})
            if (scene != nullptr)
                settings->Simulate(scene->GetHandle(), 0.02f);
    if (defaultScene != nullptr)
    {
        settings->ResetInterpolatedTransforms(*defaultScene);
        settings->InterpolateTransforms(*defaultScene);
        // The step must have ended: a scene left marked would refuse every later step.
        if (defaultScene->m_Simulating)
            __builtin_trap();
    }

    for (physx::PxActor* actor : actors)
        actor->release();
    if (local != nullptr)
    {
        const int32_t handle = local->GetPhysicsSceneHandle();
        if (!scenes.UnloadSceneSync(*local, 0) || PhysicsManager::GetPhysicsScene(handle) != nullptr)
            __builtin_trap();
    }
    RecreateEmptyPhysicsScenes();
    SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
    DestroyObjectHighLevel(settings);
    return 0;
}
