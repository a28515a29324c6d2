// Writes the benchmarks' large part program (bench/program_gen.h) to a file.
//
//   gen_program OUT [SIZE [REFS]]   SIZE in bytes, or with K, M or G; default 200M;
//                                   REFS jumps to other blocks, default none
#include <cstdio>
#include <cstdlib>

#include "bench/program_gen.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fputs("usage: gen_program OUT [SIZE [REFS]]   (SIZE in bytes or with K, M, G; default 200M)\n", stderr);
        return 2;
    }
    uint64_t size = argc >= 3 ? program_gen_parse_size(argv[2]) : 200ULL * 1024 * 1024;
    uint32_t references = argc == 4 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 0;
    if (size == 0) {
        std::fputs("gen_program: bad size\n", stderr);
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    static char buffer[1 << 20];
    std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
    bool ok = program_gen_write(f, size, references);
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
