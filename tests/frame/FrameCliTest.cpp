// dtmframe end to end: the command line driven in-process against the simulated device, with the project
// and device files in a temporary folder.
#include "apps/devsim/SimulatedDevice.h"
#include "apps/frame/core/DtmFrameCli.h"
#include "apps/frame/core/FrameHost.h"
#include "apps/frame/core/Project.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "tests/dtm/DTMMainTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace frame {
namespace {

class FrameCli : public ::testing::Test {
protected:
    void SetUp() override {
        platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR);
        static std::atomic<int> counter{0};
        m_Folder = std::filesystem::temp_directory_path() /
                   ("dtmframe_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_Folder);
        Project = (m_Folder / "plant.xml").string();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    struct Result {
        int status;
        std::string out;
        std::string err;
    };
    Result Run(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int status = RunDtmFrame(args, out, err);
        return {status, out.str(), err.str()};
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (m_Folder / name).string();
        EXPECT_FALSE(platform::os::WriteTextFile(path, text, platform::os::TextEncoding::Utf8));
        return path;
    }
    std::string Read(const std::string& path) {
        std::string text;
        platform::os::ReadFileBytes(path, text);
        return text;
    }
    std::string TagShown(const std::string& parameters) {
        const std::string marker = "string=\"";
        const auto at = parameters.find(marker);
        return at == std::string::npos
                   ? "<none>"
                   : parameters.substr(at + marker.size(),
                                       parameters.find('"', at + marker.size()) - at - marker.size());
    }

    std::filesystem::path m_Folder;
    std::string Project;
};

TEST_F(FrameCli, NewUploadSetDownloadUploadKeepsTheDevicesValue) {
    ASSERT_EQ(Run({"new", Project, "--tag", "FT-101"}).status, 0);
    Result upload = Run({"upload", Project});
    ASSERT_EQ(upload.status, 0) << upload.err;
    ASSERT_TRUE(platform::os::FileExists(DeviceFilePath(Project)));

    // The uploaded values are the device image's.
    Result revision = Run({"parameters", Project, "PHYS/HARDWARE_REVISION"});
    ASSERT_EQ(revision.status, 0) << revision.err;
    EXPECT_EQ(TagShown(revision.out), "4806152937_A");

    const std::string changed = Write("tag.xml", dtm::testing::TagDocument("FT-101"));
    ASSERT_EQ(Run({"set-parameters", Project, changed, "PHYS/TAG_DESC"}).status, 0);
    EXPECT_EQ(TagShown(Run({"parameters", Project, "PHYS/TAG_DESC"}).out), "FT-101");
    Result download = Run({"download", Project, "--bus", "pa"});
    ASSERT_EQ(download.status, 0) << download.err;

    // Change the project only; the next upload brings back what the device kept.
    const std::string local = Write("local.xml", dtm::testing::TagDocument("LOCAL"));
    ASSERT_EQ(Run({"set-parameters", Project, local}).status, 0);
    EXPECT_EQ(TagShown(Run({"parameters", Project, "PHYS/TAG_DESC"}).out), "LOCAL");
    ASSERT_EQ(Run({"upload", Project}).status, 0);
    EXPECT_EQ(TagShown(Run({"parameters", Project, "PHYS/TAG_DESC"}).out), "FT-101");
}

TEST_F(FrameCli, FailuresGiveOneLineAndLeaveTheProjectAsItWas) {
    ASSERT_EQ(Run({"new", Project}).status, 0);
    const std::string saved = Read(Project);
    const std::string damagedProject = Write("damaged.xml", saved.substr(0, saved.size() / 2));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"parameters", (m_Folder / "missing.xml").string()}, dfsProject, "cannot read project file"},
        {{"parameters", damagedProject}, dfsProject, "is damaged"},
        {{"upload", damagedProject}, dfsProject, "is damaged"},
        {{"set-parameters", Project, Write("bad.xml", "<FDT><broken")}, dfsRejected, "rejected"},
        {{"set-parameters", Project, (m_Folder / "none.xml").string()}, dfsRejected, "cannot read"},
        {{"new", Project}, dfsProject, "exists"},
        {{"parameters", Project, "--user-level", "9"}, dfsUsage, "user level"},
        {{"frobnicate", Project}, dfsUsage, "unknown command"},
        {{"parameters"}, dfsUsage, "arguments"},
        {{"upload", Project, "--device", "real"}, dfsUsage, "device"},
        {{"parameters", Project, "--tag", "OTHER"}, dfsProject, "no instance"},
    };
    for (const Case& c : cases) {
        Result result = Run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[0] << " " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.rfind("dtmframe: ", 0), 0u) << result.err;
        EXPECT_EQ(Read(Project), saved) << c.args[0];
    }
}

TEST_F(FrameCli, MismatchingDeviceIsRefusedUnlessTheUserSaysNo) {
    ASSERT_EQ(Run({"new", Project}).status, 0);
    {
        // The device file makes the next run's device report another identity.
        FrameHost host;
        host.Device().SetMemory("PHYS/DEVICE_MAN_ID", {0x00, 0x2A});
        std::string error;
        ASSERT_TRUE(SaveDeviceMemory(host.Device(), DeviceFilePath(Project), &error)) << error;
    }
    const std::string saved = Read(Project);
    Result refused = Run({"upload", Project, "--answer", "yes"});
    EXPECT_EQ(refused.status, dfsDevice) << refused.err;
    EXPECT_EQ(Read(Project), saved);
    Result accepted = Run({"upload", Project, "--answer", "no"});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
}

TEST_F(FrameCli, DocumentsOfTheReadingVerbs) {
    Result information = Run({"information"});
    ASSERT_EQ(information.status, 0) << information.err;
    EXPECT_NE(information.out.find("DtmDeviceType"), std::string::npos);
    ASSERT_EQ(Run({"new", Project}).status, 0);
    for (const char* verb : {"functions", "channels", "documentation", "parameters"}) {
        Result result = Run({std::string(verb), Project});
        EXPECT_EQ(result.status, 0) << verb << ": " << result.err;
        EXPECT_EQ(result.out.rfind("<FDT", 0), 0u) << verb;
    }
    const std::string channels = Run({"channels", Project}).out;
    EXPECT_EQ(std::count(channels.begin(), channels.end(), '\n'), 10);
}

TEST(FrameProject, RoundTripAndDamage) {
    Project project;
    project.Instances.push_back({"A", "RX38T906_4_02.DTMMain", {}});
    project.Instances[0].Bag.WriteProperty("x", platform::com::Variant::Long(5));
    Project read;
    ASSERT_TRUE(read.FromXml(project.ToXml(), nullptr));
    ASSERT_EQ(read.Instances.size(), 1u);
    EXPECT_EQ(read.Instances[0].Bag, project.Instances[0].Bag);
    for (const std::string& bad : {
             std::string("<DtmFrameProject version=\"2\"/>"),
             std::string("<!DOCTYPE x [<!ENTITY e \"e\">]><DtmFrameProject version=\"1\"/>"),
             std::string(
                 "<DtmFrameProject version=\"1\"><Instance systemTag=\"A\" progId=\"P\"/></DtmFrameProject>"),
             std::string("<Other version=\"1\"/>"),
         }) {
        std::string error;
        EXPECT_FALSE(read.FromXml(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(read.Instances.size(), 1u); // unchanged
    }
}

} // namespace
} // namespace frame
