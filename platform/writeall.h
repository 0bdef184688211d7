#pragma once
// Writing a whole buffer to a file descriptor.

#include <cstddef>

namespace platform {

// Writes the `size` bytes at `data` to `fd`, going on after a signal or a
// short write. Gives 0 when all went, else the error number of the failed
// write (EIO for a write that took nothing).
int writeAll(int fd, const char* data, std::size_t size);

}  // namespace platform
