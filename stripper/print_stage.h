// The print stage after the report: prints the source and/or the target when asked.
#pragma once
#include "stripper/settings.h"

void print_stage(const Settings& settings);
