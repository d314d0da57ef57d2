#pragma once
// The analytics upload pipeline as one object: its folders under "Zorva/<id>/<type>", the cloud job worker,
// the producer and the dispatcher, the configuration download (conditional on its ETag), small files in its
// folder, and the statistics of the "dispatcherStats" event.

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DataDispatcher.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DataProducer.h"
#include "Modules/ZorvaAnalytics/Dispatcher/WebRequest/WebRequest.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

// The analytics core: the dispatcher's notifications, forwarded, and the service's own.
class IDispatcherServiceListener : public IDataDispatcherListener
{
public:
    virtual void OnConfigFetched(const core::string& fileName, const core::string& etag, bool changed,
                                 uint32_t code) = 0;
    virtual void OnFileRead(const core::string& fileName, const core::string& content, bool success) = 0;
};

class DispatcherService : public IRestDownloaderListener, public IDataDispatcherListener
{
public:
    enum Options : uint32_t
    {
        kClearArchive = 1u << 0,
        kClearBaseFolder = 1u << 1,
    };
    static constexpr size_t kReadBufferSize = 2048;

    DispatcherService();
    ~DispatcherService() override;
    DispatcherService(const DispatcherService&) = delete;
    DispatcherService& operator=(const DispatcherService&) = delete;

    void SetType(uint32_t index);
    void SetListener(IDispatcherServiceListener* listener) { m_Listener = listener; }
    bool Init(const core::string& identifier, uint32_t options);
    void Shutdown();

    bool StartProducer(const core::string& header, int32_t maxEvents, uint32_t flushTimeout)
    {
        return m_Producer.Start(header, maxEvents, flushTimeout);
    }
    bool PauseProducer() { return m_Producer.Pause(); }
    bool StopProducer() { return m_Producer.Stop(); }
    bool QueueEvent(DispatchEventData* event) { return m_Producer.Accept(event); }
    void SetHeader(const core::string& header) { m_Producer.SetHeader(header); }
    void Flush();
    bool StartDispatcher(const DispatchConfig& config, const WebRequestRestHeaderMap& extraHeaders);
    bool SuspendDispatcher() { return m_Dispatcher.Suspend(); }
    void ResetRetryIndex() { m_Dispatcher.ResetRetryIndex(); }
    void Update();

    bool FetchConfig(const core::string& fileName, const core::string& url, const WebRequestRestHeaderMap& headers,
                     const core::string& body);
    bool WriteFile(const core::string& name, const void* data, size_t size);
    bool ReadFile(const core::string& name, core::string& out);
    bool ReadFileAsync(const core::string& name);
    void WriteStats(JSONWrite& statsEvent);

    // On the web request's thread: the answer is read on the worker, so no lock of the service is ever
    // taken while a request holds its own.
    void OnDownloadFinished(RestDownloader& downloader) override;
    int OnStatsDue() override;
    void OnBeforeSend(const core::string& body, const core::string& url, uint32_t sendCount) override;
    void OnAfterResponse(const core::string& body, const core::string& url, uint32_t sendCount, uint32_t code) override;
    void OnContainerReady(const core::string& sessionHeader, const dynamic_array<core::string>& events,
                          const dynamic_array<uint32_t>& flags) override;

    bool IsInitialized() const { return m_Initialized != 0; }
    const core::string& GetTypeName() const { return m_TypeName; }
    const core::string& GetBaseFolder() const { return m_BaseFolder; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    uint32_t GetConfigResponse() const { return m_ConfigResponse; }
    DataProducer& GetProducer() { return m_Producer; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }
    CloudJobScheduler& GetScheduler() { return m_Scheduler; }

private:
    struct ReadJob;
    static void ReadFileJob(void* job);
    static void ConfigDownloadedJob(void* service);
    void OnConfigDownloaded();
    core::string InBaseFolder(const core::string& name) const;

    uint32_t m_TypeIndex = 0;
    core::string m_TypeName{"UnknownType", kMemCloudService};
    core::string m_Identifier{kMemCloudService};
    core::string m_BaseFolder{kMemCloudService};
    core::string m_ArchiveFolder{kMemCloudService};
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;
    // Read by the worker's file reads and the configuration download's completion.
    std::atomic<uint8_t> m_Initialized{0};
    uint32_t m_ConfigResponse = 0;
    uint64_t m_ConfigRequestStart = 0;
    uint64_t m_ConfigTimeMs = 0;
    // Shutdown and the next fetch replace the download while the worker may read its answer.
    Mutex m_ConfigLock;
    WebFileDownloader* m_ConfigDownloader = nullptr;
    core::string m_ConfigFileName{kMemCloudService};
    IDispatcherServiceListener* m_Listener = nullptr;
};
