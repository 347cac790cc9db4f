#include "core/thread_start.h"

#include <atomic>
#include <cerrno>
#include <system_error>

namespace {

std::atomic<int> gStartsLeft{-1}; // negative: no limit

// Whether the test limit lets one more thread start (and counts it).
bool TakeStart()
{
    int left = gStartsLeft.load();
    while (left >= 0) {
        if (left == 0)
            return false;
        if (gStartsLeft.compare_exchange_weak(left, left - 1))
            return true;
    }
    return true;
}

} // namespace

bool TryStartThread(std::vector<std::thread>& running, std::function<void()> body)
{
    if (!TakeStart()) {
        errno = EAGAIN;
        return false;
    }
    try {
        running.reserve(running.size() + 1); // a failure here leaves no thread without an owner
        running.emplace_back(std::move(body));
        return true;
    } catch (const std::system_error& e) {
        errno = e.code().value();
        return false;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}

void LimitThreadStartsForTests(int count) { gStartsLeft.store(count < 0 ? -1 : count); }
