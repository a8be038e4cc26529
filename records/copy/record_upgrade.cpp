// Carrying the records of one record file into another's layout or place.

#include "records/copy/record_upgrade.h"

#include "records/physical_file.h"

const char* COMMON_CONVERSION = "VERSION_NUM=!;";
const char* SPECIFIC_CONVERSION = "";
const char16_t* const NEWFILE_PHF = u"NEWFILE.PHF";
const char16_t* const IN_USE = u"Some users on the network are running\nthe software you are trying to install.\n\nAll "
                               u"users should exit the software, before installing.\n   (";
const char16_t* const CHK_MEDIA = u"Please check the media in the drive and try again.";
bool (*copy_recorD)(TPhysicalFile&) = nullptr;

signed char convert_data(const char16_t* /*dest*/, const char16_t* /*src*/, TCopyProgress /*progress*/) { return 0; }

signed char copy_data(const char16_t* /*dest*/, const char16_t* /*src*/, char /*mode*/, TCopyProgress /*progress*/,
                      bool (*/*keep*/)(TPhysicalFile&), bool /*split*/) {
    return 0;
}

bool keep_record(TPhysicalFile& file) { return copy_recorD ? !copy_recorD(file) : true; }
