#include "renumber/kordix.h"

int main(int argc, char** argv) { kordix_main(argc, argv); }
