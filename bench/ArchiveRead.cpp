// Random reads of 64 KiB from an archive of LZ4 blocks and from an archive holding one streamed LZMA
// block (and forward reads of that block), against memcpy of the same bytes from memory, in one run. Reads
// through the reader include the block cache: LZ4 blocks are decoded once per cache miss, the LZMA stream
// restarts from its start whenever a read goes backwards.
//
// The LZ4 reads also run beside raw liblz4 decoding of the same stored blocks held in memory: for each
// random range, every block it touches decoded whole (the reader decodes blocks whole, so that a damaged
// block always fails), with no file, cache or copy; for block-aligned reads of whole blocks, those blocks.
//
// Every side counts the bytes of the ranges it delivered (read, copied, or found in what it decoded), and after
// its runs compares the last range with the archive's data: no byte may differ.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "bench/BenchmarkMain.h"

#include <lz4.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Each archive is built on first use from generated data, written to a temporary file and kept in
// a function static beside its uncompressed bytes, so the benchmarks on it share one reader and
// whatever state earlier runs left in it. The benchmarks fetch archives, offsets and buffers
// before their timed loop, which leaves only reading, copying or decoding inside it. Offsets and
// block numbers come from generators with fixed seeds, so the sides of a comparison walk the same
// sequence. After the loop ReportBytes checks the last range against the kept bytes, which is why
// its offset and size outlive the loop.
const size_t kReadSize = 65536;

// Text runs mixed with random bytes: compresses to about half, like typical asset data.
std::vector<uint8_t> MakeData(size_t size)
{
    // The fixed seed makes the content depend on the size alone, so each run of the program
    // compresses and reads the same bytes.
    std::mt19937 random(3);
    std::vector<uint8_t> data;
    data.reserve(size);
    static const char kText[] = "mesh vertex normal tangent uv0 uv1 bone weight index ";
    while (data.size() < size)
    {
        // A run is 64 to 575 bytes long, and one draw decides whether the whole run is noise or
        // text.
        const size_t run = 64 + random() % 512;
        const bool noise = random() % 2 == 0;
        // The second condition cuts the last run short, so the result has exactly the requested
        // size. The text index leaves out the literal's terminating zero and starts again at
        // "mesh" with each run.
        for (size_t i = 0; i < run && data.size() < size; ++i)
            data.push_back(noise ? (uint8_t)random() : (uint8_t)kText[i % (sizeof(kText) - 1)]);
    }
    return data;
}

std::string TempPath(const char* name)
{
    // An unset and an empty TMPDIR both fall back to /tmp. The process id in the name keeps two
    // runs at the same time from writing over each other's files.
    const char* base = getenv("TMPDIR");
    return std::string(base && base[0] ? base : "/tmp") + "/zorva-bench-" + name + "-" + std::to_string(getpid());
}

// The outside encoder's stream without its 8-byte size field; empty when xz is missing.
std::vector<uint8_t> LzmaStream(const std::vector<uint8_t>& data)
{
    // The data goes through a file because popen opens the pipe in one direction only, and that
    // one is needed for xz's output.
    const std::string input = TempPath("lzma-in");
    FILE* file = fopen(input.c_str(), "wb");
    fwrite(data.data(), 1, data.size(), file);
    fclose(file);
    FILE* pipe = popen(("xz --format=lzma -6 -c '" + input + "'").c_str(), "r");
    std::vector<uint8_t> stream;
    uint8_t buffer[65536];
    size_t n;
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        stream.insert(stream.end(), buffer, buffer + n);
    // A missing xz shows up here as a non-zero exit status from the shell, not as a null pipe. The
    // 13 bytes are the whole .lzma header, so the size test also keeps the erase below within the
    // vector.
    if (pipe == nullptr || pclose(pipe) != 0 || stream.size() < 13)
        stream.clear();
    else
        stream.erase(stream.begin() + 5, stream.begin() + 13);
    remove(input.c_str());
    return stream;
}

// An archive file together with the bytes it was made from. The reader pointer doubles as the
// "already built" mark of the functions below, and an empty data vector tells the read benchmarks
// that the archive cannot be used.
struct Archive
{
    std::vector<uint8_t> data;
    std::string path;
    ArchiveStorageReader* reader = nullptr;

