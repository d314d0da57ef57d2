/*
 * Owns the producer, the dispatcher, the job scheduler and the folder they work in, and wires them
 * together. Closed containers go from the producer to the dispatcher, whose callbacks come back
 * here and are forwarded to the service's own listener. It also downloads a configuration file and
 * reads and writes files in the base folder. Init must precede the other work, and Update has to
 * be called regularly because the flush and retry timers are polled there.
 */
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherService.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/PlayerFolders.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>

namespace
{
const char* const kTypeNames[] = {"UnknownType", "Analytics", "Editor"};

// Callers hold m_ConfigLock when they pass the shared pointer. Taking it by reference lets it be
// nulled here, so a second call does nothing.
void DestroyDownloader(WebFileDownloader*& downloader)
{
    if (downloader == nullptr)
        return;
    // No callback may reach the service once it lets the download go.
    downloader->SetListener(nullptr);
    downloader->GetClient().Abort();
    ZORVA_DELETE(downloader, kMemCloudService);
    downloader = nullptr;
}
} // namespace

// Carries one asynchronous read. It holds its own copy of the name, so the caller's string may go,
// and its single reference is dropped by ReadFileJob, which frees it.
struct DispatcherService::ReadJob
{
    core::string name{kMemCloudService};
    DispatcherService* service = nullptr;
    std::atomic<int32_t> refCount{1};
};

DispatcherService::DispatcherService() = default;

DispatcherService::~DispatcherService()
{
    Shutdown();
}

void DispatcherService::SetType(uint32_t index)
{
    m_TypeIndex = index;
    // An index of 3 or more falls back to the first name. Init builds the folder path from this
    // name, so a later change does not move the files.
    m_TypeName = index < 3 ? kTypeNames[index] : kTypeNames[0];
}

core::string DispatcherService::InBaseFolder(const core::string& name) const
{
    return Format("%s/%s", m_BaseFolder.c_str(), name.c_str());
}

