// Which known option a mistyped one was meant to be, for the "did you mean" of a
// refused option.
#pragma once
#include <initializer_list>
#include <string>

// The option of the lists (each ending in a null; an entry ending in '=' takes a value)
// closest to arg in spelling, letters compared in either case, with arg's value after
// an '=' entry; empty when none is close: a few letters apart, or the same name
// before the '='.
std::string option_closest(const char* arg, std::initializer_list<const char* const*> lists);
