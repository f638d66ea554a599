#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer when a property of the code under test does not hold;
// libFuzzer then saves the input that broke it as a crash file.
#define FUZZ_EXPECT(condition)                                                       \
    do {                                                                             \
        if (!(condition)) {                                                          \
            std::fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                            \
        }                                                                            \
    } while (false)
