#pragma once
// The analytics pipeline's small REST layer on the engine's web request: a client that keeps the address,
// the upload bytes, the request headers and the download target; the upload and download handlers that
// adapt the request to it; downloaders that drop the answer or write it into a file, and the file download
// that carries its own client, ETag and request body.

#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/ZorvaWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <atomic>
#include <cstdint>
#include <utility>

class RestDownloader;
class ZorvaWebRequest;

struct WebRequestRestHeader
{
    core::string name{kMemWebRequest};
    core::string value{kMemWebRequest};
};
typedef dynamic_array<WebRequestRestHeader> WebRequestRestHeaderMap;

class IRestDownloaderListener
{
public:
    virtual void OnDownloadFinished(RestDownloader& downloader) = 0;
    virtual ~IRestDownloaderListener() = default;
};

// Receives an answer and drops its bytes; tells the listener when the answer is complete or failed.
class RestDownloader
{
public:
    virtual ~RestDownloader() = default;
    virtual uint32_t OnData(const uint8_t* data, uint32_t length) { (void)data; return length; }
    virtual void OnContentLength(uint64_t length) { (void)length; }
    virtual void OnSuccess();
    virtual void OnFailure();
    virtual bool IsDone() const { return m_Done.load() != 0; }
    virtual bool HasFailed() const { return m_Failed.load() != 0; }
    virtual void Reset()
    {
        m_Done.store(0);
        m_Failed.store(0);
    }

    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

protected:
    std::atomic<uint8_t> m_Done{0};
    std::atomic<uint8_t> m_Failed{0};
    IRestDownloaderListener* m_Listener = nullptr;
};

// Writes the answer into a file, truncated when the first body bytes arrive, so an answer without body
// leaves the file as it was.
class RestFileDownloader : public RestDownloader
{
public:
    ~RestFileDownloader() override;
    uint32_t OnData(const uint8_t* data, uint32_t length) override;
    void OnContentLength(uint64_t length) override { m_ExpectedLength = length; }
    void OnSuccess() override;
    void OnFailure() override;
    virtual bool Open(const core::string& path);

    uint64_t GetBytesWritten() const { return m_BytesWritten; }
    bool HasWriteFailed() const { return m_WriteFailed != 0; }
    const core::string& GetPath() const { return m_Path; }

protected:
    void CloseFile();

    uint8_t m_Opened = 0;
    uint8_t m_WriteOpen = 0;
    uint8_t m_WriteFailed = 0;
    core::string m_Path{kMemCloudService};
    FileAccessor m_File;
    uint64_t m_ExpectedLength = 0;
    uint64_t m_BytesWritten = 0;
};

class WebRequestUploadHandler final : public UploadHandler
{
public:
    WebRequestUploadHandler(const void* data, uint64_t size);
    ~WebRequestUploadHandler() override;

    void Rewind() override { m_Position = 0; }
    uint32_t Read(void* destination, size_t size, size_t count) override;
    const uint8_t* GetNextChunk(uint32_t* count) override;
    void Advance(uint32_t count) override { m_Position += count; }
    uint64_t GetRemaining() override { return m_Position < m_Size ? m_Size - m_Position : 0; }
    const uint8_t* GetData() override { return m_Data; }
    uint64_t GetPosition() override { return m_Position; }
    float GetProgress() override { return m_Size == 0 ? 1.0f : (float)((double)m_Position / (double)m_Size); }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};

class WebRequestDownloadHandler final : public DownloadHandler
{
public:
    explicit WebRequestDownloadHandler(RestDownloader* target) : m_Target(target) {}

    uint32_t OnReceiveData(const uint8_t* bytes, uint32_t length) override;
    void OnContentLength(uint64_t expectedLength) override;
    void OnCompleteContent() override;
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetCapacity() override { return m_ReceivedBytes.load(); }
    uint64_t GetDataSize() override { return m_ReceivedBytes.load(); }
    float GetProgress() override;
    void OnAbort() override;

    // Set before the handler is let go: once it returns, no notification runs or will run, so the target
    // may be destroyed.
    void Cancel();

private:
    // Held while a notification reaches the target, and by Cancel.
    Mutex m_TargetLock;
    RestDownloader* m_Target;
    std::atomic<uint64_t> m_ExpectedLength{0};
    std::atomic<uint8_t> m_Cancelled{0};
};

class RestClient
{
public:
    virtual WebRequestRestHeaderMap& GetRequestHeaders() = 0;
    virtual WebRequestRestHeaderMap& GetResponseHeaders() = 0;
    virtual void SetUrl(const core::string& url) { m_Url = url; }
    virtual void SetUploadData(const void* data, uint64_t size)
    {
        m_UploadData = data;
        m_UploadSize = size;
    }
    virtual void SetDownloader(RestDownloader* downloader) { m_Downloader = downloader; }
    virtual void SetRequestHeader(const core::string& name, const core::string& value) = 0;
    virtual const core::string* GetRequestHeader(const char* name) = 0;
    virtual const core::string* GetResponseHeader(const char* name) = 0;
    virtual ~RestClient() = default;

    const core::string& GetUrl() const { return m_Url; }

protected:
    core::string m_Url{kMemWebRequest};
    const void* m_UploadData = nullptr;
    uint64_t m_UploadSize = 0;
    RestDownloader* m_Downloader = nullptr;
};

class WebRequestRestClient : public RestClient
{
public:
    WebRequestRestClient() = default;
    ~WebRequestRestClient() override { Cleanup(); }
    WebRequestRestClient(const WebRequestRestClient&) = delete;
    WebRequestRestClient& operator=(const WebRequestRestClient&) = delete;

    WebRequestRestHeaderMap& GetRequestHeaders() override { return m_RequestHeaders; }
    WebRequestRestHeaderMap& GetResponseHeaders() override;
    void SetRequestHeader(const core::string& name, const core::string& value) override;
    const core::string* GetRequestHeader(const char* name) override;
    const core::string* GetResponseHeader(const char* name) override;

    virtual void Cleanup();
    // 0 when the request began, 1 when not.
    virtual int Send();
    virtual int Get();
    virtual int Post();
    virtual bool IsDone();
    virtual void Abort();
    virtual uint32_t GetResponseCode();

    ZorvaWebRequest* GetRequest() const { return m_Request; }
    const core::string& GetContentType() const { return m_ContentType; }

private:
    bool Prepare();
    int Begin(int32_t method);

    ZorvaWebRequest* m_Request = nullptr;
    WebRequestUploadHandler* m_UploadHandler = nullptr;
    WebRequestDownloadHandler* m_DownloadHandler = nullptr;
    uint32_t m_ResponseCode = 0;
    WebRequestRestHeaderMap m_RequestHeaders{kMemWebRequest};
    WebRequestRestHeaderMap m_ResponseHeaders{kMemWebRequest};
    core::string m_ContentType{kMemWebRequest};
};

// A file download with its own client (whose download target is this object), its ETag and request body.
class WebFileDownloader : public RestFileDownloader
{
public:
    WebFileDownloader() { m_Client.SetDownloader(this); }

    bool Open(const core::string& path) override
    {
        m_FileName = path;
        return RestFileDownloader::Open(path);
    }

    WebRequestRestClient& GetClient() { return m_Client; }
    core::string etag{kMemCloudService};
    uint8_t changed = 0;
    core::string requestBody{kMemCloudService};
    const core::string& GetFileName() const { return m_FileName; }

private:
    WebRequestRestClient m_Client;
    core::string m_FileName{kMemCloudService};
};
