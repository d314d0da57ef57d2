#include "Modules/ZorvaAnalytics/Dispatcher/WebRequest/WebRequest.h"

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kDownloadFileFlags = 10;

const core::string* FindRestHeader(const WebRequestRestHeaderMap& map, const char* name)
{
    for (const WebRequestRestHeader& header : map)
        if (header.name == name)
            return &header.value;
    return nullptr;
}
} // namespace

void RestDownloader::OnSuccess()
{
    m_Done.store(1);
    m_Failed.store(0);
    if (m_Listener != nullptr)
        m_Listener->OnDownloadFinished(*this);
}

void RestDownloader::OnFailure()
{
    m_Done.store(1);
    m_Failed.store(1);
    if (m_Listener != nullptr)
        m_Listener->OnDownloadFinished(*this);
}

RestFileDownloader::~RestFileDownloader()
{
    CloseFile();
}

void RestFileDownloader::CloseFile()
{
    if (m_WriteOpen)
        m_File.Close();
    m_WriteOpen = 0;
}

bool RestFileDownloader::Open(const core::string& path)
{
    CloseFile();
    m_Opened = 0;
    m_WriteFailed = 0;
    m_BytesWritten = 0;
    m_Path = path;
    const core::string folder = DeleteLastPathNameComponent(path);
    bool ok = (folder.empty() || CreateDirectoryRecursive(folder)) && CreateFile(path);
    m_Opened = ok;
    return ok;
}

uint32_t RestFileDownloader::OnData(const uint8_t* data, uint32_t length)
{
    if (m_WriteFailed)
        return 0;
    if (!m_WriteOpen)
    {
        SetFileFlags(m_Path, kDownloadFileFlags, kDownloadFileFlags);
        if (!m_File.Open(GetFileSystemResolvedPath(m_Path).c_str(), kFileOpenWrite))
        {
            m_WriteFailed = 1;
            return 0;
        }
        m_WriteOpen = 1;
    }
    uint64_t written = 0;
    if (length != 0 && !m_File.Write(length, data, written))
        written = 0;
    m_BytesWritten += written;
    return (uint32_t)written;
}

void RestFileDownloader::OnSuccess()
{
    if (m_Opened)
        CloseFile();
    RestDownloader::OnSuccess();
}

void RestFileDownloader::OnFailure()
{
    if (m_Opened)
        CloseFile();
    RestDownloader::OnFailure();
}

WebRequestUploadHandler::WebRequestUploadHandler(const void* data, uint64_t size) : m_Size(size)
{
    if (size != 0)
    {
        m_Data = static_cast<uint8_t*>(ZORVA_MALLOC(kMemDefault, size));
        memcpy(m_Data, data, size);
    }
}

WebRequestUploadHandler::~WebRequestUploadHandler()
{
    if (m_Data != nullptr)
        ZORVA_FREE(kMemDefault, m_Data);
}

uint32_t WebRequestUploadHandler::Read(void* destination, size_t size, size_t count)
{
    if (m_Data == nullptr || m_Size == 0)
        return 4294967295u;
    if (m_Position >= m_Size)
        return 0;
    uint64_t n = std::min<uint64_t>((uint64_t)size * count, m_Size - m_Position);
    memcpy(destination, m_Data + m_Position, n);
    m_Position += n;
    return (uint32_t)n;
}

const uint8_t* WebRequestUploadHandler::GetNextChunk(uint32_t* count)
{
    if (m_Data == nullptr || m_Position >= m_Size)
    {
        *count = 0;
        return nullptr;
    }
    *count = (uint32_t)(m_Size - m_Position);
    return m_Data + m_Position;
}

uint32_t WebRequestDownloadHandler::OnReceiveData(const uint8_t* bytes, uint32_t length)
{
    Mutex::AutoLock lock(m_TargetLock);
    if (m_Cancelled.load())
        return length;
    m_ReceivedBytes.fetch_add(length);
    m_Target->OnData(bytes, length);
    return length;
}

void WebRequestDownloadHandler::OnContentLength(uint64_t expectedLength)
{
    Mutex::AutoLock lock(m_TargetLock);
    if (m_Cancelled.load())
        return;
    m_ExpectedLength.store(expectedLength);
    m_Target->OnContentLength(expectedLength);
}

void WebRequestDownloadHandler::OnCompleteContent()
{
    Mutex::AutoLock lock(m_TargetLock);
    if (m_Cancelled.load())
        return;
    m_Complete.store(1);
    m_Target->OnSuccess();
}

void WebRequestDownloadHandler::Cancel()
{
    Mutex::AutoLock lock(m_TargetLock);
    m_Cancelled.store(1);
}

void WebRequestDownloadHandler::OnAbort()
{
    DownloadHandler::OnAbort();
    Mutex::AutoLock lock(m_TargetLock);
    if (m_Cancelled.load())
        return;
    m_Target->OnFailure();
}

