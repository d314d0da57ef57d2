// A 64 MiB content package from a loopback server: the class library's HTTP client streams the body, and the
// package downloaders' block copy writes it through a file stream with its progress reports, against a plain
// copy of the same bytes from one file to another with the same 4 MiB blocks. One run each, in real time:
// the transfer runs on other threads. Each side counts the bytes its target file holds after each transfer.

#include "Tests/Support/LoopbackHttpServer.h"
#include "bench/BenchmarkMain.h"

#include "game/boot/content/PackageDownloader.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Domain.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/GC.h"
#include "Tarvik/HttpClient.h"
#include "Tarvik/Progress.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// 64u << 20 is 67,108,864 bytes. The server sends whole 1 MiB blocks, so this has to stay a
// multiple of 1 MiB for the body to match its Content-Length: 64 blocks here.
constexpr size_t kPackageSize = 64u << 20;

// What both benchmarks share: the server, a scratch folder and the script domain. The server
// member is built before the constructor's body runs, so its handler uses nothing but constants
// and its own static block, never the folder or the domain.
struct Fixture
{
    Fixture()
        : server(
              [](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
              {
                  // Static, so the block is built on the first request and later transfers don't
                  // pay for it.
                  static const std::string block(1u << 20, 'z');
                  connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPackageSize) +
                                  "\r\nConnection: close\r\n\r\n");
                  // The loop also ends when Send returns false, so a client that hangs up early
                  // doesn't keep the handler going for the rest of the package.
                  for (size_t sent = 0; sent < kPackageSize && connection.Send(block); sent += block.size())
                  {
                  }
              })
    {
        Tarvik::DomainOptions options;
        options.name = "Content Download Bench Domain";
        Tarvik::CreateRootDomain(options);
        // A writable array, since mkdtemp puts the folder's real name over the X's in place.
        char pattern[] = "/tmp/zorva-content-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        source = folder + "/source.bin";
        // The temporary stream is closed at the end of this statement, so the whole source is
        // written out before a benchmark opens it.
        std::ofstream(source, std::ios::binary) << std::string(kPackageSize, 'z');
    }
    // rmdir removes nothing but an empty folder, so the files go first. When a filter ran one
    // benchmark alone, the other's target doesn't exist and its remove just fails.
    ~Fixture()
    {
        std::remove(source.c_str());
        std::remove((folder + "/download.bin").c_str());
        std::remove((folder + "/copy.bin").c_str());
        rmdir(folder.c_str());
    }
    LoopbackHttpServer server;
    std::string folder;
    std::string source;
};

// Built on the first call, which creates the root domain; a benchmark calls this before it makes
// any Tarvik object.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

float g_LastReport = 0.0f;
void OnReport(float value)
{
    g_LastReport = value;
}

// The bytes the file holds.
int64_t FileBytes(const std::string& path)
{
    struct stat info
    {
    };
    // A file that can't be examined counts as 0 bytes, so a missing target shows up as a lower
    // byte count instead of passing unnoticed.
    return stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : 0;
}

// Takes the total over all iterations: five full transfers make 335,544,320 bytes.
void ReportBytes(benchmark::State& state, int64_t bytes)
{
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(bytes);
}

// Polls until the task is over. The sleep can add about 100 microseconds or a little more to a
// transfer, little beside 64 MiB. Being completed doesn't mean having succeeded, so the caller
// tests that separately.
template <class T> void Wait(T* task)
{
    while (!task->get_IsCompleted())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

Tarvik::Async<> Download(Tarvik::String* url, Tarvik::String* path, Tarvik::Progress<float>* progress)
{
    auto* client = Tarvik::New<Tarvik::HttpClient>();
    // Asks for the response as soon as its headers are in, so the body is still arriving while the
    // block copy writes it.
    Tarvik::HttpResponseMessage* response =
        co_await client->GetAsync(url, Tarvik::HttpCompletionOption::ResponseHeadersRead);
    response->EnsureSuccessStatusCode();
    Tarvik::Stream* body = co_await response->get_Content()->ReadAsStreamAsync();
    auto* target = Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::Create, Tarvik::FileAccess::Write);
    const int64_t length = response->get_Content()->get_ContentLength();
    co_await Game::PackageDownloader::CopyWithProgressAsync(body, target, length, progress, length);
    // Flushed and disposed before the coroutine ends, so the file has its full size when the
    // waiting benchmark looks it up.
    co_await target->FlushAsync();
    target->Dispose();
    body->Dispose();
    response->Dispose();
    client->Dispose();
}

void BM_DownloadThroughBlockCopy(benchmark::State& state)
{
    Fixture& fixture = Shared();
    Tarvik::String* url = Tarvik::String::New(fixture.server.Url("/package"));
    Tarvik::String* path = Tarvik::String::New(fixture.folder + "/download.bin");
    auto* progress = Tarvik::New<Tarvik::Progress<float>>(Tarvik::Action<float>::Create(&OnReport));
    int64_t bytes = 0;
    for (auto _ : state)
    {
        // Reset for each transfer, or the 1 left by the transfer before could pass for this one's
        // final report.
        g_LastReport = 0.0f;
        Tarvik::Task* download = Download(url, path, progress);
        Wait(download);
        // The task must have succeeded and the last report must be exactly 1. SkipWithError
        // doesn't leave the loop's body, so the lines below still run for a failed transfer.
        if (!download->get_IsCompletedSuccessfully() || g_LastReport != 1.0f)
            state.SkipWithError("the download failed");
        bytes += FileBytes(fixture.folder + "/download.bin");
        // Inside the timed loop, so the collection counts towards the download's time.
        Tarvik::GC::Collect();
    }
    ReportBytes(state, bytes);
}

void BM_PlainFileCopy(benchmark::State& state)
{
    Fixture& fixture = Shared();
    // Allocated once, outside the timed loop. The size is the downloader's own constant, so
    // changing it there changes both sides alike.
    std::vector<char> buffer(Game::PackageDownloader::kCopyBufferSize);
    int64_t bytes = 0;
    for (auto _ : state)
    {
        std::FILE* in = std::fopen(fixture.source.c_str(), "rb");
        std::FILE* out = std::fopen((fixture.folder + "/copy.bin").c_str(), "wb");
        size_t copied = 0;
        // fread returns 0 at the end of the file and on an error alike; the check of the copied
        // total below tells them apart.
        for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
            copied += std::fwrite(buffer.data(), 1, n, out);
        std::fflush(out);
        std::fclose(out);
        std::fclose(in);
        if (copied != kPackageSize)
            state.SkipWithError("the copy failed");
        bytes += FileBytes(fixture.folder + "/copy.bin");
    }
    ReportBytes(state, bytes);
}

BENCHMARK(BM_DownloadThroughBlockCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_PlainFileCopy", "BM_DownloadThroughBlockCopy"}}, .same = {"bytes/iteration"})