    ~Archive()
    {
        if (!path.empty())
            remove(path.c_str());
    }

    // The reader is assigned before the file is opened, so it is non-null after a failed open too;
    // only the return value tells the two apart.
    bool Open()
    {
        reader = new (ZORVA_MALLOC(kMemFile, sizeof(ArchiveStorageReader))) ArchiveStorageReader(kMemFile);
        return reader->Open(FilePathEntry(path.c_str()), 0, true, true) == kArchiveOpenSuccess;
    }
};

Archive& Lz4Archive()
{
    static Archive archive;
    // The archive is built in the first call, which the benchmarks make before their timed loop.
    // Later calls return the same object with the same reader.
    if (archive.reader == nullptr)
    {
        CreateVirtualFileSystem();
        archive.data = MakeData(32u << 20);
        archive.path = TempPath("lz4.zorva");
        ArchiveStorageCreator creator;
        uint32_t crc = 0;
        // The file must be finalized before the reader opens it. The single node "all" spans the
        // data from offset 0 to its end, so an offset in the archive is also an index into
        // archive.data, which ReportBytes relies on.
        creator.Initialize(archive.path.c_str(), false);
        creator.BeginBlock(false, kCompressionKindLz4, 1, 131072);
        creator.AddData(archive.data.data(), archive.data.size());
        creator.AddNode("all", 0, 0, archive.data.size());
        creator.Finalize(crc);
        archive.Open();
    }
    return archive;
}

