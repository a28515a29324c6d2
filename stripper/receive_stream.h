// The bytes a control punches, taken apart into programs: the leader before a program
// (NUL, DEL, blanks, line ends, DC2 for "reader on") is dropped; a program runs from its
// first other byte to its second '%'; EOT or Ctrl-Z (neither stored) ends the
// punching. With split, several O programs between one '%' pair become one program
// each, every one between '%' lines of its own. What is kept ends with a line end.
#pragma once
#include <cstddef>
#include <string>

#include "pc/process/result.h"

namespace veltra {

class ReceiveStream {
public:
    // What the stream tells its keeper. A failure ends the stream.
    struct Keeper {
        virtual ~Keeper() = default;
        virtual Result<void> begin() = 0;
        virtual Result<void> bytes(const char* data, size_t n) = 0;
        virtual void onumber(const std::string& name) = 0;  // the program's first O number
        virtual Result<void> whole() = 0;                   // the closing '%' is stored
    };
    enum class State { Between, InProgram, MachineEnded };

    ReceiveStream(Keeper& keeper, bool split) : keeper_(keeper), split_(split) {}
    // Back to waiting for a program (after one was given up).
    void reset() {
        state_ = State::Between;
        percents_ = 0;
        has_onumber_ = cut_short_ = false;
        line_.clear();
    }
    // Takes bytes; stops at the first end of the punching or a keeper's failure.
    Result<void> take(const char* data, size_t n);
    State state() const { return state_; }
    // The machine ended the punching inside a program.
    bool cut_short() const { return cut_short_; }
    // Before a program is given up as cut short: the line under way goes to the keeper.
    Result<void> flush();

private:
    Result<void> end_line();
    Result<void> start();
    Keeper& keeper_;
    bool split_;
    State state_ = State::Between;
    unsigned percents_ = 0;
    bool has_onumber_ = false;
    bool cut_short_ = false;
    std::string line_;      // the line under way, bounded
    std::string line_end_;  // the program's own line end, as first seen
};

}  // namespace veltra
