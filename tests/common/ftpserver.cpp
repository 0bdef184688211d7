/*
 * Starts pyftpdlib as a child process on a port chosen before the constructor body runs. It waits
 * up to about 5 s, polling every 50 ms, until that port accepts, and the destructor terminates the
 * server. running() checks both that the process runs and that the port accepts.
 */
#include "ftpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QThread>

// Binding to port 0 makes the kernel pick a port; it is released on close, so another program may
// take it before the server binds.
int freeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

bool loopbackAccepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

FtpServer::FtpServer(const QString& dir, const QString& user, const QString& password) : root(dir) {
    process.start(QStringLiteral("/usr/bin/python3"),
                  {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", QString::number(port), "-u", user, "-P",
                   password, "-d", root, "-w"});
    process.waitForStarted();
    // If the server never listens, the wait ends after 100 tries; the constructor reports nothing,
    // so tests check running().
    for (int i = 0; i < 100 && !loopbackAccepts(port); ++i) QThread::msleep(50);
}

FtpServer::~FtpServer() {
    process.terminate();
    process.waitForFinished(3000);
}

bool FtpServer::running() {
    return process.state() == QProcess::Running && loopbackAccepts(port);
}
