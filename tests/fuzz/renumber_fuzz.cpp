// The renumbering pass: apart from the numbers after each N (blanks, sign and digits,
// old or new), the rewritten text holds the same bytes as the backup, line ends and
// the bytes from a Ctrl-Z on included, however the text ends (a leading part only
// when a number would be too large); a second pass over its own output changes
// nothing. The two tools agree: the renumbered text stripped is the original
// stripped with only N numbers changed. A run that follows the references changes
// reference numbers beside that and nothing else, and every reference whose block was
// found then names that block's new number. Reading every line word by word, also
// the lines no reference can be on, finds the same references and rewrites the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "pc/dos/file_copy.h"
#include "renumber/renumber_pass.h"
#include "stripper/strip.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/quiet_signals.h"

using namespace veltra;

namespace {

bool number_char(char c) { return c != '\0' && std::strchr(" \t\n\r\v\f+-0123456789", c) != nullptr; }

// The text with what follows each N or n dropped while it could be part of a number.
std::string without_numbers(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char c = text[i++];
        out += c;
        if (c == 'N' || c == 'n')
            while (i < text.size() && number_char(text[i])) ++i;
    }
    return out;
}

std::string without_digits(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c < '0' || c > '9') out += c;
    return out;
}

struct Stripped {
    StripResult result;
    std::string target;
};

// What veltra makes of a text.
Stripped strip(const std::string& text) {
    static MemFile source, target;
    source.set(text);
    Stripped out;
    DosReader in{quiet_signals()};
    DosWriter writer{quiet_signals()};
    FUZZ_CHECK(in.open(source.path()));
    FUZZ_CHECK(writer.open(target.path()));
    out.result = strip_program(in, &writer, nullptr);
    FUZZ_CHECK(writer.close());
    out.target = target.get();
    return out;
}

struct Run {
    kordix::PassResult result;
    std::string output;
};

MemFile& backup_file() {
    static MemFile file;
    return file;
}

Run rewrite(const std::string& input, const kordix::PassSettings& settings, kordix::References* refs, bool follow) {
    static MemFile source;
    backup_file().set(input);
    Run run;
    DosReader in{quiet_signals()};
    DosWriter out{quiet_signals()};
    FUZZ_CHECK(in.open(backup_file().path()));
    FUZZ_CHECK(out.open(source.path()));
    run.result = kordix::renumber_pass(in, out, settings, refs, follow);
    FUZZ_CHECK(out.close());
    run.output = source.get();
    return run;
}

