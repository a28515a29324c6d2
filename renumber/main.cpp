/*
 * Passes the command line to start_program, with kordix_main as the routine.
 */
#include "renumber/kordix.h"
#include "screen/start.h"

int main(int argc, char** argv) { start_program(argc, argv, kordix_main); }
