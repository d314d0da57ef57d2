/*
 * Stands in for the native library by registering a plugin class whose load method fills the
 * engine's function table. The engine then calls those entries, and each logs its name in the
 * shared record and, where it has an answer, takes it from the shared script or from fixed data.
 * Tests install the class, adjust the script, run the engine code and read the record. Reset
 * returns script, record and meshes to their defaults between tests.
 */
#include "Tests/Support/TestVuforiaLibrary.h"

#include "PlatformDependent/iPhonePlayer/VRPluginHooks.h"
#include "iOS/PluginClasses.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace testvuforia
{
namespace
{
// Built on first use, so it is ready even if another file's static initialiser asks for it.
Script& ScriptRef()
{
    static Script script;
    return script;
}

Record& RecordRef()
{
    static Record record;
    return record;
}

struct Mesh
{
    std::vector<float> positions, coordinates;
    std::vector<uint16_t> indices;
};

// Owns the arrays whose addresses GetDistortionMeshes hands out; they hold until the next such
// call or Reset.
Mesh s_Meshes[2];

// Eye e's grid: positions spread over -1..1 (nudged per eye), coordinates over 0..1, two triangles per cell,
// then as many more indices as the script's count asks for.
void BuildMesh(int32_t eye, Mesh& mesh)
{
    const Script& script = ScriptRef();
    mesh = Mesh();
    for (int32_t i = 0; i < script.rows; ++i)
        for (int32_t j = 0; j < script.columns; ++j)
        {
            // A single column or row gets coordinate 0 instead of a division by zero. Three
            // columns give u = 0, 0.5, 1, hence x = -1, 0, 1 for eye 0 and -0.9, 0.1, 1.1 for eye
            // 1.
            const float u = script.columns > 1 ? float(j) / float(script.columns - 1) : 0.0f;
            const float v = script.rows > 1 ? float(i) / float(script.rows - 1) : 0.0f;
            mesh.positions.insert(mesh.positions.end(), {u * 2.0f - 1.0f + 0.1f * float(eye), v * 2.0f - 1.0f, 5.0f});
            mesh.coordinates.insert(mesh.coordinates.end(), {u, v});
        }
    for (int32_t i = 1; i < script.rows; ++i)
        for (int32_t j = 1; j < script.columns; ++j)
        {
            // k is the cell's corner with the highest index. With 3 columns, the first cell has k
            // = 4 and yields 4, 1, 0 and 0, 3, 4.
            const int32_t k = i * script.columns + j;
            for (int32_t index : {k, k - script.columns, k - script.columns - 1, k - script.columns - 1, k - 1, k})
                mesh.indices.push_back(uint16_t(index));
        }
    // Cuts the list as well as padding it: a 2 by 2 grid makes 6 indices, so a count of 8 appends
    // two 7s and a count of 3 drops the second triangle. A negative count leaves it empty.
    mesh.indices.resize(size_t(std::max(0, script.indexCount)), uint16_t(7));
}

void Called(const char* entry)
{
    RecordRef().calls.push_back(entry);
}

// Nothing here writes to these, so the pointers from CullingProjection and CullingView match what
// GetCullingMatrices copies out.
float s_CullingProjection[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
float s_CullingView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};

bool QueryDevicePresence()
{
    Called("QueryDevicePresence");
    return ScriptRef().present;
}
void UpdateState()
{
    Called("UpdateState");
}
void EndUpdate()
{
    Called("EndUpdate");
}
int32_t HasChanged()
{
    Called("HasChanged");
    return ScriptRef().changed ? 1 : 0;
}
void OnMeshCopied()
{
    Called("OnMeshCopied");
}
void GetFieldOfView(float* angles)
{
    Called("GetFieldOfView");
    angles[0] = ScriptRef().fov[0];
    angles[1] = ScriptRef().fov[1];
}
void GetRenderSize(int32_t* size)
{
    Called("GetRenderSize");
    size[0] = ScriptRef().renderWidth;
    size[1] = ScriptRef().renderHeight;
}
void GetDistortionMeshResolution(int32_t* columns, int32_t* rows)
{
    Called("GetDistortionMeshResolution");
    *columns = ScriptRef().columns;
    *rows = ScriptRef().rows;
}
void GetDistortionMeshes(VuforiaDistortionMesh* eye0, VuforiaDistortionMesh* eye1)
{
    Called("GetDistortionMeshes");
    VuforiaDistortionMesh* records[2] = {eye0, eye1};
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        // Must run before the addresses are taken, since it replaces the vectors.
        BuildMesh(eye, s_Meshes[eye]);
        records[eye]->positions = s_Meshes[eye].positions.data();
        records[eye]->textureCoordinates = s_Meshes[eye].coordinates.data();
        records[eye]->indices = s_Meshes[eye].indices.data();
        // Passed on as scripted, so a negative count reaches the engine although the array is
        // empty.
        records[eye]->indexCount = ScriptRef().indexCount;
    }
}
void GetEyePoses(float* leftPosition, float* leftRotation, float* rightPosition, float* rightRotation)
{
    Called("GetEyePoses");
    const Script& script = ScriptRef();
    std::copy(script.leftPosition, script.leftPosition + 3, leftPosition);
    std::copy(script.leftRotation, script.leftRotation + 4, leftRotation);
    std::copy(script.rightPosition, script.rightPosition + 3, rightPosition);
    std::copy(script.rightRotation, script.rightRotation + 4, rightRotation);
}
int32_t GetProjectionMatrix(int32_t eye, float* matrix)
{
    Called("GetProjectionMatrix");
    // A refusal is still logged, and the caller's matrix is left untouched.
    if (!ScriptRef().projectionAnswers)
        return 0;
    // Every element tells its eye and position: element 5 of eye 1 is 105.
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(eye * 100 + i);
    return 1;
}
int32_t GetCullingMatrices(float* projection, float* view)
{
    Called("GetCullingMatrices");
    // Refuses at call time, whereas the script's cullingEntry removes the entry from the table
    // altogether.
    if (!ScriptRef().cullingAnswers)
        return 0;
    std::memcpy(projection, s_CullingProjection, sizeof(s_CullingProjection));
    std::memcpy(view, s_CullingView, sizeof(s_CullingView));
    return 1;
}
void OnDeviceInfoRead(int32_t)
{
    Called("OnDeviceInfoRead");
}
} // namespace

