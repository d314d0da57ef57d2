#pragma once
// LZMA streams made by the xz tool (an outside encoder), in the archive form: 5 property bytes followed
// directly by the raw stream, the tool's 8-byte size field removed.

#include <cstdint>
#include <string>
#include <vector>

// Empty when the tool is missing or fails.
std::vector<uint8_t> MakeLzmaStream(const std::vector<uint8_t>& data, const std::string& scratchFolder);

// Deterministic test data: runs of repeated text mixed with pseudo-random bytes, so that it compresses
// but not to nothing.
std::vector<uint8_t> MakeMixedData(size_t size, uint32_t seed);
