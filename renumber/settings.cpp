// The run settings' placeholders, the extension rule, and the texts more than one
// part of kordix shows.
#include "renumber/settings.h"

#include <cstring>

#include "renumber/kordix.h"

namespace kordix {

const char MAKER_NOTICE[] = "   Free software for the shop floor.  Use at your own risk.";
const char MSG_NAMES_MUST_DIFFER[] = "The source and backup file names MUST be different! ";
const char MSG_TERMINATED_BY_USER[] = "KORDIX terminated by user. ";

bool has_source_name(const Settings& settings) { return std::strcmp(settings.source_name, NO_SOURCE_NAME) != 0; }
bool has_backup_name(const Settings& settings) { return std::strcmp(settings.backup_name, NO_BACKUP_NAME) != 0; }

bool get_new_ext(char* name, const char* new_ext) {
    // The first '.' of the whole path counts, the directory part included.
    size_t cut = std::strcspn(name, ". ");
    if (cut + 1 + std::strlen(new_ext) > NAME_LEN_MAX) return false;
    name[cut] = '.';
    std::strcpy(name + cut + 1, new_ext);
    return true;
}

}  // namespace kordix
