// Copying records between record files under a conversion text.

#include "foundation/text/tstring.h"
#include "records/convert/conversion.h"
#include "records/physical_file.h"

int conv_counT = 0;
const char16_t* const NO_VALUE_MARK = u"~~NV~~";
const char16_t* const OLD_NO_VALUE_MARK = u"**NV**";

bool TPhysicalFile::CopyFrom(TPhysicalFile& /*source*/, const char* /*conversion*/, int /*how*/,
                             bool (*/*filter*/)(TPhysicalFile&)) {
    return false;
}

std::string TPhysicalFile::ChangeConv(TPhysicalFile& /*source*/, const char* /*conversion*/) { return {}; }

bool TRecord::CopyFrom(TRecord& /*source*/, const char* /*compiled*/) { return true; }

void TRecord::GetPart(TString& /*value*/, char /*side*/, const char* /*destination_name*/) {}
