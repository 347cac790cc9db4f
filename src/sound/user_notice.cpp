#include "sound/user_notice.h"

#include <cstdio>

namespace {

class StderrNotice final : public IUserNotice {
public:
    void ShowMessage(const std::string& text, NoticeIcon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

StderrNotice gStderrNotice;
IUserNotice* gNotice = &gStderrNotice;

} // namespace

IUserNotice& UserNotice() { return *gNotice; }

IUserNotice* SetUserNotice(IUserNotice* notice)
{
    IUserNotice* previous = gNotice == &gStderrNotice ? nullptr : gNotice;
    gNotice = notice ? notice : &gStderrNotice;
    return previous;
}