Archive& LzmaArchive()
{
    static Archive archive;
    if (archive.reader == nullptr)
    {
        CreateVirtualFileSystem();
        archive.data = MakeData(4u << 20);
        archive.path = TempPath("lzma.zorva");
        const std::vector<uint8_t> stream = LzmaStream(archive.data);
        ArchiveHeader header;
        header.flags = kArchiveBlocksAndDirectoryCombined;
        BlocksInfo info;
        StorageBlock block;
        // One block describes the whole 4 MiB: its uncompressed size is that of the data, its
        // stored size that of the stream. The compression kind and the streamed bit share the
        // 16-bit flags field.
        block.uncompressedSize = (uint32_t)archive.data.size();
        block.compressedSize = (uint32_t)stream.size();
        block.flags = (uint16_t)((int)kCompressionKindLzma | (int)kStorageBlockStreamed);
        info.blocks.push_back(block);
        dynamic_array<uint8_t> blocksInfo(kMemTempAlloc);
        // The blocks info is serialized ahead of the header because the header records its size
        // and the total file size. It is stored uncompressed, hence the two equal sizes.
        ArchiveByteWriter infoWriter(blocksInfo);
        WriteBlocksInfo(infoWriter, info);
        header.compressedBlocksInfoSize = header.uncompressedBlocksInfoSize = (uint32_t)blocksInfo.size();
        header.fileSize = header.GetHeaderSize() + blocksInfo.size() + stream.size();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ArchiveByteWriter writer(bytes);
        // The order in the file is header, blocks info, stream, matching the three terms summed
        // into fileSize.
        WriteArchiveHeader(writer, header);
        writer.WriteBytes(blocksInfo.data(), blocksInfo.size());
        writer.WriteBytes(stream.data(), stream.size());
        FILE* file = fopen(archive.path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        // Without a stream the open is not tried at all. Clearing the data in either case makes
        // the read benchmarks skip with an error instead of reading.
        if (stream.empty() || !archive.Open())
            archive.data.clear();
    }
    return archive;
}

// The stored bytes of the archive's blocks, as the file holds them.
struct StoredBlocks
{
    // Holds the complete file, header included, while data points into it at the first stored
    // block. The vector must not grow once data is set, or the pointer would dangle.
    std::vector<uint8_t> file;
    const uint8_t* data = nullptr;
};

StoredBlocks& Lz4Stored()
{
    static StoredBlocks stored;
    Archive& archive = Lz4Archive();
    if (stored.data == nullptr && archive.reader != nullptr)
    {
        FILE* file = fopen(archive.path.c_str(), "rb");
        uint8_t buffer[65536];
        size_t n;
        while (file != nullptr && (n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            stored.file.insert(stored.file.end(), buffer, buffer + n);
        if (file != nullptr)
            fclose(file);
        // Set only after the last insert, since inserting can move the vector's storage. From here
        // on, the reader's stored block starts can be added to it directly.
        stored.data = stored.file.data() + archive.reader->GetAbsoluteDataOffset();
    }
    return stored;
}

// Takes the block's position and sizes from the reader's own tables, so both sides decode the same
// stored bytes. The output needs room for the block's full uncompressed size. Returns the number
// of bytes produced; liblz4 reports damaged input as a negative number, and the callers stop on
// zero as well.
int DecodeRawBlock(const Archive& archive, const StoredBlocks& stored, uint32_t block, uint8_t* out)
{
    const StorageBlock& info = archive.reader->GetBlocks()[block];
    return LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data + archive.reader->GetStoredStarts()[block]),
                               reinterpret_cast<char*>(out), (int)info.compressedSize, (int)info.uncompressedSize);
}

size_t LargestBlock(const Archive& archive)
{
    size_t largest = 0;
    for (const StorageBlock& block : archive.reader->GetBlocks())
        largest = block.uncompressedSize > largest ? block.uncompressedSize : largest;
    return largest;
}

std::vector<uint64_t> RandomOffsets(size_t total)
{
    // Equal totals give equal offsets, so the archive reads, the raw decoding and the memcpy of
    // one archive visit the same ranges. The modulus keeps offset + kReadSize below the total, so
    // no range runs past the end.
    std::mt19937_64 random(11);
    std::vector<uint64_t> offsets(1024);
    for (uint64_t& offset : offsets)
        offset = random() % (total - kReadSize);
    return offsets;
}

// The bytes delivered, and those of the last range that differ from the archive's data at its offset.
void ReportBytes(benchmark::State& state, const Archive& archive, int64_t bytes, uint64_t lastOffset,
                 const uint8_t* last, size_t lastSize)
{
    // A position past the end of the data counts as a mismatch, and being tested first it also
    // keeps the index that follows in bounds.
    int64_t mismatched = 0;
    for (size_t i = 0; i < lastSize; ++i)
        mismatched += lastOffset + i >= archive.data.size() || last[i] != archive.data[lastOffset + i] ? 1 : 0;
    state.counters["bytes"] = double(bytes);
    state.counters["mismatched bytes"] = double(mismatched);
    state.SetBytesProcessed(bytes);
}

void ReadFromArchive(benchmark::State& state, Archive& archive)
{
    if (archive.data.empty())
    {
        state.SkipWithError("archive not available (xz missing?)");
        return;
    }
    const std::vector<uint64_t> offsets = RandomOffsets(archive.data.size());
    std::vector<uint8_t> buffer(kReadSize);
    size_t next = 0;
    int64_t bytes = 0;
    uint64_t last = 0;
    for (auto _ : state)
    {
        uint64_t read = 0;
        last = offsets[next];
        // A short read counts as a failure, so an iteration that passes has delivered exactly
        // 65536 bytes.
        if (!archive.reader->Read(last, kReadSize, buffer.data(), read) || read != kReadSize)
        {
            state.SkipWithError("read failed");
            return;
        }
        Keep(buffer[0]);
        bytes += int64_t(read);
        // The 1024 offsets are reused in a circle, however many iterations are run.
        next = (next + 1) % offsets.size();
    }
    ReportBytes(state, archive, bytes, last, buffer.data(), buffer.size());
}

// Reads that follow each other: the streamed block's window only moves forward, except at the wrap.
void ReadForwardFromArchive(benchmark::State& state, Archive& archive)
{
    if (archive.data.empty())
    {
        state.SkipWithError("archive not available (xz missing?)");
        return;
    }
    std::vector<uint8_t> buffer(kReadSize);
    uint64_t offset = 0;
    int64_t bytes = 0;
    uint64_t last = 0;
    for (auto _ : state)
    {
        uint64_t read = 0;
        // Saved before offset moves on, as the report needs the start of the range that is still
        // in the buffer.
        last = offset;
        if (!archive.reader->Read(offset, kReadSize, buffer.data(), read) || read != kReadSize)
        {
            state.SkipWithError("read failed");
            return;
        }
        Keep(buffer[0]);
        bytes += int64_t(read);
        offset += kReadSize;
        // Wraps when a full read no longer fits. With 4 MiB of data the offsets run from 0 to
        // 4128768, which makes 64 reads, and the 65th starts at 0 again.
        if (offset + kReadSize > archive.data.size())
            offset = 0;
    }
    ReportBytes(state, archive, bytes, last, buffer.data(), buffer.size());
}

void CopyFromMemory(benchmark::State& state, Archive& archive)
{
    const std::vector<uint64_t> offsets = RandomOffsets(archive.data.size());
    std::vector<uint8_t> buffer(kReadSize);
    size_t next = 0;
    int64_t bytes = 0;
    uint64_t last = 0;
    for (auto _ : state)
    {
        last = offsets[next];
        memcpy(buffer.data(), archive.data.data() + last, kReadSize);
        Keep(buffer[0]);
        bytes += int64_t(kReadSize);
        next = (next + 1) % offsets.size();
    }
    ReportBytes(state, archive, bytes, last, buffer.data(), buffer.size());
}

std::vector<uint32_t> RandomBlocks(uint32_t count)
{
    // The seed is fixed so that the reader and the raw decoder take the same blocks in the same
    // order. The count must not be zero, as it is the modulus.
    std::mt19937 random(13);
    std::vector<uint32_t> blocks(1024);
    for (uint32_t& block : blocks)
        block = random() % count;
    return blocks;
}

void BM_Lz4ArchiveRandomRead(benchmark::State& state)
{
    ReadFromArchive(state, Lz4Archive());
}
void BM_Lz4RawDecodeRandomBaseline(benchmark::State& state)
{
    Archive& archive = Lz4Archive();
    const StoredBlocks& stored = Lz4Stored();
    const std::vector<uint64_t> offsets = RandomOffsets(archive.data.size());
    // Whole blocks are decoded, so the first and the last may each add almost a block outside the
    // range. With blocks of 131072 bytes, a range at 100000 ends at 165535, touches two blocks and
    // produces 262144 bytes, within the 327680 reserved.
    std::vector<uint8_t> scratch(2 * LargestBlock(archive) + kReadSize);
    size_t next = 0;
    int64_t bytes = 0;
    uint64_t first = 0;
    size_t rangeAt = 0, rangeBytes = 0;
    for (auto _ : state)
    {
        first = offsets[next];
        const uint64_t last = first + kReadSize - 1;
        uint8_t* out = scratch.data();
        const uint32_t firstBlock = archive.reader->FindBlock(first);
        for (uint32_t block = firstBlock; block <= archive.reader->FindBlock(last); ++block)
        {
            const int produced = DecodeRawBlock(archive, stored, block, out);
            if (produced <= 0)
            {
                state.SkipWithError("decode failed");
                return;
            }
            // Each block lands directly behind the previous one, so the scratch buffer mirrors the
            // archive from the start of firstBlock onwards.
            out += produced;
        }
        Keep(scratch[first % 4096]);
        // The range's bytes among those decoded.
        rangeAt = size_t(first - archive.reader->GetUncompressedStarts()[firstBlock]);
        // Counts only the part of the range that was really decoded, never the surplus around it,
        // so the bytes per iteration can be compared with the reader's 65536.
        const size_t decoded = size_t(out - scratch.data());
        rangeBytes = decoded > rangeAt ? std::min(kReadSize, decoded - rangeAt) : 0;
        bytes += int64_t(rangeBytes);
        next = (next + 1) % offsets.size();
    }
    ReportBytes(state, archive, bytes, first, scratch.data() + rangeAt, rangeBytes);
}
void BM_Lz4ArchiveWholeBlockRead(benchmark::State& state)
{
    Archive& archive = Lz4Archive();
    const std::vector<uint32_t> blocks = RandomBlocks((uint32_t)archive.reader->GetBlocks().size());
    // Sized for the largest block, since the blocks drawn may differ in size.
    std::vector<uint8_t> buffer(LargestBlock(archive));
    size_t next = 0;
    int64_t bytes = 0;
    uint32_t block = 0;
    uint64_t read = 0;
    for (auto _ : state)
    {
        block = blocks[next];
        const uint64_t size = archive.reader->GetBlocks()[block].uncompressedSize;
        read = 0;
        if (!archive.reader->Read(archive.reader->GetUncompressedStarts()[block], size, buffer.data(), read) ||
            read != size)
        {
            state.SkipWithError("read failed");
            return;
        }
        Keep(buffer[0]);
        bytes += (int64_t)read;
        next = (next + 1) % blocks.size();
    }
    // The block and its size are those of the last iteration, whose bytes the buffer still holds.
    ReportBytes(state, archive, bytes, archive.reader->GetUncompressedStarts()[block], buffer.data(), size_t(read));
}
void BM_Lz4RawDecodeWholeBlockBaseline(benchmark::State& state)
{
    Archive& archive = Lz4Archive();
    const StoredBlocks& stored = Lz4Stored();
    const std::vector<uint32_t> blocks = RandomBlocks((uint32_t)archive.reader->GetBlocks().size());
    std::vector<uint8_t> buffer(LargestBlock(archive));
    size_t next = 0;
    int64_t bytes = 0;
    uint32_t block = 0;
    int produced = 0;
    for (auto _ : state)
    {
        block = blocks[next];
        produced = DecodeRawBlock(archive, stored, block, buffer.data());
        if (produced <= 0)
        {
            state.SkipWithError("decode failed");
            return;
        }
        Keep(buffer[0]);
        bytes += produced;
        next = (next + 1) % blocks.size();
    }
    ReportBytes(state, archive, bytes, archive.reader->GetUncompressedStarts()[block], buffer.data(), size_t(produced));
}
void BM_Lz4ArchiveMemcpyBaseline(benchmark::State& state)
{
    CopyFromMemory(state, Lz4Archive());
}
void BM_LzmaStreamArchiveRandomRead(benchmark::State& state)
{
    ReadFromArchive(state, LzmaArchive());
}
void BM_LzmaStreamArchiveForwardRead(benchmark::State& state)
{
    // Paired with a memcpy that jumps between random offsets; both still deliver 65536 bytes per
    // iteration.
    ReadForwardFromArchive(state, LzmaArchive());
}
void BM_LzmaStreamArchiveMemcpyBaseline(benchmark::State& state)
{
    CopyFromMemory(state, LzmaArchive());
}
} // namespace

