#pragma once
// The hash helpers that GI's change keys share: matrices and directions enter a hash quantised to thousandths, so
// that rounding noise in a transform does not show as a change, and hashes combine by chaining SpookyHash V2
// (128-bit) over bytes, the running pair of words seeding each step.

#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

// Truncates value x 1000 + 0.5 toward zero (0.0004 and -0.0004 give 0, -0.0016 gives -1); beyond the 32-bit range
// it saturates, and NaN gives 0.
int32_t QuantizeForHash(float value);

// The 16 elements in storage order, quantised, hashed as 64 bytes from (0, 0).
Hash128 HashMatrixQuantized(const float matrix[16]);
// The three elements, quantised, hashed as 12 bytes from (0, 0).
Hash128 HashVectorQuantized(const float vector[3]);
// From the seed: A's 16 bytes, then B's.
Hash128 CombineHashes(const Hash128& seed, const Hash128& a, const Hash128& b);
