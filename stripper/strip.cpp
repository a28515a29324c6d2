// The stripping pass, on the program reader: the head is dropped, the body's text
// goes out as it is read (tabs as blanks, line ends as CR LF), { } and '$' comments are
// dropped ('$' leaves its line end), ( ) comments stay, the closing '%' ends the body and
// every '%' of the tail is counted.
#include "stripper/strip.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "pc/devices/serial.h"
#include "pc/dos/block_sink.h"
#include "program/program_reader.h"

namespace veltra {

namespace {

using program::Comment;
using program::Kind;
using program::Piece;

// Where the stripped bytes go: the target file (stored as given: the pass writes
// its own CR before each LF) and, when transmitting, the auxiliary device. Target
// bytes are gathered in the pass's output block; aux bytes are collected only while
// the current input block lasts: send() runs before anything more is read.
class StripOutput final : public program::ReadObserver {
public:
    StripOutput(DosWriter* target, SerialPort* aux)
        : target_(target),
          stage_(target ? new BlockSink(*target) : nullptr),
          serial_(aux),
          aux_(aux ? new char[AUX_SIZE] : nullptr) {}

    void emit(const char* bytes, size_t n) {
        if (stage_) stage_->put(bytes, n);
        if (!aux_ || aux_failed_) return;
        if (n > AUX_SIZE - aux_len_) {
            send();
            if (n > AUX_SIZE) {
                aux_failed_ = !serial_->write(bytes, n);
                return;
            }
        }
        std::memcpy(aux_.get() + aux_len_, bytes, n);
        aux_len_ += n;
    }

    // Sends what was collected; false when the device failed now or before.
    bool send() {
        if (aux_len_ && !aux_failed_) aux_failed_ = !serial_->write(aux_.get(), aux_len_);
        aux_len_ = 0;
        return !aux_failed_;
    }

    // Before the reader loads more input the collected bytes leave.
    void before_read() override { send(); }

    bool failed() const { return aux_failed() || target_failed(); }
    bool aux_failed() const { return aux_failed_; }
    bool target_failed() const { return target_ && target_->failed(); }

    // The end of the output: everything out, the target flushed so that a failed
    // write shows now rather than at the caller's close.
    void finish() {
        send();
        if (!target_) return;
        stage_->flush();
        (void)target_->flush();
    }

private:
    static constexpr size_t AUX_SIZE = 16 * 1024;
    DosWriter* target_;
    std::unique_ptr<BlockSink> stage_;
    SerialPort* serial_;
    std::unique_ptr<char[]> aux_;
    size_t aux_len_ = 0;
    bool aux_failed_ = false;
};

// A run of body text; tabs become single blanks.
void emit_text(StripOutput& out, const char* p, size_t n) {
    const char* e = p + n;
    while (p < e) {
        auto* tab = static_cast<const char*>(std::memchr(p, '\t', size_t(e - p)));
        const char* stop = tab ? tab : e;
        if (stop != p) out.emit(p, size_t(stop - p));
        if (!tab) break;
        out.emit(" ", 1);
        p = tab + 1;
    }
}

}  // namespace

StripResult strip_program(DosReader& source, DosWriter* target, SerialPort* aux, bool whole_file,
                          const StripStart* start) {
    StripOutput out(target, aux);
    program::ReadOptions how{program::Detail::Spans, whole_file};
    how.tabs_in_text = true;  // a text's tabs become blanks as it is copied
    program::ProgramReader reader(source, how, &out);
    // Counted wide and saturated: a count that wrapped back to 2 would pass for a
    // clean program.
    uint64_t percents = 0;
    StripEnd end = StripEnd::Counted;
    bool skipping = start != nullptr;
    for (bool more = true; more && !out.failed();) {
        uint64_t at = skipping ? reader.offset() : 0;
        const Piece& piece = reader.next();
        // Before the restart block only the opening '%' and the reading's end count; the
        // head stands for the opening '%' (which has no bytes with --whole-file).
        if (skipping && piece.kind == Kind::Open) {
            percents = 1;
            continue;
        }
        if (skipping && at >= start->offset) {
            skipping = false;
            out.emit(start->head.data(), start->head.size());
        }
        // A run of text read as one piece (CR LF lines pass through it) may hold the
        // block's start: the run goes out from there.
        if (skipping && piece.kind == Kind::Text && at + piece.size > start->offset) {
            skipping = false;
            out.emit(start->head.data(), start->head.size());
            const size_t from = size_t(start->offset - at);
            emit_text(out, piece.text() + from, piece.size - from);
            continue;
        }
        if (skipping && piece.kind != Kind::End && piece.kind != Kind::Failed && piece.kind != Kind::Close) continue;
        switch (piece.kind) {
        case Kind::Head:
        case Kind::Block:
        case Kind::Word:
            break;
        case Kind::Open:
            percents = 1;
            out.emit(piece.size ? "%" : "%\r\n", piece.size ? 1 : 3);
            break;
        case Kind::Text:
            if (piece.tabs) emit_text(out, piece.text(), piece.size);
            else out.emit(piece.text(), piece.size);
            break;
        case Kind::Tab:
            out.emit(" ", 1);
            break;
        case Kind::LineEnd:
            if (piece.comment != Comment::Brace && piece.comment != Comment::Dollar) out.emit("\r\n", 2);
            break;
        case Kind::Comment:
            if (piece.comment == Comment::Paren) emit_text(out, piece.text(), piece.size);
            // The line comment's place is taken by its line end.
            if (piece.comment == Comment::Dollar && piece.opens) out.emit("\r\n", 2);
            break;
        case Kind::Close:
            percents = 2;
            out.emit("%\r\n", 3);
            break;
        case Kind::Tail:
            percents += program::count_byte('%', piece.data, piece.data + piece.size);
            break;
        case Kind::End:
            if (piece.region == program::Region::Body)
                end = piece.comment == Comment::Brace ? StripEnd::EofInBlock : StripEnd::EofBeforeClose;
            else if (piece.region == program::Region::Head)
                end = StripEnd::EofBeforeClose;
            more = false;
            break;
        case Kind::Failed:
            end = StripEnd::ReadFailed;
            more = false;
            break;
        }
    }
    out.finish();
    if (out.aux_failed()) end = StripEnd::AuxFailed;
    else if (out.target_failed()) end = StripEnd::TargetFailed;
    return {end, percents > UINT_MAX ? UINT_MAX : unsigned(percents)};
}

}  // namespace veltra
