// The run settings' placeholders and the texts more than one part of kordix shows.
#include "renumber/settings.h"

#include <cstring>

#include "renumber/kordix.h"

namespace kordix {

const char MAKER_NOTICE[] = "   Free software for the shop floor.  Use at your own risk.";
const char MSG_NAMES_MUST_DIFFER[] = "The source and backup file names MUST be different! ";
const char MSG_TERMINATED_BY_USER[] = "KORDIX terminated by user. ";

bool has_source_name(const Settings& settings) { return std::strcmp(settings.source_name, NO_SOURCE_NAME) != 0; }
bool has_backup_name(const Settings& settings) { return std::strcmp(settings.backup_name, NO_BACKUP_NAME) != 0; }

}  // namespace kordix
