#include "pc/process/io.h"
#include "pc/process/signals.h"
#include "stripper/veltra.h"

int main(int argc, char** argv) {
    io_open_std_streams();
    signals_install();  // with or without a terminal: every signal is handled from the start
    veltra_main(argc, argv);
}
