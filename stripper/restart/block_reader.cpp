// The body's blocks and words: one state machine over raw bytes, a byte at a time.
#include "stripper/restart/block_reader.h"

namespace restart {

namespace {
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_value_char(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
}  // namespace

void BlockReader::begin_block() {
    in_block_ = true;
    block_.start_line = line_;
    block_.line = 0;
    block_.offset = offset_;
    block_.count = 0;
    block_.too_long = false;
    block_.block_delete = false;
    block_.macro = false;
    block_.keyword[0] = '\0';
    block_.closes_body = false;
    text_len_ = 0;
    in_word_ = in_keyword_ = word_has_value_ = false;
    in_paren_ = false;
}

bool BlockReader::end_block(bool closes) {
    if (!in_block_) begin_block();
    end_word();
    in_block_ = false;
    block_.text = std::string_view(text_, text_len_);
    block_.closes_body = closes;
    block_.end_line = line_;
    if (block_.line == 0) block_.line = block_.start_line;
    if (!sink_.block(block_)) stopped_ = true;
    return !stopped_;
}

void BlockReader::put_text(char c) {
    if (text_len_ < Block::TEXT_MAX) text_[text_len_++] = c;
    else block_.too_long = true;
}

void BlockReader::end_word() {
    if (in_word_ && word_has_value_)
        block_.words[block_.count - 1].value = std::string_view(text_ + value_start_, value_end_ - value_start_);
    in_word_ = in_keyword_ = word_has_value_ = false;
}

// A character of the block's text outside every comment.
void BlockReader::body_byte(char c) {
    bool adjacent = in_word_ && !word_has_value_ && text_len_ > 0 && is_letter(text_[text_len_ - 1]);
    size_t at = text_len_;
    put_text(c);
    if (block_.too_long) { end_word(); return; }
    if (in_paren_) {
        if (c == ')') in_paren_ = false;
        return;
    }
    if (is_letter(c)) {
        char u = upper(c);
        if (adjacent || in_keyword_) {
            // Letters after a letter: a word such as GOTO, WHILE or IF, not an address.
            if (!in_keyword_) {
                --block_.count;
                keyword_len_ = 0;
                if (block_.keyword[0] == '\0') {
                    block_.keyword[0] = block_.words[block_.count].letter;
                    keyword_len_ = 1;
                }
                in_keyword_ = true;
            }
            if (keyword_len_ > 0 && keyword_len_ < sizeof block_.keyword - 1) {
                block_.keyword[keyword_len_++] = u;
                block_.keyword[keyword_len_] = '\0';
            }
            return;
        }
        end_word();
        if (block_.count == Block::WORDS_MAX) {
            block_.too_long = true;
            return;
        }
        if (block_.count == 0) block_.line = line_;
        block_.words[block_.count++] = Word{u, {}};
        in_word_ = true;
        return;
    }
    if (is_value_char(c)) {
        if (in_keyword_ || !in_word_) return;
        if (!word_has_value_) {
            word_has_value_ = true;
            value_start_ = at;
        } else if (c == '+' || c == '-') {
            end_word();
            return;
        }
        value_end_ = at + 1;
        return;
    }
    if (c == ' ') {
        if (word_has_value_ || in_keyword_) end_word();
        return;
    }
    end_word();
    switch (c) {
    case '#': case '[': case ']': case '=': block_.macro = true; break;
    case '(': in_paren_ = true; break;
    case '/':
        if (block_.count == 0 && !block_.keyword[0]) block_.block_delete = true;
        break;
    default: break;
    }
}

void BlockReader::byte(char c) {
    switch (state_) {
    case State::Head:
        if (c == '%') {
            state_ = State::Body;
            opening_line_ = line_;
        } else if (c == '\n') {
            ++line_;
        }
        return;
    case State::Body:
        if (!in_block_) begin_block();
        switch (c) {
        case '\n':
            end_block(false);
            ++line_;
            return;
        case '{': state_ = State::Brace; return;
        case '$':
            end_block(false);
            state_ = State::Dollar;
            return;
        case '%':
            closing_line_ = line_;
            end_block(true);
            state_ = State::After;
            return;
        case '\t': body_byte(' '); return;
        default: body_byte(c); return;
        }
    case State::Brace:
        if (c == '}') state_ = State::Body;
        else if (c == '$') state_ = State::BraceDollar;
        else if (c == '\n') ++line_;
        return;
    case State::BraceDollar:
        if (c == '\n') {
            ++line_;
            state_ = State::Brace;
        }
        return;
    case State::Dollar:
        if (c == '\n') {
            ++line_;
            state_ = State::Body;
        }
        return;
    case State::After:
        return;
    }
}

bool BlockReader::feed(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n && !stopped_ && state_ != State::After; ++i) {
        char c = char(p[i]);
        if (pending_cr_) {
            pending_cr_ = false;
            if (c != '\n') {
                --offset_;
                byte('\r');
                ++offset_;
            }
        }
        if (c == '\r') {
            if (i + 1 == n) {
                pending_cr_ = true;
                ++offset_;
                continue;
            }
            if (p[i + 1] == '\n') {
                ++offset_;
                continue;
            }
        }
        byte(c);
        ++offset_;
    }
    return !stopped_ && state_ != State::After;
}

void BlockReader::finish() {
    if (pending_cr_) {
        pending_cr_ = false;
        --offset_;
        byte('\r');
        ++offset_;
    }
    if (in_block_ && !stopped_ && state_ != State::After) end_block(false);
}

}  // namespace restart
