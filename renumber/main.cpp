#include "pc/process/io.h"
#include "pc/process/signals.h"
#include "renumber/kordix.h"

int main(int argc, char** argv) {
    io_open_std_streams();
    signals_install();  // with or without a terminal: every signal is handled from the start
    kordix_main(argc, argv);
}
