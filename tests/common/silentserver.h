#pragma once
// A peer that never answers: a socket on 127.0.0.1 that takes connections
// (the system completes them) and never sends or reads a byte, as a server
// hung after accepting does. Closed with the object.

class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // The port it listens on; 0 when it could not listen.
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
