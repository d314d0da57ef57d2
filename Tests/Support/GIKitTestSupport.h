#pragma once
// GI kit helpers for tests, header-only for the fuzz targets as well. GIKitAllocator, installed while it lives,
// serves the kit's requests from the C library heap and records every request (size, alignment, source file, line,
// text) and every free, so that a test can check what the kit and the engine's GI code allocated and that each
// block went back. GIKitMessages collects what the kit's message log reports while it lives.

#include "Platform/Enlighten/GeoMemory.h"
#include "Platform/Enlighten/GeoMessages.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class GIKitAllocator final : public Geo::IGeoMemoryAllocator
{
public:
    struct Request
    {
        size_t size;
        size_t alignment;
        std::string file;
        int line;
        std::string text;
    };

    GIKitAllocator() { Geo::GeoInstallMemoryAllocator(this); }
    ~GIKitAllocator() override
    {
        Geo::GeoInstallMemoryAllocator(nullptr);
        // Blocks still live are leaks of the code under test; give them back so that the next test starts clean.
        for (auto& block : m_Live)
            m_Heap.Free(block.first, __FILE__, __LINE__, "leaked");
    }
    GIKitAllocator(const GIKitAllocator&) = delete;
    GIKitAllocator& operator=(const GIKitAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* text) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(Request{size, alignment, file ? file : "", line, text ? text : ""});
        if (size > m_RefuseAbove)
            return nullptr;
        void* block = m_Heap.Allocate(size, alignment, file, line, text);
        if (block != nullptr)
            m_Live[block] = m_Requests.size() - 1;
        return block;
    }

    void Free(void* block, const char* file, int line, const char* text) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Frees.push_back(text ? text : "");
        auto found = m_Live.find(block);
        if (found == m_Live.end())
        {
            ++m_ForeignFrees;
            return;
        }
        m_Live.erase(found);
        m_Heap.Free(block, file, line, text);
    }

    size_t LiveBlocks() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Live.size();
    }
    // Frees of blocks this allocator never handed out (or handed out and freed already).
    size_t ForeignFrees() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ForeignFrees;
    }
    std::vector<Request> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }
    std::vector<std::string> Frees() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Frees;
    }
    // Requests whose text is exactly that.
    size_t CountRequests(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        size_t count = 0;
        for (const Request& request : m_Requests)
            count += request.text == text ? 1 : 0;
        return count;
    }
    size_t CountFrees(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        size_t count = 0;
        for (const std::string& free : m_Frees)
            count += free == text ? 1 : 0;
        return count;
    }
    size_t LargestRequest() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        size_t largest = 0;
        for (const Request& request : m_Requests)
            largest = request.size > largest ? request.size : largest;
        return largest;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.clear();
        m_Frees.clear();
    }
    // Requests above the size answer null, as a heap without the memory would.
    void RefuseAbove(size_t size) { m_RefuseAbove = size; }

private:
    Geo::AnsiAllocator m_Heap;
    mutable std::mutex m_Mutex;
    std::vector<Request> m_Requests;
    std::vector<std::string> m_Frees;
    std::map<void*, size_t> m_Live;
    size_t m_ForeignFrees = 0;
    size_t m_RefuseAbove = ~size_t(0);
};

class GIKitMessages
{
public:
    struct Message
    {
        uint32_t type;
        std::string text;
    };

    GIKitMessages() { Geo::GeoAttachMessageHandler(&GIKitMessages::OnMessage, Geo::eGeoMessageTypeAll, this); }
    ~GIKitMessages() { Geo::GeoDetachMessageHandler(&GIKitMessages::OnMessage, this); }
    GIKitMessages(const GIKitMessages&) = delete;
    GIKitMessages& operator=(const GIKitMessages&) = delete;

    std::vector<Message> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Messages;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Messages.clear();
    }

private:
    static void OnMessage(uint32_t type, const char* message, void* user)
    {
        auto* self = static_cast<GIKitMessages*>(user);
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        self->m_Messages.push_back(Message{type, message});
    }

    mutable std::mutex m_Mutex;
    std::vector<Message> m_Messages;
};
