// A failed check stops the fuzzer at once with the reason, so that libFuzzer
// keeps the input as a crash.
#pragma once

#include <cstdio>

[[noreturn]] inline void FuzzFail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "\n*** layout fuzzer check failed at %s:%d: %s\n", file, line, what);
    std::fflush(stderr);
    __builtin_trap();
}

#define FUZZ_CHECK(cond, what)                                 \
    do {                                                       \
        if (!(cond)) FuzzFail(__FILE__, __LINE__, (what));     \
    } while (0)