BENCHMARK(BM_Lz4ArchiveRandomRead);
BENCHMARK(BM_Lz4RawDecodeRandomBaseline);
BENCHMARK(BM_Lz4ArchiveMemcpyBaseline);
BENCHMARK(BM_Lz4ArchiveWholeBlockRead);
BENCHMARK(BM_Lz4RawDecodeWholeBlockBaseline);
BENCHMARK(BM_LzmaStreamArchiveRandomRead);
BENCHMARK(BM_LzmaStreamArchiveForwardRead);
BENCHMARK(BM_LzmaStreamArchiveMemcpyBaseline);

// In each pair the plain memory side comes first and the archive reader second. The names here are
// strings and must be kept equal to the function names above and to the counter names set in
// ReportBytes.
ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_Lz4ArchiveMemcpyBaseline", "BM_Lz4ArchiveRandomRead"},
                               {"BM_Lz4RawDecodeRandomBaseline", "BM_Lz4ArchiveRandomRead"},
                               {"BM_Lz4RawDecodeWholeBlockBaseline", "BM_Lz4ArchiveWholeBlockRead"},
                               {"BM_LzmaStreamArchiveMemcpyBaseline", "BM_LzmaStreamArchiveRandomRead"},
                               {"BM_LzmaStreamArchiveMemcpyBaseline", "BM_LzmaStreamArchiveForwardRead"}},
                     .same = {"bytes/iteration"}, .zero = {"mismatched bytes"})
