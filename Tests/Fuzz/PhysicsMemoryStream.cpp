// Fuzzes the physics memory stream, which the kit reads cooked data from: the first byte picks a borrowed or an
// owned buffer and its size, the rest is a list of reads and writes whose counts and bytes come from the input.
// Every byte read back must be the one written or borrowed there. An empty corpus is seeded with the kit's own
// traffic: the writes of cooking a triangle mesh and a hull and the reads of making the kit's meshes from them.

#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/PhysXGlue.h"
#include "PhysX/PxCooking.h"
#include "PhysX/PxPhysics.h"
#include "Tests/Fuzz/FuzzCorpus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace physx;

// A stream that notes the size of every write and read the kit makes through it.
class RecordingStream : public MemoryStream
{
public:
    RecordingStream(uint8_t* buffer, uint32_t size) : MemoryStream(buffer, size, kMemPhysics) {}
    uint32_t write(const void* source, uint32_t count) override
    {
        calls.emplace_back(true, count);
        return MemoryStream::write(source, count);
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        calls.emplace_back(false, count);
        return MemoryStream::read(destination, count);
    }
    std::vector<std::pair<bool, uint32_t>> calls;
};

// The target's operations for the calls: single bytes, or 67 at a time where that is shorter.
std::string Operations(const std::vector<std::pair<bool, uint32_t>>& calls)
{
    std::string out;
    for (auto [write, count] : calls)
        while (count > 0)
        {
            const uint32_t blocks = std::min<uint32_t>(count / 67, 255);
            const uint32_t taken = blocks > 0 ? blocks * 67 : count;
            out += char((write ? 1 : 0) | (blocks > 0 ? 2 : 0));
            out += char(blocks > 0 ? blocks : count);
            count -= taken;
        }
    return out;
}

// A ground of 3 x 3 quads with a pyramid in its middle, cooked as triangles and as a hull, then made into the
// kit's meshes from the cooked bytes.
void WriteSeeds(const std::string& folder)
{
    NovodexAllocator allocator;
    ErrorStream errors;
    PxFoundation* foundation = PxCreateFoundation(PX_FOUNDATION_VERSION, allocator, errors);
    PxPhysics* physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
    std::vector<PxVec3> points;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            points.push_back(PxVec3(float(x) - 1.5f, (x == 1 || x == 2) && (z == 1 || z == 2) ? 0.5f : 0.0f,
                                    float(z) - 1.5f));
    std::vector<PxU32> indices;
    for (PxU32 z = 0; z < 3; ++z)
        for (PxU32 x = 0; x < 3; ++x)
        {
            const PxU32 a = z * 4 + x, b = a + 1, c = a + 4, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    for (const bool convex : {false, true})
    {
        RecordingStream cooked(nullptr, 0);
        bool ok;
        if (convex)
        {
            PxConvexMeshDesc desc;
            desc.points.data = points.data();
            desc.points.count = PxU32(points.size());
            desc.points.stride = sizeof(PxVec3);
            desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
            ok = cooking->cookConvexMesh(desc, cooked);
        }
        else
        {
            PxTriangleMeshDesc desc;
            desc.points.data = points.data();
            desc.points.count = PxU32(points.size());
            desc.points.stride = sizeof(PxVec3);
            desc.triangles.data = indices.data();
            desc.triangles.count = PxU32(indices.size() / 3);
            desc.triangles.stride = 3 * sizeof(PxU32);
            ok = cooking->cookTriangleMesh(desc, cooked);
        }
        if (!ok)
            std::abort();
        RecordingStream read(cooked.GetBuffer(), cooked.GetWrittenSize());
        PxBase* mesh = convex ? static_cast<PxBase*>(physics->createConvexMesh(read))
                              : static_cast<PxBase*>(physics->createTriangleMesh(read));
        if (mesh == nullptr)
            std::abort();
        mesh->release();
        const std::string name = convex ? "hull" : "triangles";
        // Owned and empty: cooked into, then read back.
        std::vector<std::pair<bool, uint32_t>> both = cooked.calls;
        both.insert(both.end(), read.calls.begin(), read.calls.end());
        fuzzcorpus::WriteSeed(folder, "cook-and-make-" + name, std::string(2, '\0') + Operations(both));
        // Borrowed: read as the kit reads baked bytes in place.
        const uint32_t words = std::min<uint32_t>(cooked.GetWrittenSize() / 4, 255);
        fuzzcorpus::WriteSeed(folder, "make-" + name + "-from-borrowed",
                              std::string(1, '\1') + char(words) + Operations(read.calls));
    }
    cooking->release();
    physics->release();
    foundation->release();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool borrowed = data[0] & 1;
    const uint32_t initial = uint32_t(data[1]) * 4;
    std::vector<uint8_t> buffer(initial, 0xAB);
    MemoryStream stream(borrowed ? buffer.data() : nullptr, initial, kMemPhysics);
    // What the stream holds, as written over what it began with.
    std::vector<uint8_t> model(borrowed ? buffer : std::vector<uint8_t>());
    uint32_t written = 0;
    size_t at = 2;
    while (at + 2 <= size)
    {
        const uint8_t op = data[at];
        const uint32_t count = uint32_t(data[at + 1]) * (op & 2 ? 67 : 1);
        at += 2;
        if (op & 1)
        {
            std::vector<uint8_t> bytes(count);
            for (uint32_t i = 0; i < count; ++i)
                bytes[i] = data[(at + i) % size];
            if (stream.write(bytes.data(), count) != count)
                abort();
            if (model.size() < written + count)
                model.resize(written + count);
            for (uint32_t i = 0; i < count; ++i)
                model[written + i] = bytes[i];
            written += count;
            if (stream.GetWrittenSize() != written || stream.GetSize() < written)
                abort();
        }
        else
        {
            std::vector<uint8_t> out(count + 1);
            const uint32_t position = stream.GetReadPosition();
            const uint32_t got = stream.read(out.data(), count);
            if (got > count || position + got > stream.GetSize())
                abort();
            for (uint32_t i = 0; i < got; ++i)
                if (position + i < model.size() && position + i < written && out[i] != model[position + i])
                    abort();
        }
    }
    // A borrowed buffer is never written past its end nor freed.
    if (borrowed && buffer.size() != initial)
        abort();
    return 0;
}
