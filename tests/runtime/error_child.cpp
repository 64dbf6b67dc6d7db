// A small program that does one thing that ends a process through the runtime's error paths,
// chosen by its first argument. The error tests run it and check what it writes and how it
// exits.
#include "runtime/errors.h"
#include "runtime/gc.h"
#include "runtime/init.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A real invalid memory access that no compiler can see coming (and that the undefined
// behaviour checker of a sanitizer build lets through to the processor).
__attribute__((no_sanitize("null"))) void writeThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

// Recursion that only a full stack ends. Each call keeps a 16 KiB frame in use across the
// next call, so the compiler cannot turn it into a loop, and the stack runs out within a few
// hundred calls (the shadow stacks of the sanitizers stay small).
volatile int recursionLimit = -1;
__attribute__((noinline)) int recurse(int depth) {
    volatile char frame[16 * 1024];
    frame[0] = char(depth);
    frame[sizeof frame - 1] = char(depth);
    if (depth == recursionLimit) return frame[0];
    return recurse(depth + 1) + frame[sizeof frame - 1];
}

// Overflows the stack of the main thread, after bounding it to 8 MiB at most: without a
// bound the stack would grow until it met other mappings.
void overflowTheStack() {
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0) {
        const rlim_t most = 8 << 20;
        if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > most) {
            limit.rlim_cur = most;
            setrlimit(RLIMIT_STACK, &limit);
        }
    }
    rtPrint(String(recurse(0)));
}

// A text source of 2 GiB that takes no room: a file that is one hole.
FILE* sparseFileOf2GiB() {
    FILE* file = std::tmpfile();
    if (!file || ftruncate(fileno(file), off_t(1) << 31) != 0) {
        std::fputs("cannot make a sparse file\n", stderr);
        std::exit(3);
    }
    return file;
}

// Bytes in memory whose count is only claimed: the check must refuse them unread.
const unsigned char fewBytes[4] = {'t', 'e', 'x', 't'};

const std::map<std::string, std::function<void()>> actions = {
    {"print-euro", [] { rtPrint(String(u"\u20ac")); }},
    {"print-then-end",
     [] {
         rtPrint(String("last words"));
         rtError(String());
     }},
    {"error", [] { rtError(String("Array index out of range")); }},
    {"dbg-error", [] { dbg_error("Not implemented"); }},
    {"stop",
     [] {
         rtDebugStop();
         rtPrint(String("continued"));
     }},
    {"segv",
     [] {
         rtInstallSignalHandlers();
         writeThroughNull();
     }},
    {"fpe",
     [] {
         rtInstallSignalHandlers();
         std::raise(SIGFPE);
     }},
    {"ill",
     [] {
         rtInstallSignalHandlers();
         std::raise(SIGILL);
     }},
    {"other-signal", [] { sighandler(SIGTERM); }},
    {"stack-overflow",
     [] {
         rtInstallSignalHandlers();
         overflowTheStack();
     }},
    {"load-2gib", [] { String::Load(sparseFileOf2GiB()); }},
    {"from-bytes-2gib", [] { String::FromBytes(fewBytes, size_t(1) << 31); }},
    {"from-bytes-largest", [] { String::FromBytes(fewBytes, SIZE_MAX); }},
    {"object",
     [] {
         // Shows the address of a live object, then stops at an error so that the
         // debugger can ask about it.
         Object* object = new Object();
         rtPrint(dbg_ptr_value(object));
         rtError(String("Stopped with an object"));
     }},
    {"list-error",
     [] {
         gc_object* object = new Object();
         object->succ = object; // a link that no longer points back
         gc_validate_list(&gc_unmarked_list, "after corruption");
     }},
    {"list-error-quiet",
     [] {
         gc_object* object = new Object();
         object->pred = nullptr;
         gc_validate_list(&gc_unmarked_list, nullptr);
     }},
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !actions.count(argv[1])) {
        std::fprintf(stderr, "usage: error_child ACTION\n");
        return 2;
    }
    gc_init1();
    rtInit();
    gc_init2();
    actions.at(argv[1])();
    return 0;
}
