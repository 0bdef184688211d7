#pragma once
// Writing a whole buffer to a file descriptor.

#include <chrono>
#include <cstddef>

namespace platform {

// Writes the `size` bytes at `data` to `fd`, going on after a signal or a
// short write. Gives 0 when all went, else the error number of the failed
// write (EIO for a write that took nothing).
int writeAll(int fd, const char* data, std::size_t size);

// The same for a descriptor opened non-blocking (a device or a pipe): where
// it takes no more, waits for it to take more, but gives up with ETIMEDOUT
// once `limit` has passed with bytes still unwritten. A device that never
// takes the bytes (a printer offline, a pipe nobody reads) then costs the
// caller `limit`, not its life. A closed pipe gives EPIPE where SIGPIPE is
// ignored, as the till does.
int writeAllWithin(int fd, const char* data, std::size_t size, std::chrono::milliseconds limit);

}  // namespace platform
