// dtmframe: the frame's command line.
#include "apps/frame/core/DtmFrameCli.h"
#include "platform/os/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The build puts the installation content beside the apps folder; an explicit DTM_INSTALL_DIR wins.
    const char* configured = std::getenv("DTM_INSTALL_DIR");
    if (configured == nullptr || *configured == '\0') {
        const std::filesystem::path beside =
            std::filesystem::path(platform::os::ExecutableFolder()).parent_path() / "install";
        std::error_code ignored;
        if (!std::filesystem::is_directory(
                std::filesystem::path(platform::os::ExecutableFolder()) / "install", ignored) &&
            std::filesystem::is_directory(beside / "XMLData", ignored)) {
            platform::os::SetInstallFolder(beside.string());
        }
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return frame::RunDtmFrame(args, std::cout, std::cerr);
}
