#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/term/terminfo_caps.h"

namespace {
// TERM for the test's length; terminfo is read again with the old one after.
class TermScope {
public:
    explicit TermScope(const char* term) {
        if (const char* old = std::getenv("TERM")) old_ = old, had_ = true;
        setenv("TERM", term, 1);
    }
    ~TermScope() {
        if (had_)
            setenv("TERM", old_.c_str(), 1);
        else
            unsetenv("TERM");
        RenderCaps caps;
        terminfo_caps_load(-1, caps);  // later readers of terminfo see the old entry
    }

private:
    std::string old_;
    bool had_ = false;
};
}  // namespace

// Terminals whose entries carry padding ($<5>): a delay for old terminals, text if written.
TEST(TerminfoCaps, PaddingIsNeverPartOfASequence) {
    for (const char* term : {"vt100", "vt220", "xterm-256color", "linux"}) {
        SCOPED_TRACE(term);
        TermScope scope(term);
        RenderCaps caps = render_ansi_caps();
        ASSERT_EQ(terminfo_caps_load(-1, caps), TerminfoResult::Loaded);
        std::string all = caps.cup(4, 10) + caps.clear + caps.el + caps.civis + caps.cnorm + caps.sgr0 +
                          caps.bold + caps.blink + caps.rev + caps.bel + caps.smcup + caps.rmcup;
        if (caps.setaf) all += caps.setaf(1) + caps.setab(4);
        EXPECT_EQ(all.find("$<"), std::string::npos) << all;
        EXPECT_NE(caps.cup(4, 10).find("5;11"), std::string::npos);
    }
}
