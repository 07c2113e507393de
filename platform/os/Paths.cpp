#include "platform/os/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform::os {

namespace {

std::string& OverrideFolder() {
    static std::string folder;
    return folder;
}

std::string StripTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

std::string DefaultInstallFolder() {
    if (const char* fromEnvironment = std::getenv("DTM_INSTALL_DIR"); fromEnvironment && *fromEnvironment) {
        return StripTrailingSeparators(fromEnvironment);
    }
    const std::string executableFolder = ExecutableFolder();
    const std::string besideExecutable = JoinPath(executableFolder, "install");
    std::error_code ec;
    if (std::filesystem::is_directory(besideExecutable, ec)) {
        return besideExecutable;
    }
    return executableFolder;
}

} // namespace

std::string InstallFolder() {
    if (!OverrideFolder().empty()) {
        return OverrideFolder();
    }
    static const std::string defaultFolder = DefaultInstallFolder();
    return defaultFolder;
}

void SetInstallFolder(std::string folder) {
    OverrideFolder() = StripTrailingSeparators(std::move(folder));
}

std::string ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !executable.has_parent_path()) {
        return ".";
    }
    return executable.parent_path().string();
}

std::string JoinPath(std::string_view folder, std::string_view relative) {
    std::string path(folder);
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    // Without a folder the name stays relative unless it starts with a separator itself.
    bool pendingSeparator =
        !folder.empty() || (!relative.empty() && (relative[0] == '/' || relative[0] == '\\'));
    bool any = false;
    for (const char c : relative) {
        if (c == '/' || c == '\\') {
            pendingSeparator = true;
            continue;
        }
        if (pendingSeparator) {
            path.push_back('/');
            pendingSeparator = false;
        }
        path.push_back(c);
        any = true;
    }
    if (!any && path.empty() && !folder.empty()) {
        return "/"; // the root folder itself
    }
    return path;
}

std::string InstallPath(std::string_view relative) {
    return JoinPath(InstallFolder(), relative);
}

std::optional<std::string> ConfinedPath(std::string_view folder, std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || code < 0x20 || code == 0x7F) {
            return std::nullopt;
        }
    }
    return JoinPath(folder, name);
}

} // namespace platform::os
