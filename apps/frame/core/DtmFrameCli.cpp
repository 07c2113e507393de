#include "apps/frame/core/DtmFrameCli.h"

#include "apps/devsim/SimulatedDevice.h"
#include "apps/frame/core/FrameHost.h"
#include "apps/frame/core/Project.h"
#include "dtm/DTMMain.h"
#include "platform/fdt/FdtChannelCollection.h"
#include "platform/os/TextFile.h"
#include "platform/runtime/DTMContext.h"

#include <charconv>
#include <optional>
#include <ostream>

namespace frame {

namespace {

constexpr const char* DTMMainProgId = "RX38T906_4_02.DTMMain";
constexpr const char* DefaultSystemTag = "Tarvo3-PA";
constexpr const char* ProfibusDPProtocolId = "036D1497-387B-11D4-86E1-00E0987270B9";

struct Command {
    std::string verb;
    std::vector<std::string> positional;
    std::optional<std::string> tag;
    FrameOptions options;
};

// A failure: its status and the one line the user sees.
struct Failure {
    int status;
    std::string message;
};

bool ParseInt(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::optional<Failure> Parse(const std::vector<std::string>& args, Command& command) {
    if (args.empty()) {
        return Failure{dfsUsage,
                       "no command given (new, upload, download, parameters, set-parameters, functions, "
                       "channels, documentation, information)"};
    }
    command.verb = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            command.positional.push_back(arg);
            continue;
        }
        if (i + 1 >= args.size()) {
            return Failure{dfsUsage, "option " + arg + " needs a value"};
        }
        const std::string& value = args[++i];
        if (arg == "--tag") {
            if (value.empty()) {
                return Failure{dfsUsage, "--tag needs a non-empty system tag"};
            }
            command.tag = value;
        } else if (arg == "--device") {
            if (value != "sim") {
                return Failure{dfsUsage, "unknown device '" + value + "' (only sim)"};
            }
        } else if (arg == "--bus") {
            if (value == "none") {
                command.options.Timing = BusTiming::None();
            } else if (value == "pa") {
                command.options.Timing = BusTiming::ProfibusPa();
            } else {
                return Failure{dfsUsage, "unknown bus '" + value + "' (none or pa)"};
            }
        } else if (arg == "--user-level") {
            int32_t level = 0;
            if (!ParseInt(value, level) || level < 1 || level > 6) {
                return Failure{dfsUsage, "bad user level '" + value + "' (1 to 6)"};
            }
            command.options.UserLevel = level;
        } else if (arg == "--lang") {
            int32_t lcid = 0;
            if (!ParseInt(value, lcid) || lcid <= 0) {
                return Failure{dfsUsage, "bad language id '" + value + "'"};
            }
            command.options.LanguageId = lcid;
        } else if (arg == "--answer") {
            int32_t answer = 0;
            if (!MessageScript::ParseAnswer(value, answer)) {
                return Failure{dfsUsage, "bad answer '" + value + "' (yes or no)"};
            }
            command.options.Answers.push_back(answer);
        } else {
            return Failure{dfsUsage, "unknown option " + arg};
        }
    }
    return std::nullopt;
}

struct VerbShape {
    const char* verb;
    std::size_t minArgs;
    std::size_t maxArgs;
};
constexpr VerbShape Verbs[] = {
    {"new", 1, 1},        {"upload", 1, 1},         {"download", 1, 1},
    {"parameters", 1, 2}, {"set-parameters", 2, 3}, {"functions", 1, 1},
    {"channels", 1, 1},   {"documentation", 1, 2},  {"information", 0, 0},
};

// One run of a command against a project: the frame, the project and its instance.
class Session {
public:
    Session(Command command, std::ostream& out)
        : m_Command(std::move(command)), m_Out(out), m_Frame(m_Command.options) {}
    ~Session() {
        // The instance goes before the frame that its context points into.
        m_Host.reset();
    }