bool DispatcherService::Init(const core::string& identifier, uint32_t options)
{
    if (m_Initialized)
        return false;
    m_Identifier = identifier;
    core::string root = GetPersistentDataFolder();
    if (root.empty())
        root = GetTemporaryCacheFolder();
    // Without a data or cache folder nothing is written at all (never below the file system's root); the
    // pipeline then runs in memory, as it does when the folder cannot be created.
    m_BaseFolder.clear();
    m_ArchiveFolder.clear();
    if (!root.empty())
    {
        // With root /data, identifier abc and type Analytics the base folder is
        // /data/Zorva/abc/Analytics, and the archive is its subfolder ArchivedEvents. Clearing the
        // base folder therefore clears the archive too.
        m_BaseFolder =
            Format("%s%c%s%c%s%c%s", root.c_str(), '/', "Zorva", '/', identifier.c_str(), '/', m_TypeName.c_str());
        if (options & kClearBaseFolder)
            DeleteFile(m_BaseFolder, true);
        m_ArchiveFolder = m_BaseFolder + "/ArchivedEvents";
        if (options & kClearArchive)
            DeleteFile(m_ArchiveFolder, true);
        if (!IsDirectoryCreated(m_ArchiveFolder))
            CreateDirectoryRecursive(m_ArchiveFolder);
    }

    m_Scheduler.Start();
    // The service owns this buffer and lends it to the dispatcher, so it must outlive the
    // dispatcher's jobs.
    m_ReadBuffer = static_cast<char*>(ZORVA_MALLOC(kMemCloudService, kReadBufferSize));
    m_Producer.Init(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Init(m_ArchiveFolder, m_ReadBuffer, kReadBufferSize, &m_Scheduler);
    m_Dispatcher.SetListener(this);
    // Connected before m_Initialized is set, so that Flush and Update cannot reach a half-wired
    // pipeline.
    m_Producer.SetListener(&m_Dispatcher);
    m_Initialized = 1;
    return true;
}

void DispatcherService::Shutdown()
{
    if (!m_Initialized)
        return;
    // Cleared first, so new calls such as Flush or FetchConfig are turned away and jobs still
    // queued skip the listener.
    m_Initialized = 0;
    m_Producer.Shutdown();
    m_Dispatcher.Stop();
    {
        // Before the worker goes: no download may schedule its answer on a queue being destroyed.
        Mutex::AutoLock lock(m_ConfigLock);
        DestroyDownloader(m_ConfigDownloader);
    }
    // The worker has to stop before the buffer is freed, because dispatcher jobs may still be
    // using it.
    m_Scheduler.Stop();
    ZORVA_FREE(kMemCloudService, m_ReadBuffer);
    m_ReadBuffer = nullptr;
}

void DispatcherService::Flush()
{
    if (m_Initialized)
        m_Producer.Flush();
}

bool DispatcherService::StartDispatcher(const DispatchConfig& config, const WebRequestRestHeaderMap& extraHeaders)
{
    // The dispatcher keeps a copy of its own.
    return m_Dispatcher.Start(&config, extraHeaders);
}

void DispatcherService::Update()
{
    if (!m_Initialized)
        return;
    // An expired flush timer only queues a job here, so the container is not closed on the
    // caller's thread.
    m_Producer.CheckTimer();
    m_Dispatcher.CheckRetryTimer();
}

// True means that the request was started, not that it succeeded; the outcome arrives through
// OnConfigFetched. A new fetch aborts and replaces one still under way.
bool DispatcherService::FetchConfig(const core::string& fileName, const core::string& url,
                                    const WebRequestRestHeaderMap& headers, const core::string& body)
{
    if (!m_Initialized)
        return false;
    Mutex::AutoLock lock(m_ConfigLock);
    DestroyDownloader(m_ConfigDownloader);
    WebFileDownloader* downloader = ZORVA_NEW(WebFileDownloader, kMemCloudService)();
    downloader->SetListener(this);
    downloader->GetClient().SetUrl(url);
    m_ConfigFileName = fileName;
    // The empty check comes first, because a name joined to an empty base folder would point at
    // the file system's root. On failure m_ConfigDownloader stays null.
    if (m_BaseFolder.empty() || !downloader->Open(InBaseFolder(fileName)))
    {
        DestroyDownloader(downloader);
        return false;
    }
    // Published before the request starts, because the finishing job looks the downloader up here.
    // That job waits for m_ConfigLock until this call returns.
    m_ConfigDownloader = downloader;
    for (const WebRequestRestHeader& header : headers)
        downloader->GetClient().SetRequestHeader(header.name, header.value);
    // Kept in the downloader because the upload is given a pointer and a size, and these bytes
    // must last as long as the request.
    downloader->requestBody = body;
    m_ConfigRequestStart = dispatcherclock::MonotonicMs();
    if (body.empty())
        downloader->GetClient().Get();
    else
    {
        downloader->GetClient().SetUploadData(downloader->requestBody.data(), downloader->requestBody.size());
        downloader->GetClient().Post();
    }
    return true;
}

void DispatcherService::OnDownloadFinished(RestDownloader&)
{
    // Takes no lock, because FetchConfig and Shutdown hold m_ConfigLock while they start or abort
    // a request. The result is read later, in the job.
    m_Scheduler.Schedule(&ConfigDownloadedJob, this);
}

void DispatcherService::ConfigDownloadedJob(void* service)
{
    static_cast<DispatcherService*>(service)->OnConfigDownloaded();
}

void DispatcherService::OnConfigDownloaded()
{
    Mutex::AutoLock lock(m_ConfigLock);
    WebFileDownloader* downloader = m_ConfigDownloader;
    // A download replaced meanwhile left a job behind; its successor has not finished.
    if (downloader == nullptr || !m_Initialized || !downloader->IsDone())
        return;
    m_ConfigTimeMs = dispatcherclock::MonotonicMs() - m_ConfigRequestStart;
    WebRequestRestClient& client = downloader->GetClient();
    m_ConfigResponse = client.GetResponseCode();
    // Stays true unless the server returns the same tag that was sent: sent a1 and received a1
    // gives false, while b2 or no ETag at all gives true.
    bool changed = true;
    if (const core::string* etag = client.GetResponseHeader("ETag"))
    {
        downloader->etag = *etag;
        if (const core::string* sent = client.GetRequestHeader("If-None-Match"))
            changed = *sent != *etag;
    }
    downloader->changed = changed;
    // Runs with m_ConfigLock held, so a FetchConfig on another thread waits for the listener. The
    // response code is passed on unjudged, and the listener has to check it.
    if (m_Listener != nullptr)
        m_Listener->OnConfigFetched(m_ConfigFileName, downloader->etag, changed, m_ConfigResponse);
}

bool DispatcherService::WriteFile(const core::string& name, const void* data, size_t size)
{
    if (!m_Initialized || m_BaseFolder.empty())
        return false;
    RestFileDownloader writer;
    if (!writer.Open(InBaseFolder(name)))
        return false;
    // The first write truncates; an empty write still replaces the file's content.
    uint32_t written = writer.OnData(static_cast<const uint8_t*>(data), (uint32_t)size);
    // A short write counts as failure: 60 of 100 bytes gives false, although the former content is
    // already gone.
    bool ok = !writer.HasWriteFailed() && written == size;
    writer.OnSuccess();
    return ok;
}

bool DispatcherService::ReadFile(const core::string& name, core::string& out)
{
    if (!m_Initialized || m_BaseFolder.empty())
        return false;
    const core::string path = InBaseFolder(name);
    // An empty file counts as a failed read and leaves out untouched, so a file written with size
    // 0 cannot be read back as an empty string.
    if (GetFileLength(path) == 0)
        return false;
    return ReadTextFile(path, out);
}

// True only means that the job was queued. Without a base folder it is still queued, and the
// listener is told that the read failed.
bool DispatcherService::ReadFileAsync(const core::string& name)
{
    if (!m_Initialized)
        return false;
    ReadJob* job = ZORVA_NEW(ReadJob, kMemCloudService)();
    job->name = name;
    job->service = this;
    return m_Scheduler.Schedule(&ReadFileJob, job);
}

void DispatcherService::ReadFileJob(void* data)
{
    ReadJob* job = static_cast<ReadJob*>(data);
    DispatcherService& service = *job->service;
    core::string content(kMemCloudService);
    bool success = service.ReadFile(job->name, content);
    // Checked again because a shutdown may have begun while the job waited. The job is freed
    // either way.
    if (service.m_Initialized && service.m_Listener != nullptr)
        service.m_Listener->OnFileRead(job->name, content, success);
    if (job->refCount.fetch_sub(1) == 1)
        ZORVA_DELETE(job, kMemCloudService);
}

void DispatcherService::WriteStats(JSONWrite& statsEvent)
{
    statsEvent.Transfer(m_ConfigResponse, "config_response");
    statsEvent.Transfer(m_ConfigTimeMs, "config_time_in_ms");
    m_Producer.WriteStats(statsEvent);
    m_Dispatcher.WriteStats(statsEvent);
}

int DispatcherService::OnStatsDue()
{
    // Without a listener the answer is 0.
    return m_Listener != nullptr ? m_Listener->OnStatsDue() : 0;
}

void DispatcherService::OnBeforeSend(const core::string& body, const core::string& url, uint32_t sendCount)
{
    if (m_Listener != nullptr)
        m_Listener->OnBeforeSend(body, url, sendCount);
}

void DispatcherService::OnAfterResponse(const core::string& body, const core::string& url, uint32_t sendCount,
                                        uint32_t code)
{
    if (m_Listener != nullptr)
        m_Listener->OnAfterResponse(body, url, sendCount, code);
}

void DispatcherService::OnContainerReady(const core::string& sessionHeader, const dynamic_array<core::string>& events,
                                         const dynamic_array<uint32_t>& flags)
{
    if (m_Listener != nullptr)
    {
        // The listener works on a copy, so whatever it does to the flags leaves the dispatcher's
        // array as it was.
        dynamic_array<uint32_t> copy(flags);
        m_Listener->OnContainerReady(sessionHeader, events, copy);
    }
}
