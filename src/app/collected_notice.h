// The texts a worker thread reports through UserNotice() (with ThreadUserNotice installed on that
// thread), kept until the user-interface thread takes them to show them.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sound/user_notice.h"

class CollectedNotice final : public IUserNotice {
public:
    void ShowMessage(const std::string& text, NoticeIcon icon) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        texts.emplace_back(text, icon);
    }
    // The texts collected so far, in the order they were reported; the collection is empty after.
    std::vector<std::pair<std::string, NoticeIcon>> Take()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(texts, {});
    }

private:
    std::mutex mutex;
    std::vector<std::pair<std::string, NoticeIcon>> texts;
};