    std::optional<Failure> Run() {
        const std::string& verb = m_Command.verb;
        if (verb == "information") {
            return Information();
        }
        m_ProjectPath = m_Command.positional.at(0);
        if (verb == "new") {
            return New();
        }
        if (auto failure = Open()) {
            return failure;
        }
        if (verb == "upload" || verb == "download") {
            return Transfer(verb == "download");
        }
        if (verb == "parameters") {
            return Parameters();
        }
        if (verb == "set-parameters") {
            return SetParameters();
        }
        if (verb == "functions") {
            return Print(m_Host->Call([&] { return m_Host->Dtm()->IDtm_GetFunctions(""); }), "functions");
        }
        if (verb == "channels") {
            return Channels();
        }
        return Documentation();
    }

private:
    std::optional<Failure> Information() {
        m_Host = m_Frame.NewHost(DefaultSystemTag);
        // A bare instance answers its information in every state.
        std::shared_ptr<dtm::DTMMain> dtm;
        try {
            dtm = dtm::DTMMain::Create();
        } catch (const std::exception& e) {
            return Failure{dfsRefused, std::string("cannot create the DTM: ") + e.what()};
        }
        dtm->Context()->Loop(&m_Frame.Loop());
        return Print(dtm->IDtmInformation_GetInformation(), "information");
    }

    std::optional<Failure> New() {
        if (platform::os::FileExists(m_ProjectPath)) {
            return Failure{dfsProject, "project file '" + m_ProjectPath + "' exists already"};
        }
        const std::string tag = m_Command.tag.value_or(DefaultSystemTag);
        m_Host = m_Frame.NewHost(tag);
        std::string error;
        if (!m_Host->CreateNew(&error)) {
            return Failure{dfsRefused, error};
        }
        m_Project.Instances.push_back({tag, DTMMainProgId, {}});
        m_Instance = &m_Project.Instances.back();
        return StoreAndSave(false);
    }

    std::optional<Failure> Open() {
        std::string error;
        if (!m_Project.Load(m_ProjectPath, &error)) {
            return Failure{dfsProject, error};
        }
        if (m_Project.Instances.empty()) {
            return Failure{dfsProject, "project file '" + m_ProjectPath + "' holds no instance"};
        }
        m_Instance = m_Command.tag ? m_Project.Find(*m_Command.tag) : &m_Project.Instances.front();
        if (!m_Instance) {
            return Failure{dfsProject,
                           "project file '" + m_ProjectPath + "' has no instance '" + *m_Command.tag + "'"};
        }
        if (m_Instance->ProgId != DTMMainProgId) {
            return Failure{dfsProject, "unknown DTM class '" + m_Instance->ProgId + "'"};
        }
        m_Host = m_Frame.NewHost(m_Instance->SystemTag);
        platform::com::PropertyBag bag = m_Instance->Bag;
        if (!m_Host->Restore(bag, &error)) {
            return Failure{dfsProject, "project file '" + m_ProjectPath + "': " + error};
        }
        return std::nullopt;
    }

    // Stores the instance, releases it and saves the project (and the device, when it was used).
    std::optional<Failure> StoreAndSave(bool withDevice) {
        std::string error;
        platform::com::PropertyBag bag;
        if (!m_Host->Store(bag, &error)) {
            return Failure{dfsRefused, error};
        }
        m_Instance->Bag = std::move(bag);
        if (!m_Host->Release(&error)) {
            return Failure{dfsRefused, error};
        }
        if (!m_Project.Save(m_ProjectPath, &error)) {
            return Failure{dfsProject, error};
        }
        if (withDevice && !SaveDeviceMemory(m_Frame.Device(), DeviceFilePath(m_ProjectPath), &error)) {
            return Failure{dfsProject, error};
        }
        return std::nullopt;
    }

