/*
 * Appends words, strings and records to one growing byte vector and hands it out whole or as a
 * begin/end pointer pair. Each appender leaves the size a multiple of 4 and returns the builder,
 * so calls are chained in the order the fields should have in the blob.
 */
#pragma once
// Writes compiled-variant blobs for the tests: little-endian words and length-prefixed strings padded to 4.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ProgramBlobBuilder
{
public:
    ProgramBlobBuilder& Word(uint32_t value)
    {
        // The shifts put the low byte first whatever the host's byte order: 0x01020304 is stored
        // as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    ProgramBlobBuilder& String(const std::string& text)
    {
        // The prefix counts the text without its padding: "abc" gives 03 00 00 00 61 62 63 00,
        // eight bytes with a length of 3.
        Word(uint32_t(text.size()));
        return Bytes(text.data(), text.size());
    }
    // The bytes, padded with zeros to a multiple of 4.
    ProgramBlobBuilder& Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        // Padding is measured on the whole buffer, not on size, which works because the buffer was
        // already aligned before this call.
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // Version, program type and the four skipped words.
    ProgramBlobBuilder& Header(uint32_t version, uint32_t programType)
    {
        Word(version).Word(programType);
        for (int i = 0; i < 4; ++i)
            Word(0xDEAD0000u + i);
        return *this;
    }
    ProgramBlobBuilder& Strings(const std::vector<std::string>& texts)
    {
        Word(uint32_t(texts.size()));
        for (const std::string& text : texts)
            String(text);
        return *this;
    }
    // A value parameter record.
    ProgramBlobBuilder& Parameter(const std::string& name, uint32_t type, uint32_t rows, uint32_t columns, bool matrix,
                                  uint32_t arraySize, uint32_t index)
    {
        String(name).Word(type).Word(rows).Word(columns).Word(matrix ? 1 : 0).Word(arraySize).Word(index);
        return *this;
    }

    const std::vector<uint8_t>& Data() const { return m_Bytes; }
    const uint8_t* Begin() const { return m_Bytes.data(); }
    // Begin and End point into the vector, so take them after the last append; growth can move the
    // bytes.
    const uint8_t* End() const { return m_Bytes.data() + m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};
