// Which terminal mode is in force (pc/process/tty).
#pragma once

enum class TtyMode { Saved, Key, Line };
