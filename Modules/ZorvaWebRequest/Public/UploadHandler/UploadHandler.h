#pragma once
// Where a request's body comes from. Reference-counted; may be shared with a script object, held weakly.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class UploadHandler
{
public:
    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    void BindScriptObject(ScriptingObjectPtr scriptObject);

    virtual void OnReleaseScriptObject() {}
    virtual void OnSetScriptObject() {}
    virtual void Rewind() = 0;
    // Copies up to size * count bytes; all ones for an empty body, 0 at the end.
    virtual uint32_t Read(void* destination, size_t size, size_t count) = 0;
    // In the most bytes wanted, out the bytes at the read position (0 and null at the end); does not advance.
    virtual const uint8_t* GetNextChunk(uint32_t* count) = 0;
    virtual void Advance(uint32_t count) = 0;
    virtual uint64_t GetRemaining() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetPosition() = 0;
    virtual float GetProgress() = 0;

    const core::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const core::string& type) { m_ContentType = type; }

    // Only through Release.
    virtual ~UploadHandler();

protected:

    std::atomic<int32_t> m_RefCount{1};
    ScriptingGCHandle m_ScriptObject;
    core::string m_ContentType{kMemWebRequest};
};

class UploadHandlerRaw final : public UploadHandler
{
public:
    UploadHandlerRaw(const uint8_t* bytes, size_t length);

    void Rewind() override { m_Position.store(0, std::memory_order_relaxed); }
    uint32_t Read(void* destination, size_t size, size_t count) override;
    const uint8_t* GetNextChunk(uint32_t* count) override;
    void Advance(uint32_t count) override { m_Position.fetch_add(count, std::memory_order_relaxed); }
    uint64_t GetRemaining() override;
    const uint8_t* GetData() override { return m_Body.empty() ? nullptr : m_Body.data(); }
    uint64_t GetPosition() override { return m_Position.load(std::memory_order_relaxed); }
    float GetProgress() override;

private:
    dynamic_array<uint8_t> m_Body;
    std::atomic<uint64_t> m_Position{0};
};

// A copy of the bytes; a length of 0 gives an empty body.
UploadHandlerRaw* NewUploadHandlerRaw(const uint8_t* bytes, size_t length, ScriptingObjectPtr scriptObject = nullptr);
