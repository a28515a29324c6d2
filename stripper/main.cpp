/*
 * Entry point: hands the command line and veltra_main to start_program.
 */
#include "screen/start.h"
#include "stripper/veltra.h"

int main(int argc, char** argv) { start_program(argc, argv, veltra::veltra_main); }
