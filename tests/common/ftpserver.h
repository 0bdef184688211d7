#pragma once
// A real FTP server for tests: pyftpdlib on 127.0.0.1, on a free port,
// serving one folder with one user who may write. Stopped with the object.

#include <QProcess>
#include <QString>

// A port on 127.0.0.1 that nothing listens on now.
int freeLoopbackPort();
// Something accepts connections on 127.0.0.1:`port`.
bool loopbackAccepts(int port);

struct FtpServer {
    QProcess process;
    int port = freeLoopbackPort();
    QString root;
    FtpServer(const QString& dir, const QString& user, const QString& password);
    ~FtpServer();
    bool running();
};
