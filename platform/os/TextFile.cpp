#include "platform/os/TextFile.h"

#include "platform/os/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

std::string Encode(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::Cp1252 ? Utf8ToCp1252(text) : std::string(text);
}

std::error_code WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Closes the descriptor and reports a close failure unless an earlier error is already known: on some
// file systems a failed write shows only at close.
std::error_code CloseReporting(int fd, std::error_code ec) {
    if (::close(fd) != 0 && !ec) {
        ec = LastError();
    }
    return ec;
}

} // namespace

std::error_code AppendTextFile(const std::string& path, std::string_view text, TextEncoding encoding) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return LastError();
    }
    return CloseReporting(fd, WriteAll(fd, Encode(text, encoding)));
}

std::error_code WriteTextFile(const std::string& path, std::string_view text, TextEncoding encoding) {
    // A fresh name beside the target (same file system, so the rename is atomic); created like any new
    // file, so the user's umask applies as it would to a file written in place.
    static unsigned counter = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return LastError();
        }
    }
    if (fd < 0) {
        return LastError();
    }
    std::error_code ec = WriteAll(fd, Encode(text, encoding));
    if (!ec && ::fsync(fd) != 0) {
        ec = LastError();
    }
    ec = CloseReporting(fd, ec);
    if (!ec && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ec = LastError();
    }
    if (ec) {
        ::unlink(temporary.c_str());
    }
    return ec;
}

std::error_code ReadFileBytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return LastError();
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::error_code ec;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ec = LastError();
            break;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (ec) {
        bytes.clear();
    }
    return ec;
}

std::error_code ReadTextFile(const std::string& path, std::string& text, TextEncoding encoding) {
    std::string bytes;
    const std::error_code ec = ReadFileBytes(path, bytes);
    text = (ec || encoding == TextEncoding::Utf8) ? std::move(bytes) : Cp1252ToUtf8(bytes);
    return ec;
}

std::error_code DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code() : LastError();
}

std::error_code FileSize(const std::string& path, std::uintmax_t& size) {
    size = 0;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return LastError();
    }
    if (!S_ISREG(info.st_mode)) {
        return std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                          : std::errc::invalid_argument);
    }
    size = static_cast<std::uintmax_t>(info.st_size);
    return {};
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::error_code ListFiles(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        if (it->is_regular_file(statError)) {
            names.push_back(it->path().filename().string());
        }
    }
    if (ec) {
        names.clear();
        return ec;
    }
    std::sort(names.begin(), names.end());
    return {};
}

} // namespace platform::os
