#include "Runtime/GI/Enlighten/ZorvaGeoStream.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>
#include <cstring>

ZorvaGeoStream::~ZorvaGeoStream()
{
    if (m_WindowWritten)
        Flush();
}

size_t ZorvaGeoStream::Read(void* destination, size_t elementSize, size_t count)
{
    if (count != 0 && elementSize > SIZE_MAX / count)
    {
        m_Good = 0;
        return 0;
    }
    const uint64_t n = uint64_t(elementSize) * count;
    if (n == 0)
        return 0;
    if (n > UINT64_MAX - m_Position)
    {
        m_Good = 0;
        return 0;
    }
    if (!IsInWindow(n))
    {
        const uint64_t page = m_Position & ~(kPageSize - 1);
        if (m_Position + n <= page + kPageSize)
        {
            // Bytes written into the window reach the file before the window moves.
            if (m_WindowWritten && !Flush())
            {
                m_Good = 0;
                return 0;
            }
            uint64_t bytesRead = 0;
            if (!m_File->ReadAt(page, kPageSize, m_Buffer, bytesRead))
            {
                m_WindowFill = 0;
                m_Good = 0;
                return 0;
            }
            m_WindowStart = page;
            m_WindowFill = std::min(bytesRead, kPageSize);
        }
    }
    if (IsInWindow(n))
    {
        std::memcpy(destination, m_Buffer + (m_Position - m_WindowStart), size_t(n));
        m_Position += n;
        return count;
    }
    auto* out = static_cast<uint8_t*>(destination);
    for (uint64_t left = n; left != 0;)
    {
        const uint64_t piece = std::min(left, kMaxDirectTransfer);
        uint64_t bytesRead = 0;
        m_File->ReadAt(m_Position, piece, out, bytesRead);
        // A piece that brings nothing ends the read, whatever the file answered: at the end of a file that
        // answers success there, asking again would never end.
        if (bytesRead == 0)
        {
            m_Good = 0;
            return 0;
        }
        bytesRead = std::min(bytesRead, piece);
        out += bytesRead;
        m_Position += bytesRead;
        left -= bytesRead;
    }
    m_UnbufferedRead = 1;
    return count;
}

size_t ZorvaGeoStream::Write(const void* source, size_t elementSize, size_t count)
{
    if ((count != 0 && elementSize > SIZE_MAX / count) || uint64_t(elementSize) * count > UINT64_MAX - m_Position)
    {
        m_Good = 0;
        return 0;
    }
    const uint64_t n = uint64_t(elementSize) * count;
    if (m_Position < m_WindowStart || m_Position + n > m_WindowStart + kPageSize ||
        m_Position > m_WindowStart + m_WindowFill)
    {
        if (!Flush())
        {
            m_Good = 0;
            return 0;
        }
        m_WindowStart = m_Position;
    }
    if (m_Position + n <= m_WindowStart + kPageSize && m_Position <= m_WindowStart + m_WindowFill)
    {
        std::memcpy(m_Buffer + (m_Position - m_WindowStart), source, size_t(n));
        m_WindowFill = std::max(m_WindowFill, m_Position + n - m_WindowStart);
        m_Position += n;
        m_WindowWritten = n != 0 || m_WindowWritten;
        return count;
    }
    const auto* in = static_cast<const uint8_t*>(source);
    for (uint64_t left = n; left != 0;)
    {
        const uint64_t piece = std::min(left, kMaxDirectTransfer);
        uint64_t bytesWritten = 0;
        m_File->WriteAt(m_Position, piece, in, bytesWritten);
        if (bytesWritten == 0)
        {
            m_Good = 0;
            return 0;
        }
        bytesWritten = std::min(bytesWritten, piece);
        in += bytesWritten;
        m_Position += bytesWritten;
        left -= bytesWritten;
    }
    return count;
}

int64_t ZorvaGeoStream::GetLength() const
{
    const uint64_t size = m_File->Size();
    return size > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(size);
}

bool ZorvaGeoStream::IsInWindow(uint64_t n) const
{
    return m_Position >= m_WindowStart && n <= m_WindowFill && m_Position - m_WindowStart <= m_WindowFill - n;
}

bool ZorvaGeoStream::Flush()
{
    // A window that only holds what was read has nothing the file lacks.
    if (m_WindowFill != 0 && m_WindowWritten)
    {
        uint64_t bytesWritten = 0;
        if (!m_File->WriteAt(m_WindowStart, m_WindowFill, m_Buffer, bytesWritten) || bytesWritten != m_WindowFill)
            return false;
    }
    m_WindowFill = 0;
    m_WindowWritten = 0;
    return true;
}
