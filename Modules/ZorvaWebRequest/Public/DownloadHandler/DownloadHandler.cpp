#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandler.h"

#include "Modules/ZorvaWebRequest/Public/HeaderHelper.h"
#include "Modules/ZorvaWebRequest/Public/HandlerScriptBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeHelper.h"

#include <algorithm>

DownloadHandler::~DownloadHandler()
{
    BindScriptObject(nullptr);
}

void DownloadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        ZORVA_DELETE(this, kMemWebRequest);
}

void DownloadHandler::BindScriptObject(ScriptingObjectPtr scriptObject)
{
    BindHandlerScriptObject(*this, m_ScriptObject, scriptObject);
}

int32_t DownloadHandler::OnStart()
{
    m_StartTime = GetElapsedRealtime();
    return 0;
}

uint64_t DownloadHandler::ParseContentLength(const char* text)
{
    const char* c = text;
    while ((*c >= 0x09 && *c <= 0x0D) || *c == ' ')
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = *c++ == '-';
    uint64_t value = 0;
    for (; *c >= '0' && *c <= '9'; ++c)
        value = value * 10 + static_cast<uint64_t>(*c - '0');
    return negative ? 0 : value;
}

void DownloadHandler::OnReceiveHeaders(const HeaderHelper& headers)
{
    if (const core::string* type = headers.Find("Content-Type"))
        m_ContentType = *type;
    if (const core::string* length = headers.Find("Content-Length"))
    {
        m_ContentLength.store(ParseContentLength(length->c_str()), std::memory_order_relaxed);
        m_ContentLengthKnown.store(1, std::memory_order_release);
    }
}

core::string DownloadHandler::GetContentType() const
{
    return m_ContentType;
}

double DownloadHandler::GetRemainingTime()
{
    const int32_t received = static_cast<int32_t>(GetReceivedBytes());
    const int32_t total = static_cast<int32_t>(GetDataSize());
    const double elapsed = std::max(GetElapsedRealtime() - m_StartTime, 0.1);
    const double speed = received / elapsed;
    return std::max(total - received, 0) / speed;
}

void DownloadHandler::CopyData(dynamic_array<uint8_t>& out)
{
    const uint8_t* data = GetData();
    const uint64_t size = GetDataSize();
    out.assign(data, data == nullptr ? data : data + size);
}
