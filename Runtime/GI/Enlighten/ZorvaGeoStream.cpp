#include "Runtime/GI/Enlighten/ZorvaGeoStream.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace zorvageostream
{
// Moves n bytes between `bytes` and the file from the position on, in pieces of at most kMaxDirectTransfer. A
// piece that moves nothing ends it, whatever the file answered: at the end of a file that answers success there,
// asking again would never end.
template <class Byte, class Piece> bool TransferInPieces(uint64_t& position, Byte* bytes, uint64_t n, Piece piece)
{
    for (uint64_t left = n; left != 0;)
    {
        const uint64_t size = std::min(left, ZorvaGeoStream::kMaxDirectTransfer);
        uint64_t moved = 0;
        piece(position, size, bytes, moved);
        if (moved == 0)
            return false;
        moved = std::min(moved, size);
        bytes += moved;
        position += moved;
        left -= moved;
    }
    return true;
}
} // namespace zorvageostream
} // namespace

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
    if (!zorvageostream::TransferInPieces(m_Position, static_cast<uint8_t*>(destination), n,
                                          [this](uint64_t at, uint64_t size, uint8_t* bytes, uint64_t& moved)
                                          { m_File->ReadAt(at, size, bytes, moved); }))
    {
        m_Good = 0;
        return 0;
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
    if (!zorvageostream::TransferInPieces(m_Position, static_cast<const uint8_t*>(source), n,
                                          [this](uint64_t at, uint64_t size, const uint8_t* bytes, uint64_t& moved)
                                          { m_File->WriteAt(at, size, bytes, moved); }))
    {
        m_Good = 0;
        return 0;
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
