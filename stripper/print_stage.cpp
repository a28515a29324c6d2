// Printing of the listings is not built yet; the print switches are already parsed.
#include "stripper/print_stage.h"

void vPrintStage() {}
