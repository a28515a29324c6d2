// The run settings and the two small rules that both modes apply to them.
#include <cstring>

#include "renumber/kordix.h"

namespace kordix {

const char NO_SOURCE_NAME[] = "nosource.";
const char NO_BACKUP_NAME[] = "nobackup.";
const char MAKER_NOTICE[] = "   Free software for the shop floor.  Use at your own risk.";
const char MSG_NAMES_MUST_DIFFER[] = "The source and backup file names MUST be different! ";
const char MSG_TERMINATED_BY_USER[] = "KORDIX terminated by user. ";

char source_name[NAME_BUF_SIZE];
char backup_name[NAME_BUF_SIZE];
char ext[4];
int16_t start_value;
int16_t increment;
bool keep_blocking;
bool renumber_now;

void set_defaults() {
    std::strcpy(source_name, NO_SOURCE_NAME);
    std::strcpy(backup_name, NO_BACKUP_NAME);
    ext[0] = '\0';
    start_value = 10;
    increment = 10;
    keep_blocking = true;
    renumber_now = false;
}

bool get_new_ext(char* name, const char* new_ext) {
    // The first '.' of the whole path counts, the directory part included.
    size_t cut = std::strcspn(name, ". ");
    if (cut + 1 + std::strlen(new_ext) > NAME_LEN_MAX) return false;
    name[cut] = '.';
    std::strcpy(name + cut + 1, new_ext);
    return true;
}

}  // namespace kordix