float WebRequestDownloadHandler::GetProgress()
{
    if (m_Complete.load())
        return 1.0f;
    uint64_t expected = m_ExpectedLength.load();
    if (expected != 0)
        return (float)((double)m_ReceivedBytes.load() / (double)expected);
    return 0.5f;
}

WebRequestRestHeaderMap& WebRequestRestClient::GetResponseHeaders()
{
    // The downloader hears of the answer just before the request counts as done; the headers are final
    // by then.
    const bool answered = IsDone() || (m_Request != nullptr && m_Downloader != nullptr && m_Downloader->IsDone());
    if (answered && m_ResponseHeaders.empty())
    {
        if (const StatusHelper* last = m_Request->GetResponses().Last())
            for (const HeaderEntry& entry : last->Headers().Entries())
            {
                WebRequestRestHeader header;
                header.name = entry.name;
                header.value = entry.value;
                m_ResponseHeaders.push_back(header);
            }
    }
    return m_ResponseHeaders;
}

void WebRequestRestClient::SetRequestHeader(const core::string& name, const core::string& value)
{
    if (name == "Content-Type")
        m_ContentType = value;
    for (WebRequestRestHeader& header : m_RequestHeaders)
        if (header.name == name)
        {
            header.value = value;
            return;
        }
    WebRequestRestHeader header;
    header.name = name;
    header.value = value;
    m_RequestHeaders.push_back(header);
}

const core::string* WebRequestRestClient::GetRequestHeader(const char* name)
{
    return FindRestHeader(m_RequestHeaders, name);
}

const core::string* WebRequestRestClient::GetResponseHeader(const char* name)
{
    WebRequestRestHeaderMap& headers = GetResponseHeaders();
    if (const core::string* value = FindRestHeader(headers, name))
        return value;
    core::string upper(name, kMemWebRequest);
    for (size_t i = 0; i < upper.size(); ++i)
        if (upper[i] >= 'a' && upper[i] <= 'z')
            upper[i] = (char)(upper[i] - 'a' + 'A');
    return FindRestHeader(headers, upper.c_str());
}

void WebRequestRestClient::Cleanup()
{
    if (m_Request != nullptr)
        m_Request->Release();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    if (m_DownloadHandler != nullptr)
    {
        m_DownloadHandler->Cancel();
        m_DownloadHandler->Release();
    }
    m_Request = nullptr;
    m_UploadHandler = nullptr;
    m_DownloadHandler = nullptr;
}

bool WebRequestRestClient::Prepare()
{
    Cleanup();
    m_ResponseCode = 0;
    m_ResponseHeaders.clear();
    m_Request = NewZorvaWebRequest();
    if (m_Request == nullptr)
        return false;
    if (m_Request->IsModifiable())
        m_Request->SetUrl(m_Url);
    if (m_UploadData != nullptr && m_UploadSize != 0)
    {
        m_UploadHandler = ZORVA_NEW(WebRequestUploadHandler, kMemWebRequest)(m_UploadData, m_UploadSize);
        m_UploadHandler->SetContentType(m_ContentType);
    }
    if (m_Downloader != nullptr)
        m_DownloadHandler = ZORVA_NEW(WebRequestDownloadHandler, kMemWebRequest)(m_Downloader);
    if (m_Request->IsModifiable())
    {
        if (m_UploadHandler != nullptr)
            m_Request->SetUploadHandler(m_UploadHandler);
        if (m_DownloadHandler != nullptr)
            m_Request->SetDownloadHandler(m_DownloadHandler);
    }
    return true;
}

int WebRequestRestClient::Begin(int32_t method)
{
    if (!Prepare())
        return 1;
    if (m_Request->IsModifiable())
    {
        if (method == kWebRequestMethodGet)
            m_Request->SetCustomMethod(core::string());
        m_Request->SetMethod(method);
    }
    return Send();
}

int WebRequestRestClient::Get()
{
    return Begin(kWebRequestMethodGet);
}

int WebRequestRestClient::Post()
{
    return Begin(kWebRequestMethodPost);
}

int WebRequestRestClient::Send()
{
    if (m_Request == nullptr)
        return 1;
    if (m_Request->IsModifiable())
        for (const WebRequestRestHeader& header : m_RequestHeaders)
            m_Request->SetRequestHeader(header.name.c_str(), header.value.c_str(), true);
    return m_Request->Begin() != 0 ? 1 : 0;
}

bool WebRequestRestClient::IsDone()
{
    return m_Request != nullptr && m_Request->IsDone();
}

void WebRequestRestClient::Abort()
{
    if (m_Request != nullptr && m_Request->IsExecuting())
        m_Request->Abort();
    Cleanup();
}

uint32_t WebRequestRestClient::GetResponseCode()
{
    if (m_ResponseCode != 0)
        return m_ResponseCode;
    if (m_Request == nullptr)
        return 0;
    m_ResponseCode = (uint32_t)m_Request->GetResponseCode();
    return m_ResponseCode;
}
