// User: the rights of the frame's current user.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

// FDT user levels: 1 observer, 2 operator, 3 maintenance, 4 planning engineer, 5 administrator, 6 OEM.
//
// User document (IDtm_Config; docs/REFERENCE.md "User document"):
//   <FDT xmlns="x-schema:FDTUserInformationSchema.xml">
//     <UserInformation userLevel="planningEngineer" [userName="..."]/>
//   </FDT>
// userLevel is one of "observer", "operator", "maintenance", "planningEngineer", "administrator",
// "OEMService" (exact case), or the level's digit 1..6.
class User {
public:
    // The frame sets it (IDtm_Config); the lowest level until then, so nothing is allowed by accident.
    int32_t UserLevel = 1;
    std::string UserName;

    // Takes the user from the frame's document (outside input; no DTD). False, level and name unchanged,
    // when it is no such document or names no known level.
    bool Config(const std::string& userInformation, DTMContext& context);
};

} // namespace platform::runtime