int Record::Count(const std::string& entry) const
{
    // Matches whole strings, so a load is counted only with the name it asked for, as in
    // "loadPlugin:withName: VuforiaWrapper".
    return int(std::count(calls.begin(), calls.end(), entry));
}

Script& GetScript()
{
    return ScriptRef();
}

const Record& GetRecord()
{
    return RecordRef();
}

// Mesh pointers handed out earlier become invalid. The class registration is not touched, and
// filled tables keep working because the entries read the script at each call.
void Reset()
{
    ScriptRef() = Script();
    RecordRef() = Record();
    s_Meshes[0] = Mesh();
    s_Meshes[1] = Mesh();
}

const std::vector<float>& MeshPositions(int32_t eye)
{
    // Any eye other than 0 reads the second mesh.
    return s_Meshes[eye == 0 ? 0 : 1].positions;
}

const std::vector<float>& MeshCoordinates(int32_t eye)
{
    return s_Meshes[eye == 0 ? 0 : 1].coordinates;
}

const std::vector<uint16_t>& MeshIndices(int32_t eye)
{
    return s_Meshes[eye == 0 ? 0 : 1].indices;
}

const float* CullingProjection()
{
    return s_CullingProjection;
}

const float* CullingView()
{
    return s_CullingView;
}

void IntegrationClassScope::Install()
{
    auto pluginClass = std::make_shared<ios::PluginClass>(kVuforiaVRIntegrationClass);
    pluginClass->addMethod(
        "loadPlugin:withName:",
        [](const std::vector<ios::ObjectRef>& arguments) -> ios::ObjectRef
        {
            // A missing argument or one of another type becomes null and leads to the refusal
            // below.
            const auto* slot = arguments.empty() ? nullptr : dynamic_cast<const ios::Value*>(arguments[0].get());
            const auto* name = arguments.size() < 2 ? nullptr : dynamic_cast<const ios::String*>(arguments[1].get());
            // Logged before the checks, so refused loads show up too.
            RecordRef().calls.push_back("loadPlugin:withName: " + (name != nullptr ? name->text() : std::string()));
            // Every refusal answers false before the table is written.
            if (!ScriptRef().loads || slot == nullptr || slot->pointerValue() == nullptr || name == nullptr ||
                name->text() != "VuforiaWrapper")
                return std::make_shared<ios::Number>(false);
            // The slot carries an untyped pointer; the caller must have put a VuforiaLibraryTable
            // there.
            auto* table = static_cast<VuforiaLibraryTable*>(slot->pointerValue());
            table->queryDevicePresence = &QueryDevicePresence;
            table->updateState = &UpdateState;
            table->endUpdate = &EndUpdate;
            table->hasChanged = &HasChanged;
            table->onMeshCopied = &OnMeshCopied;
            table->getFieldOfView = &GetFieldOfView;
            table->getRenderSize = &GetRenderSize;
            table->getDistortionMeshResolution = &GetDistortionMeshResolution;
            table->getDistortionMeshes = &GetDistortionMeshes;
            table->getEyePoses = &GetEyePoses;
            table->getProjectionMatrix = &GetProjectionMatrix;
            // Read once at load, so changing cullingEntry later has no effect until the library is
            // loaded again.
            table->getCullingMatrices = ScriptRef().cullingEntry ? &GetCullingMatrices : nullptr;
            table->onDeviceInfoRead = &OnDeviceInfoRead;
            return std::make_shared<ios::Number>(true);
        });
    ios::RegisterPluginClass(pluginClass);
}

// Unregisters by name only; script, record and tables already filled stay as they are.
void IntegrationClassScope::Remove()
{
    ios::UnregisterPluginClass(kVuforiaVRIntegrationClass);
}
} // namespace testvuforia
