// Loading: a whole file of 100,000 small objects read and integrated by the persistent manager, against
// reading the same bytes with pread alone, in the same run; and the main thread's time per frame while a
// load operation of 20,000 objects is integrated within the 4 ms budget.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/SerializedFileWriter.h"
#include "bench/BenchmarkMain.h"

class BenchRecord : public Object
{
    ZORVA_DECLARE_OBJECT(BenchRecord, Object)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BenchRecord(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    int32_t m_Value = 0;
    float m_Scale = 0.0f;
};
// The order here is the layout in the file: WriteRecords lays out m_Value and then m_Scale by
// hand, four bytes each. A field added or moved here needs the same change there, since the type
// tree is generated from this method.
template <class TransferFunction> void BenchRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Scale, "m_Scale");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BenchRecord)
ZORVA_IMPLEMENT_OBJECT(BenchRecord, 900910, kTypeNoFlags)

namespace
{
std::string s_Folder;

void StartEngine()
{
    // The class is registered through the callback during bring-up, before any record is created.
    BringUpObjectModel([] { RegisterClass_BenchRecord("Bench"); });

    const char* base = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. The process id keeps the folders of benchmarks
    // running at the same time apart.
    s_Folder = std::string(base && base[0] ? base : "/tmp") + "/zorva-bench-loading-" + std::to_string(getpid());
    mkdir(s_Folder.c_str(), 0700);
    CreateVirtualFileSystem();
    GetVirtualFileSystem()->SetCurrentDirectory(s_Folder.c_str());
    CreateAsyncReadManager();
}

// A file of count BenchRecord objects, written once per name.
std::string WriteRecords(const char* name, int count)
{
    const std::string path = s_Folder + "/" + name;
    // The file is reused whenever the name exists, without looking at count, so one name must go
    // with one count.
    if (access(path.c_str(), F_OK) == 0)
        return path;
    // This record exists only so that its Transfer can be walked to describe the type; no object
    // in the file comes from it.
    BenchRecord& probe = *CreateObjectFromCode<BenchRecord>();
    TypeTree tree;
    GenerateTypeTree(probe, tree, TransferFromSerializedFile);
    DeleteObjectAndUnregister(&probe);
    SerializedFileWriter writer;
    SerializedFileWriter::Type type;
    type.classID = TypeOf<BenchRecord>()->persistentTypeID;
    // The writer's type keeps a pointer to the local tree, so the tree has to live until Write has
    // run.
    type.tree = &tree;
    writer.types.push_back(type);
    for (int i = 1; i <= count; ++i)
    {
        SerializedFileWriter::Object object;
        // Identifiers run from 1 to count with no gaps. The benchmarks count through the same
        // range to get instance ids.
        object.localIdentifier = i;
        const int32_t value = i;
        const float scale = 1.0f;
        // The raw bytes of the two fields, 8 per object, so 100,000 objects carry 800,000 bytes of
        // field data besides what the format adds.
        object.bytes.insert(object.bytes.end(), reinterpret_cast<const uint8_t*>(&value),
                            reinterpret_cast<const uint8_t*>(&value) + 4);
        object.bytes.insert(object.bytes.end(), reinterpret_cast<const uint8_t*>(&scale),
                            reinterpret_cast<const uint8_t*>(&scale) + 4);
        writer.objects.push_back(std::move(object));
    }
    const std::vector<uint8_t> bytes = writer.Write();
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return path;
}

void DestroyLoaded(const std::vector<InstanceID>& ids)
{
    for (InstanceID id : ids)
        DestroyObjectByInstanceID(id, false);
}

const int kWholeFileObjects = 100000;

void WholeFileLoad(benchmark::State& state)
{
    // Writing happens before the loop and is not timed. The returned path is not needed, as the
    // manager is given the bare name and StartEngine made the folder the current directory.
    WriteRecords("whole.assets", kWholeFileObjects);
    for (auto _ : state)
    {
        CreatePersistentManager();
        Keep(GetPersistentManager().LoadWholeFile("whole.assets"));
        // Only creating the manager and loading are timed. The ids are collected while the manager
        // still exists, and the objects are destroyed with it so that the next iteration loads
        // everything again.
        state.PauseTiming();
        std::vector<InstanceID> ids;
        for (int i = 1; i <= kWholeFileObjects; ++i)
            ids.push_back(GetPersistentManager().InstanceIDForPathAndLocalID("whole.assets", i));
        DestroyLoaded(ids);
        DestroyPersistentManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWholeFileObjects);
}

// The baseline: the same bytes through pread in 1 MiB pieces, as the whole-file reader's blocks are.
void WholeFilePread(benchmark::State& state)
{
    const std::string path = WriteRecords("whole.assets", kWholeFileObjects);
    std::vector<uint8_t> buffer(1 << 20);
    for (auto _ : state)
    {
        const int descriptor = open(path.c_str(), O_RDONLY);
        off_t offset = 0;
        ssize_t got;
        // pread returns 0 at the end of the file and -1 on an error, and either ends the loop.
        // Opening and closing are part of the timed work.
        while ((got = pread(descriptor, buffer.data(), buffer.size(), offset)) > 0)
            offset += got;
        close(descriptor);
        Keep(offset);
    }
    // Items are the objects in the file, not bytes, so the rate can be set directly against
    // WholeFileLoad.
    state.SetItemsProcessed(state.iterations() * kWholeFileObjects);
}

// One load operation of 20,000 objects driven by a frame loop; the counters give the main thread's time
// per frame while objects were being integrated.
void IntegrationFrameTime(benchmark::State& state)
{
    const int kObjects = 20000;
    WriteRecords("frames.assets", kObjects);
    double worstMs = 0.0, totalMs = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
        CreatePersistentManager();
        std::vector<InstanceID> ids;
        // The operation's work list: ids made from the path and local identifier, before the
        // operation is queued.
        for (int i = 1; i <= kObjects; ++i)
            ids.push_back(GetPersistentManager().InstanceIDForPathAndLocalID("frames.assets", i));
        LoadOperation* load = SharedObjectFactory<AsyncOperation>::Create<LoadOperation>(kMemDefault);
        load->m_InstanceIDs.assign(ids.data(), ids.data() + ids.size());
        GetPreloadManager().AddToQueue(load);
        // Each pass stands for one frame. Only UpdatePreloading lies between the two clock reads;
        // the 1 ms sleep after it is left out of the frame's time.
        while (!load->IsDone())
        {
            const uint64_t start = ReadTimerTicks();
            GetPreloadManager().UpdatePreloading();
            const double ms = TicksToMilliseconds(ReadTimerTicks() - start);
            // Frames that only poll the loading thread say nothing about the budget.
            if (ms > 0.05)
            {
                worstMs = std::max(worstMs, ms);
                totalMs += ms;
                ++frames;
            }
            usleep(1000);
        }
        // Gives back the reference from Create, once the loop has seen the operation finish.
        load->Release();
        DestroyLoaded(ids);
        DestroyPreloadManager();
        DestroyPersistentManager();
    }
    state.counters["budget_ms"] = PreloadManager::GetIntegrationBudgetMs(Thread::kBelowNormalPriority);
    state.counters["worst_frame_ms"] = worstMs;
    // With no frame above the threshold there is nothing to average, so the mean is reported as 0.
    state.counters["mean_frame_ms"] = frames > 0 ? totalMs / frames : 0.0;
    state.counters["integrating_frames"] = frames;
}

BENCHMARK(WholeFileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeFilePread)->Unit(benchmark::kMillisecond);
// One iteration means one load, so the frame counters describe a single operation. The result is
// in those counters rather than in the benchmark's own time, which also includes the sleeps and
// the teardown.
BENCHMARK(IntegrationFrameTime)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

// A written-out entry point, because the engine has to be up before the benchmarks run and taken
// down after them.
ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    StartEngine();
    benchmark::Initialize(&argc, argv);
    const int status = RunCheckedBenchmarks(
        {.pairs = {{"WholeFilePread", "WholeFileLoad"}}, .same = {"items"}, .work = {"integrating_frames"}});
    benchmark::Shutdown();
    // Teardown reverses StartEngine: the read manager goes before the file system. The status is
    // held until all of it is done.
    DestroyAsyncReadManager();
    GetVirtualFileSystem()->SetCurrentDirectory("");
    DestroyVirtualFileSystem();
    // rmdir removes only an empty folder, so each file the benchmarks write must be listed here. A
    // name that a filtered run never wrote just makes unlink fail, which is ignored.
    for (const char* name : {"whole.assets", "frames.assets"})
        unlink((s_Folder + "/" + name).c_str());
    rmdir(s_Folder.c_str());
    return status;
}
