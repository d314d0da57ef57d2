#pragma once
// Mesa unloads its driver (llvmpipe and its LLVM) when the last display is terminated, and the blocks that
// the driver keeps for the life of the process then look leaked to the leak checker. Keeping the driver's
// libraries mapped keeps those blocks reachable, as they are in a process that never terminates its
// display. Call while a context lives; the first call of a process is enough.
void KeepGLDriverLoaded();
