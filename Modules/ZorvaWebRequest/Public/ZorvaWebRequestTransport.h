#pragma once
// The input and output of one send attempt of a request. A request keeps its transport for all its attempts.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class CertificateHandler;
class DownloadHandler;
class HeaderHelper;
class StatusHelper;
class UploadHandler;
class ZorvaWebRequest;

struct TransportRequest
{
    core::string url;
    uint64_t timeoutMs = 0;
    int32_t method = 0;
    core::string customMethod;
    bool chunked = false;
    bool option0 = true;
    bool option1 = false;
    const HeaderHelper* headers = nullptr;
    // None after a redirect that drops the body.
    UploadHandler* uploadHandler = nullptr;
    DownloadHandler* downloadHandler = nullptr;
    StatusHelper* response = nullptr;
    CertificateHandler* certificateHandler = nullptr;
    ZorvaWebRequest* request = nullptr;
};

class ZorvaWebRequestTransport
{
public:
    virtual ~ZorvaWebRequestTransport() = default;
    virtual void Abort() = 0;
    virtual void Cleanup() = 0;
    virtual void Finish() = 0;
    virtual int32_t GetErrorCode() = 0;
    virtual int32_t Begin(const TransportRequest& request) = 0;
    virtual int32_t GetFinalErrorCode() = 0;
    virtual uint64_t GetResponseCode() = 0;
    virtual bool IsSynchronous() = 0;
};

// "file://" with three slashes and a path, or the host localhost or 127.0.0.1 followed by "/" or the end.
bool IsLocalFileUrl(const char* url);
// The path of a local file URL (no percent-decoding); any other text whole.
core::string GetLocalFilePath(const char* url);
