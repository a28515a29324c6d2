// Placeholder until the terminal layer lands.
#include "pc/signals.h"

void signals_install() {}
int signals_fd() { return -1; }
bool signals_pending() { return false; }
void signals_dispatch() {}
