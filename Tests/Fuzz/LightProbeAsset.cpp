// Fuzzes light-probe assets the way the player takes them: the stored bytes of one asset are read by the fast
// or the tolerant reader (which refuse data that break the mesh's invariants), the asset is awoken and made the
// probes of a sampling context, and objects are lit from it at positions taken from the input, each search
// starting from the previous answer, with every coefficient source and both occlusion queries; then the
// asset is written, read again and destroyed.
//
// Input: byte 0 holds the options (bit 0 the tolerant reader, bit 1 real-time coefficients attached), bytes
// 1 to 4 the length of the asset's bytes (little-endian), then those bytes; the rest are query positions,
// three floats each, at most 64. With an empty corpus folder the target seeds it with built meshes: a single
// tetrahedron with its shell, a lattice, probes without tetrahedra and an asset with probe sets and occlusion.

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Support/LightProbeAssetBuilder.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace probefuzz
{
TypeTree* s_Tree = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

LightProbes* ProduceProbes()
{
    return static_cast<LightProbes*>(Object::Produce(TypeOf<LightProbes>(), TypeOf<LightProbes>(), kInstanceIDNone,
                                                     kMemBaseObject, kCreateObjectDefault));
}

void WriteSeed(const std::string& folder, const char* name, LightProbes& probes, const std::vector<Vector3f>& points)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(probes, bytes);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(0);
    const uint32_t length = uint32_t(bytes.size());
    out.write(reinterpret_cast<const char*>(&length), 4);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.write(reinterpret_cast<const char*>(points.data()), std::streamsize(points.size() * sizeof(Vector3f)));
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<Vector3f> points = {Vector3f(0.1f, 0.2f, 0.3f), Vector3f(2, 2, 2), Vector3f(-1, 0.5f, 0.2f),
                                          Vector3f(0.3f, 0.3f, -4), Vector3f(1.5f, 0.5f, 2.5f)};
    {
        LightProbeAssetBuilder builder;
        for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)})
            builder.AddProbe(p);
        builder.AddTetrahedron(0, 1, 2, 3);
        LightProbes* probes = builder.Build("Single");
        WriteSeed(folder, "single.bytes", *probes, points);
        DestroyObjectHighLevel(probes);
    }
    {
        LightProbeAssetBuilder builder;
        builder.AddLattice(2, 1.5f);
        LightProbes* probes = builder.Build("Lattice");
        LightProbeOcclusion occlusion;
        occlusion.m_ProbeOcclusionLightIndex[0] = 0;
        occlusion.m_Occlusion[0] = 0.5f;
        occlusion.m_OcclusionMaskChannel[0] = 1;
        probes->GetBakedLightOcclusion().resize_initialized(probes->GetData().m_Positions.size(), occlusion);
        Hash128 hash;
        hash.bytes[0] = 7;
        probes->GetData().m_ProbeSets.push_back(ProbeSetIndex{hash, 0, 4});
        probes->GetData().m_NonTetrahedralizedProbeSetIndexMap.entries.push_back({hash, 0});
        WriteSeed(folder, "lattice.bytes", *probes, points);
        DestroyObjectHighLevel(probes);
    }
    {
        LightProbeAssetBuilder builder;
        builder.AddProbe(Vector3f(0, 0, 0));
        builder.AddProbe(Vector3f(3, 0, 0));
        LightProbes* probes = builder.Build("Loose");
        WriteSeed(folder, "loose.bytes", *probes, points);
        DestroyObjectHighLevel(probes);
    }
}

float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// One frame of objects lit from the probes.
void Sample(const ProbeSamplingContext& context, const uint8_t* positions, size_t size)
{
    int32_t hint = -1;
    float sink = 0.0f;
    for (size_t at = 0; at + sizeof(Vector3f) <= size && at < 64 * sizeof(Vector3f); at += sizeof(Vector3f))
    {
        Vector3f p;
        std::memcpy(&p, positions + at, sizeof(p));
        ProbeBlendCoordinates coordinates = {{0, 0, 0, 0}, -1, 0};
        if (FindProbeCoordinates(context, p, hint, coordinates))
            hint = coordinates.index;
        for (uint32_t source : {2u, 3u, 4u, 9u})
        {
            SphericalHarmonicsL2 sh;
            BlendProbeCoefficients(context, coordinates, source, sh);
            sink += Finite(sh.sh[0]);
        }
        sink += Finite(BlendProbeOcclusionForLight(context, coordinates, int32_t(at / sizeof(Vector3f)) % 3 - 1));
        sink += Finite(BlendProbeOcclusionChannels(context, coordinates).y);
        SphericalHarmonicsL2 single;
        BlendProbeCoefficients(context, CoordinatesForProbeIndex(int32_t(at / sizeof(Vector3f))), 4, single);
        sink += Finite(single.sh[26]);
    }
    // Keeps the queries from being folded away.
    volatile float keep = sink;
    (void)keep;
}
} // namespace probefuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace probefuzz;
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    LightProbes* layout = ProduceProbes();
    s_Tree = new TypeTree(kMemTempAlloc);
    GenerateTypeTree(*layout, *s_Tree, 0);
    DeleteObjectAndUnregister(layout);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace probefuzz;
    if (size < 5)
        return 0;
    const uint8_t options = data[0];
    uint32_t length = 0;
    std::memcpy(&length, data + 1, 4);
    if (length > size - 5)
        length = uint32_t(size - 5);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 5, data + 5 + length);
    LightProbes* probes = ProduceProbes();
    {
        MemoryCacheReader cache(bytes);
        if ((options & 1) != 0)
            ReadObjectWithTypeTree(*probes, cache, 0, bytes.size(), s_Tree->Root(), kNoTransferInstructionFlags);
        else
            ReadObjectFast(*probes, cache, 0, bytes.size());
    }
    probes->PostRead();
    probes->AwakeFromLoad(kDidLoadFromDisk);
    dynamic_array<SphericalHarmonicsL2> realtime(size_t(GetProbeCount(probes->GetData())), kMemTempAlloc);
    for (SphericalHarmonicsL2& sh : realtime)
        sh.SetZero();
    if ((options & 2) != 0 && !SetRealtimeCoefficients(*probes, &realtime))
        __builtin_trap();
    ProbeSamplingContext context;
    context.Init(nullptr, probes, 0.5f);
    Sample(context, data + 5 + length, size - 5 - length);
    SetRealtimeCoefficients(*probes, nullptr);

    // Written and read again: the refused or accepted data read back as they were written.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToArray(*probes, written);
    LightProbes* again = ProduceProbes();
    MemoryCacheReader againCache(written);
    if (ReadObjectFast(*again, againCache, 0, written.size()) != written.size())
        __builtin_trap();
    if (again->GetData().m_Tetrahedralization.m_Tetrahedra.size() !=
        probes->GetData().m_Tetrahedralization.m_Tetrahedra.size())
        __builtin_trap();
    again->AwakeFromLoad(kDidLoadFromDisk);
    DeleteObjectAndUnregister(again);
    DeleteObjectAndUnregister(probes);
    return 0;
}
