#pragma once
// Posts a message only the first time the same text, mode bits and instance ID are seen. Safe from any
// thread (audio and render threads use it too).

#include <cstdint>

void LogStringOnce(const char* message, uint32_t modeBits, int instanceID = 0);
// Forgets every message seen, so that each is posted again.
void ClearLogStringOnce();