    std::optional<Failure> Transfer(bool download) {
        std::string error;
        const std::string deviceFile = DeviceFilePath(m_ProjectPath);
        if (platform::os::FileExists(deviceFile) && !LoadDeviceMemory(m_Frame.Device(), deviceFile, &error)) {
            return Failure{dfsDevice, error};
        }
        if (!m_Host->SetCommunication(&error)) {
            return Failure{dfsRefused, error};
        }
        const bool transferred = download ? m_Host->Download(&error) : m_Host->Upload(&error);
        std::string releaseError;
        const bool released = m_Host->ReleaseCommunication(&releaseError);
        if (!transferred) {
            return Failure{dfsDevice, error};
        }
        if (!released) {
            return Failure{dfsDevice, releaseError};
        }
        return StoreAndSave(true);
    }

    std::optional<Failure> Parameters() {
        const std::string path = m_Command.positional.size() > 1 ? m_Command.positional[1] : "";
        return Print(m_Host->Call([&] { return m_Host->Dtm()->IDtmParameter_GetParameters(path); }),
                     "parameters of '" + path + "'");
    }

    std::optional<Failure> SetParameters() {
        const std::string& file = m_Command.positional[1];
        const std::string path = m_Command.positional.size() > 2 ? m_Command.positional[2] : "";
        std::string document;
        if (const std::error_code code = platform::os::ReadFileBytes(file, document)) {
            return Failure{dfsRejected, "cannot read parameter document '" + file + "': " + code.message()};
        }
        if (!m_Host->Call([&] { return m_Host->Dtm()->IDtmParameter_SetParameters(path, document); })) {
            return Failure{dfsRejected, "the DTM rejected the parameter document '" + file + "'"};
        }
        return StoreAndSave(false);
    }

    std::optional<Failure> Channels() {
        auto channels = m_Host->Call([&] { return m_Host->Dtm()->IDtmChannel_GetChannels(); });
        for (const auto& channel : *channels) {
            m_Out << channel->IFdtChannel_GetChannelParameters("", ProfibusDPProtocolId) << "\n";
        }
        return std::nullopt;
    }

    std::optional<Failure> Documentation() {
        std::string functionId = m_Command.positional.size() > 1 ? m_Command.positional[1] : "1";
        int32_t id = 0;
        if (!ParseInt(functionId, id)) {
            return Failure{dfsUsage, "bad function id '" + functionId + "'"};
        }
        const std::string call = "<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" "
                                 "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><FunctionCall functionId=\"" +
                                 std::to_string(id) + "\"/></FDT>";
        return Print(m_Host->Call([&] { return m_Host->Dtm()->IDtmDocumentation_GetDocumentation(call); }),
                     "documentation of function " + std::to_string(id));
    }

    std::optional<Failure> Print(const std::string& document, const std::string& what) {
        if (document.empty()) {
            return Failure{dfsRefused, "the DTM answered no " + what};
        }
        m_Out << document << "\n";
        return std::nullopt;
    }

    Command m_Command;
    std::ostream& m_Out;
    FrameHost m_Frame;
    Project m_Project;
    ProjectInstance* m_Instance = nullptr;
    std::string m_ProjectPath;
    std::shared_ptr<InstanceHost> m_Host;
};

} // namespace

int RunDtmFrame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Command command;
    if (std::optional<Failure> failure = Parse(args, command)) {
        err << "dtmframe: " << failure->message << "\n";
        return failure->status;
    }
    const VerbShape* shape = nullptr;
    for (const VerbShape& candidate : Verbs) {
        if (command.verb == candidate.verb) {
            shape = &candidate;
        }
    }
    if (!shape) {
        err << "dtmframe: unknown command '" << command.verb << "'\n";
        return dfsUsage;
    }
    if (command.positional.size() < shape->minArgs || command.positional.size() > shape->maxArgs) {
        err << "dtmframe: wrong number of arguments for '" << command.verb << "'\n";
        return dfsUsage;
    }
    try {
        Session session(std::move(command), out);
        std::optional<Failure> failure = session.Run();
        if (failure) {
            err << "dtmframe: " << failure->message << "\n";
            return failure->status;
        }
        return dfsOk;
    } catch (const std::exception& e) {
        err << "dtmframe: " << e.what() << "\n";
        return dfsRefused;
    }
}

} // namespace frame
