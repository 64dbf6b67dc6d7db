#include "platform/thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>

namespace hexwend::platform {

namespace {

// A thread that has run its work does not end at once: it waits in one of a few slots for up to
// kLingerNs, and a thread started meanwhile is handed to it instead of being created. Creating a
// thread costs the creator a system call that sets up a whole task, its stack and its
// thread-local storage, and the new thread starts cold; waking a waiting one costs one futex
// call. A thread that waits longer than kLingerNs, or finds every slot taken, ends, so a process
// with nothing to do has no such thread left after kLingerNs.
constexpr int kSlots = 8;
constexpr long kLingerNs = 250'000'000;

// A slot's state word, which its waiting thread sleeps on.
enum SlotState : int {
    kFree = 0,     // no thread waits here
    kWaiting = 1,  // a thread waits for work
    kClaimed = 2,  // a starter is storing work for the waiting thread
    kHandedOver = 3, // the work is stored; the thread takes it and frees the slot
};

struct Slot {
    std::atomic<int> state{kFree};
    void (*entry)(void*) = nullptr;
    void* arg = nullptr;
};

Slot slots[kSlots];

static_assert(sizeof(std::atomic<int>) == sizeof(int), "the state word is waited on as an int");

int* word(Slot& slot) {
    return reinterpret_cast<int*>(&slot.state);
}

// Sleeps while the slot's state is `expected`, at most until `deadline` when one is given.
// Returns false once the deadline has passed.
bool waitWhile(Slot& slot, int expected, const timespec* deadline) {
    // FUTEX_WAIT_BITSET takes an absolute time on the monotonic clock.
    long r = ::syscall(SYS_futex, word(slot), FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected,
                       deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
    return !(r == -1 && errno == ETIMEDOUT);
}

void wake(Slot& slot) {
    ::syscall(SYS_futex, word(slot), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
}

// Waits in a free slot for the next work. Returns false when none came within kLingerNs (or no
// slot was free): the thread then ends.
bool awaitWork(void (*&entry)(void*), void*& arg) {
    for (Slot& slot : slots) {
        int free = kFree;
        if (!slot.state.compare_exchange_strong(free, kWaiting, std::memory_order_acq_rel)) continue;
        timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_nsec += kLingerNs;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1'000'000'000;
        }
        for (;;) {
            int state = slot.state.load(std::memory_order_acquire);
            if (state == kHandedOver) break;
            if (state == kWaiting) {
                if (waitWhile(slot, kWaiting, &deadline)) continue;
                // Past the deadline: leave, unless a starter claims the slot at this moment.
                int waiting = kWaiting;
                if (slot.state.compare_exchange_strong(waiting, kFree, std::memory_order_acq_rel)) {
                    return false;
                }
                continue;
            }
            // Claimed: the work is being stored and arrives at once.
            waitWhile(slot, kClaimed, nullptr);
        }
        entry = slot.entry;
        arg = slot.arg;
        slot.state.store(kFree, std::memory_order_release);
        return true;
    }
    return false;
}

struct Work {
    void (*entry)(void*);
    void* arg;
};

void* threadMain(void* p) {
    Work work = *static_cast<Work*>(p);
    delete static_cast<Work*>(p);
    do {
        work.entry(work.arg);
    } while (awaitWork(work.entry, work.arg));
    return nullptr;
}

// Hands the work to a waiting thread; false when none waits.
bool handToWaitingThread(void (*entry)(void*), void* arg) {
    for (Slot& slot : slots) {
        int waiting = kWaiting;
        if (!slot.state.compare_exchange_strong(waiting, kClaimed, std::memory_order_acq_rel)) continue;
        slot.entry = entry;
        slot.arg = arg;
        slot.state.store(kHandedOver, std::memory_order_release);
        wake(slot);
        return true;
    }
    return false;
}

bool createDetached(void (*entry)(void*), void* arg) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    bool ok = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
    if (ok) {
        auto* work = new Work{entry, arg};
        pthread_t thread;
        ok = pthread_create(&thread, &attr, threadMain, work) == 0;
        if (!ok) delete work;
    }
    pthread_attr_destroy(&attr);
    return ok;
}

void runFunction(void* p) {
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(p));
    (*work)();
}

} // namespace

bool startDetachedThread(void (*entry)(void*), void* arg) {
    if (entry == nullptr) return false;
    return handToWaitingThread(entry, arg) || createDetached(entry, arg);
}

bool startDetachedThread(std::function<void()> work) {
    if (!work) return false;
    auto* payload = new std::function<void()>(std::move(work));
    if (startDetachedThread(runFunction, payload)) return true;
    delete payload;
    return false;
}

} // namespace hexwend::platform
