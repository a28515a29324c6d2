#include "stripper/strip.h"
StripResult strip_program(DosReader&, DosWriter*, bool) { return {StripEnd::EofBeforeClose, 0}; }
