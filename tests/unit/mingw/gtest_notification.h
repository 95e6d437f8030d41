// Force-included (-include) into GoogleTest and the unit tests of the Windows
// build. GoogleTest's port header builds its Notification on std::mutex and
// std::condition_variable, which this mingw-w64 (thread model win32) does not
// have: GTEST_HAS_NOTIFICATION_ makes it take this one instead, on a Win32
// event (gtest_notification.cpp). Only the Win32 threads that GoogleTest's
// own tests start wait on it; the class has to exist for GoogleTest to build.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // Lets every thread waiting in WaitForNotification go on, now and later.
    void Notify();
    void WaitForNotification();

private:
    void* event_;  // a manual-reset event; <windows.h> stays out of the tests
};

}  // namespace internal
}  // namespace testing