// The references of a text, collected as the read that checks the backup collects
// them; with learn, their blocks' new numbers learnt as a --targets run learns them.
void references(const std::string& input, const kordix::PassSettings& settings, kordix::References& refs,
                bool learn) {
    static MemFile copy;
    backup_file().set(input);
    DosReader in{quiet_signals()};
    DosWriter out{quiet_signals()};
    FUZZ_CHECK(in.open(backup_file().path()));
    FUZZ_CHECK(out.open(copy.path()));
    FUZZ_CHECK(file_copy(in.descriptor(), out).end == FileCopy::End::Done);
    FUZZ_CHECK(out.close());
    FUZZ_CHECK(copy.get() == input);  // the backup is the file, byte for byte
    // The read that checks it: its digest is the file's, its references collected.
    Result<FileDigest> whole = file_digest(quiet_signals(), in.descriptor());
    FUZZ_CHECK(whole);
    DosReader check{quiet_signals()};
    FUZZ_CHECK(check.open(copy.path()));
    Result<FileDigest> read = kordix::check_pass(check, settings, &refs);
    FUZZ_CHECK(read && *read == *whole);
    if (!learn) return;
    DosReader again{quiet_signals()};
    FUZZ_CHECK(again.open(backup_file().path()));
    kordix::read_pass(again, settings, &refs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    kordix::PassSettings settings;
    std::memcpy(&settings.start_value, data, 4);
    std::memcpy(&settings.increment, data + 4, 4);
    settings.keep_blocking = data[8] & 1;
    settings.lathe = data[8] & 4;
    bool allowed = data[8] & 2;  // mostly the values the program allows
    if (allowed) {
        settings.start_value = int32_t(uint32_t(settings.start_value) % 2001);
        settings.increment = int32_t(1 + uint32_t(settings.increment) % 50);
    }
    std::string raw = fuzz_with_lead_in(data + 8, size - 8);
    // The reader takes a line whole only with a few hundred bytes after it.
    if (data[8] & 8) raw += "\n(" + std::string(300, 'x') + ")\n";

    Run plain = rewrite(raw, settings, nullptr, false);
    const std::string want = without_numbers(raw);
    const std::string have = without_numbers(plain.output);
    bool whole = plain.result.end != kordix::PassEnd::NumberTooLarge;
    if (whole)
        FUZZ_CHECK(have == want);
    else
        FUZZ_CHECK(want.compare(0, have.size(), have) == 0);
    FUZZ_CHECK(plain.result.lines >= 0);
    bool complete = plain.result.end == kordix::PassEnd::Complete;
    if (whole) {
        Stripped before = strip(raw), after = strip(plain.output);
        FUZZ_CHECK(after.result.end == before.result.end);
        FUZZ_CHECK(after.result.percent_count == before.result.percent_count);
        FUZZ_CHECK(without_numbers(after.target) == without_numbers(before.target));
    }
    bool stable = whole && allowed && plain.output.size() < (1u << 20);
    if (stable) {
        Run again = rewrite(plain.output, settings, nullptr, false);
        FUZZ_CHECK(again.output == plain.output);
        // (A text that ends right after an N ends, renumbered, after the blank behind
        // its number: the same bytes, another early end.)
        if (complete) FUZZ_CHECK(again.result.end == plain.result.end && again.result.lines == plain.result.lines);
    }
    stable = stable && complete;

    kordix::References refs;
    references(raw, settings, refs, true);
    Run followed = rewrite(raw, settings, &refs, true);
    {
        kordix::PassSettings by_words = settings;
        by_words.words_on_every_line = true;
        kordix::References all;
        references(raw, by_words, all, true);
        FUZZ_CHECK(all.list().size() == refs.list().size());
        for (size_t i = 0; i < refs.list().size(); ++i) {
            const kordix::Reference &a = all.list()[i], &b = refs.list()[i];
            FUZZ_CHECK(a.ordinal == b.ordinal && a.line == b.line && a.target == b.target && a.numeric == b.numeric);
            FUZZ_CHECK(a.kind == b.kind && a.program == b.program && a.scope == b.scope);
            FUZZ_CHECK(std::strcmp(a.text, b.text) == 0 && all.state(a) == refs.state(b));
        }
        Run again = rewrite(raw, by_words, &all, true);
        FUZZ_CHECK(again.output == followed.output && again.result.end == followed.result.end);
        FUZZ_CHECK(again.result.lines == followed.result.lines && again.result.last_line == followed.result.last_line);
    }
    FUZZ_CHECK(followed.result.end == plain.result.end);
    FUZZ_CHECK(followed.result.lines == plain.result.lines);
    FUZZ_CHECK(without_digits(followed.output) == without_digits(plain.output));
    if (!stable) return 0;
    // The rewritten references, read again, name the new numbers of their blocks.
    kordix::References after;
    references(followed.output, settings, after, false);
    FUZZ_CHECK(after.list().size() == refs.list().size());
    for (size_t i = 0; i < refs.list().size(); ++i) {
        const kordix::Reference& before = refs.list()[i];
        kordix::RefState state = refs.state(before);
        bool followed_ref = state == kordix::RefState::Kept || state == kordix::RefState::Moved;
        if (followed_ref && refs.new_number(before) >= 0)  // (a sign is never written into a word)
            FUZZ_CHECK(after.list()[i].target == refs.new_number(before));
        else
            FUZZ_CHECK(std::strcmp(after.list()[i].text, before.text) == 0);
    }
    return 0;
}
