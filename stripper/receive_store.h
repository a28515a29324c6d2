// Where received programs are kept: each is written to a hidden file beside its
// place and given its name only once it is whole, so no name ever holds half a
// program and no file is ever overwritten (a taken name gets .1, .2, ... before its
// extension). A program cut short is kept as NAME.partial; one with no byte is not kept.
#pragma once
#include <cstdint>
#include <string>

#include "pc/process/result.h"

class Signals;

namespace veltra {

enum class ReceiveNaming { ONumber, Time };

class ReceiveStore {
public:
    // Into the directory dir, named by the rule; or (file not empty) as that file. Its
    // writes watch signals.
    ReceiveStore(Signals& signals, std::string dir, std::string file, ReceiveNaming naming)
        : signals_(signals), dir_(std::move(dir)), file_(std::move(file)), naming_(naming) {}
    ~ReceiveStore() { discard(); }
    ReceiveStore(const ReceiveStore&) = delete;
    ReceiveStore& operator=(const ReceiveStore&) = delete;

    // A program begins: its hidden file is made.
    Result<void> begin(int64_t now_ms);
    bool open() const { return fd_ >= 0; }
    Result<void> write(const char* bytes, size_t n);
    // The program's first O number, as punched ("O1234").
    void name_hint(const std::string& onumber);
    uint64_t bytes() const { return bytes_; }

    // The program is whole: it takes its name. The name.
    Result<std::string> keep_whole();
    // Cut short: kept as NAME.partial when a byte came, else dropped. The name or "".
    std::string keep_partial();
    // Dropped without a trace.
    void discard();
    // The name the program would have now (for the screen).
    std::string planned_name() const;

private:
    Result<std::string> publish(const std::string& base, const std::string& ext);
    Signals& signals_;
    std::string dir_, file_;
    ReceiveNaming naming_;
    std::string temp_, hint_;
    int64_t started_ms_ = 0;
    int fd_ = -1;
    uint64_t bytes_ = 0;
};

}  // namespace veltra
