#pragma once
// The till's own settings file, "till.conf" in the working folder: one
// "name = value" per line, blank lines and lines starting with '#' ignored.
// Every setting has a default, so the file may be missing.
//
//     # seconds a database server may take to answer a connection
//     connect_timeout = 5
//     # password of the database user on a Firebird server
//     database_password = lumera
//     # the mall operator's FTP server for a mall till's documents
//     mall_ftp_host = ftp.mall.example
//     mall_ftp_port = 21
//     # the outside organisation's FTP server that receives the sales sheet
//     sheet_ftp_host = ftp.sales.example
//     sheet_ftp_port = 21
//     # the printer device the cash drawer's control lines go to
//     prn_device = /dev/usb/lp0
//     # the single-byte code page of texts in exchange archives and their tables
//     archive_codepage = windows-1256
//
// The file may hold the database password: keep it readable by the till's
// user and group only.

#include <QString>

namespace platform {

struct TillConfig {
    // Seconds a database server may take to accept and answer a connection.
    int connectTimeoutSeconds = 5;
    // The database user's password on a Firebird server (the embedded engine
    // ignores it).
    QString databasePassword = QStringLiteral("lumera");
    // The mall operator's FTP server that receives a mall till's day
    // documents; empty: not configured, the documents stay queued.
    QString mallFtpHost;
    int mallFtpPort = 21;
    // The outside organisation's FTP server that receives the sales sheet;
    // empty: its fixed host.
    QString sheetFtpHost;
    int sheetFtpPort = 21;
    // The device (or file) that stands for the DOS printer "prn": the cash
    // drawer hangs on it.
    QString prnDevice = QStringLiteral("/dev/lp0");
    // The code page (an iconv name) of file names in exchange archives and of texts in their
    // Paradox tables; the other sites must use the same one.
    QString archiveCodePage = QStringLiteral("windows-1256");
};

inline constexpr const char* kTillConfigFile = "till.conf";

// Reads the working folder's till.conf (located as by localFile). Defaults
// when the file is missing. Throws std::runtime_error naming the file and
// the line when it cannot be read, a line is not "name = value", a name is
// unknown or a value is out of range.
TillConfig readTillConfig();

}  // namespace platform
