#include "stripper/veltra.h"

int main(int argc, char** argv) { veltra_main(argc, argv); }
