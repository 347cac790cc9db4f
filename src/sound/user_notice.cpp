/*
 * Picks where user messages go: the calling thread's channel from ThreadUserNotice, else the
 * installed one, else a fallback printing each text on standard error.
 */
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
thread_local IUserNotice* tThreadNotice = nullptr;

} // namespace

IUserNotice& UserNotice() { return tThreadNotice ? *tThreadNotice : *gNotice; }

IUserNotice* SetUserNotice(IUserNotice* notice)
{
    // Reports the fallback as nullptr, so handing the result back to SetUserNotice restores it.
    IUserNotice* previous = gNotice == &gStderrNotice ? nullptr : gNotice;
    gNotice = notice ? notice : &gStderrNotice;
    return previous;
}

ThreadUserNotice::ThreadUserNotice(IUserNotice& notice) : previous(tThreadNotice)
{
    tThreadNotice = &notice;
}

ThreadUserNotice::~ThreadUserNotice() { tThreadNotice = previous; }
