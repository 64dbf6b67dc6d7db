#include "platform/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace {

using hexwend::platform::startDetachedThread;

struct Report {
    std::thread::id id;
    int detachState = -1;
};

Report describeCurrentThread() {
    Report report;
    report.id = std::this_thread::get_id();
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getdetachstate(&attr, &report.detachState);
        pthread_attr_destroy(&attr);
    }
    return report;
}

TEST(PlatformThread, CallableRunsOnADetachedThreadAndSignalsBack) {
    auto done = std::make_shared<std::promise<Report>>();
    std::future<Report> result = done->get_future();
    ASSERT_TRUE(startDetachedThread([done] { done->set_value(describeCurrentThread()); }));

    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Report report = result.get();
    EXPECT_NE(report.id, std::this_thread::get_id());
    EXPECT_EQ(report.detachState, PTHREAD_CREATE_DETACHED);
}

struct RawWork {
    std::promise<Report> done;
    int calls = 0;
};

// The argument is a heap-held reference to the work, released by the thread itself so that the
// promise outlives its own set_value() whatever the test does after the result arrives.
void rawEntry(void* arg) {
    std::unique_ptr<std::shared_ptr<RawWork>> work(static_cast<std::shared_ptr<RawWork>*>(arg));
    ++(*work)->calls;
    (*work)->done.set_value(describeCurrentThread());
}

TEST(PlatformThread, EntryFunctionGetsItsArgument) {
    auto work = std::make_shared<RawWork>();
    std::future<Report> result = work->done.get_future();
    auto* arg = new std::shared_ptr<RawWork>(work);
    ASSERT_TRUE(startDetachedThread(rawEntry, arg));

    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Report report = result.get();
    EXPECT_EQ(work->calls, 1);
    EXPECT_NE(report.id, std::this_thread::get_id());
    EXPECT_EQ(report.detachState, PTHREAD_CREATE_DETACHED);
}

TEST(PlatformThread, NothingToRunIsRefused) {
    EXPECT_FALSE(startDetachedThread(nullptr, nullptr));
    EXPECT_FALSE(startDetachedThread(std::function<void()>()));
}

// --- Threads waiting for the next work --------------------------------------------------------

pid_t runAndReportThread() {
    auto done = std::make_shared<std::promise<pid_t>>();
    std::future<pid_t> tid = done->get_future();
    EXPECT_TRUE(startDetachedThread([done] { done->set_value(::gettid()); }));
    EXPECT_EQ(tid.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return tid.get();
}

int threadCount() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

// The threads of the process once every thread of an earlier test has ended. A sanitizer may
// add a helper thread of its own at the first thread the process starts; one started and
// joined here puts it in the count.
int settledThreadCount() {
    std::thread([] {}).join();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return threadCount();
}

bool threadsBackTo(int count, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (threadCount() > count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(PlatformThreadReuse, AFinishedThreadRunsTheNextWorkAndEndsWhenNoneComes) {
    const int base = settledThreadCount();
    const pid_t first = runAndReportThread();
    // Started right after, the next work finds the first thread waiting for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runAndReportThread(), first);
    EXPECT_EQ(threadCount(), base + 1);
    // Nothing more to do: the thread ends by itself, within a second.
    EXPECT_TRUE(threadsBackTo(base, std::chrono::seconds(1)));
    EXPECT_NE(runAndReportThread(), first);
}

TEST(PlatformThreadReuse, ManyWorksAtOnceEachRunOnceOnThreadsOfTheirOwn) {
    // More works at once than threads can wait between works: every one runs exactly once, at
    // the same time as the others (each waits until all have started).
    constexpr int kWorks = 40;
    const int base = settledThreadCount();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto started = std::make_shared<std::atomic<int>>(0);
        auto finished = std::make_shared<std::atomic<int>>(0);
        auto runs = std::make_shared<std::array<std::atomic<int>, kWorks>>();
        for (int i = 0; i < kWorks; ++i) {
            ASSERT_TRUE(startDetachedThread([=] {
                ++(*runs)[i];
                started->fetch_add(1);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (started->load() < kWorks && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                finished->fetch_add(1);
            }));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (finished->load() < kWorks && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(started->load(), kWorks) << "works waited for each other: not all ran at once";
        for (int i = 0; i < kWorks; ++i) EXPECT_EQ((*runs)[i].load(), 1) << "work " << i;
    }
    EXPECT_TRUE(threadsBackTo(base, std::chrono::seconds(2)));
}

} // namespace
