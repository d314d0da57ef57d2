#pragma once
// Where a request's response body goes. Reference-counted; may be shared with a script object, which it
// holds weakly. Data, length and header calls come from the transport's thread; progress may be asked from
// any thread while data arrives, so the counts it reads are atomic words.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class HeaderHelper;

class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    void BindScriptObject(ScriptingObjectPtr scriptObject);

    virtual void OnReleaseScriptObject() {}
    virtual void OnSetScriptObject() {}
    virtual uint32_t OnReceiveData(const uint8_t* bytes, uint32_t length) = 0;
    virtual void OnContentLength(uint64_t expectedLength) = 0;
    virtual void PrepareCompletion() {}
    virtual void OnCompleteContent() = 0;
    virtual bool NeedsMainThreadCompletion() { return false; }
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetCapacity() = 0;
    virtual uint64_t GetDataSize() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t OnStart();
    virtual void OnAbort() { m_Aborted.store(1, std::memory_order_release); }
    virtual void OnReceiveHeaders(const HeaderHelper& headers);
    virtual bool IsComplete() { return m_Complete.load(std::memory_order_relaxed) != 0; }
    virtual int32_t GetErrorCode() { return 0; }
    virtual bool IsBusy() { return false; }
    virtual double GetRemainingTime();

    // A copy of the body as it stands, for readers outside the transport's thread.
    virtual void CopyData(dynamic_array<uint8_t>& out);

    void SetHeadersSeen() { m_HeadersSeen.store(1, std::memory_order_relaxed); }
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire) != 0; }
    bool IsContentLengthKnown() const { return m_ContentLengthKnown.load(std::memory_order_acquire) != 0; }
    uint64_t GetContentLength() const { return m_ContentLength.load(std::memory_order_relaxed); }
    uint64_t GetReceivedBytes() const { return m_ReceivedBytes.load(std::memory_order_relaxed); }
    core::string GetContentType() const;

    // A decimal "Content-Length": leading blanks skipped, one sign, digits up to the first other byte; a
    // minus gives 0.
    static uint64_t ParseContentLength(const char* text);

    // Only through Release.
    virtual ~DownloadHandler();

protected:

    std::atomic<uint8_t> m_HeadersSeen{0};
    std::atomic<uint8_t> m_Complete{0};
    std::atomic<uint64_t> m_ContentLengthKnown{0};
    std::atomic<uint64_t> m_Aborted{0};
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint64_t> m_ReceivedBytes{0};
    std::atomic<uint64_t> m_ContentLength{0};
    double m_StartTime = 0.0;
    core::string m_ContentType{kMemWebRequest};
    ScriptingGCHandle m_ScriptObject;
};
