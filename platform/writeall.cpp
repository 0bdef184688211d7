#include "platform/writeall.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace platform {

int writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

int writeAllWithin(int fd, const char* data, std::size_t size, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    bool saidReady = false;  // the last wait said the device would take bytes
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
            saidReady = false;
            continue;
        }
        if (n == 0) return EIO;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return ETIMEDOUT;
        // Some drivers (the parallel port's among them) cannot be waited on and
        // always say "ready": a short pause then keeps the retries from
        // spinning.
        if (saidReady) std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), 60000)));
        if (ready < 0 && errno != EINTR) return errno;
        if (ready > 0 && (p.revents & POLLNVAL)) return EBADF;
        // POLLERR and POLLHUP: the next write says which error it is.
        saidReady = ready > 0;
    }
    return 0;
}

}  // namespace platform
