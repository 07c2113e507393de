// DtmFrameCli: the frame's command line (dtmframe) as a library function, so that tests run it in-process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace frame {

// Exit statuses of dtmframe.
enum DtmFrameStatus : int {
    dfsOk = 0,
    dfsUsage = 1,    // unknown verb or option, missing argument
    dfsProject = 2,  // project missing, damaged, already there (new), or cannot be saved
    dfsDevice = 3,   // the device did not answer, refused, or the transfer failed
    dfsRejected = 4, // a document the DTM refused (or a document file that cannot be read)
    dfsRefused = 5,  // the DTM refused a call or answered nothing
};

// Runs one dtmframe command; args are the words after the program name. Documents go to out, one per line
// end; a failure is one line "dtmframe: ..." on err. The project file is written only when a command that
// saves has succeeded, through a temporary file and a rename.
//
//   new PROJECT [--tag TAG]               a project with one Tarvo3-PA instance (IDtm_InitNew), saved
//   upload PROJECT                        connect, upload the whole data set, save
//   download PROJECT                      download the data set to the device, save
//   parameters PROJECT [PATH]             IDtmParameter_GetParameters for PATH ("" = all)
//   set-parameters PROJECT FILE [PATH]    apply a parameter document, save
//   functions PROJECT                     IDtm_GetFunctions
//   channels PROJECT                      every channel's parameter document
//   documentation PROJECT [FUNCTIONID]    IDtmDocumentation_GetDocumentation (function 1 when not given)
//   information                           IDtmInformation_GetInformation
// Options: --device sim (default) --bus none|pa --user-level N --lang LCID --answer yes|no (repeatable)
// --tag TAG (the instance; the project's first when not given).
// The simulated device's memory is kept beside the project (PROJECT.device).
int RunDtmFrame(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace frame
