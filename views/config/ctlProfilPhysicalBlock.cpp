#include "views/config/ctlProfilPhysicalBlock.h"

namespace views {

ctlProfilPhysicalBlock::ctlProfilPhysicalBlock() : clsProfileBlockPage(ClassNameText, std::string()) {}

} // namespace views
