// The run settings and the two small rules that both modes apply to them.
#include <cstring>

#include "renumber/kordix.h"

namespace kordix {

const char pzNoSource[] = "nosource.";
const char pzNoBackup[] = "nobackup.";
const char pzNotice[] = "   Free software for the shop floor.  Use at your own risk.";

char sfile[NAME_BUF_SIZE];
char tfile[NAME_BUF_SIZE];
char ext[4];
int16_t start_val;
int16_t incrval;
bool fSaveBlock;
bool fGoRenum;

void set_defaults() {
    std::strcpy(sfile, pzNoSource);
    std::strcpy(tfile, pzNoBackup);
    ext[0] = '\0';
    start_val = 10;
    incrval = 10;
    fSaveBlock = true;
    fGoRenum = false;
}

bool get_new_ext(char* fname, const char* new_ext) {
    // The first '.' of the whole path counts, the directory part included.
    size_t cut = std::strcspn(fname, ". ");
    if (cut + 1 + std::strlen(new_ext) > NAME_LEN_MAX) return false;
    fname[cut] = '.';
    std::strcpy(fname + cut + 1, new_ext);
    return true;
}

int16_t iMinMax(int16_t value, int16_t minval, int16_t maxval) {
    if (value < minval) return minval;
    if (value > maxval) return maxval;
    return value;
}

}  // namespace kordix
