// The one channel through which the program speaks to the user: a modal text with an optional icon,
// and the wait cursor. The application installs an implementation with real message boxes (which
// also shows the texts in the user's language); tests install a recorder. Without one, texts go to
// standard error.
//
// A thread other than the user-interface thread (a background playback) installs a channel of its
// own for itself with ThreadUserNotice, so that what the layers below report there is collected and
// shown later on the user-interface thread.
#pragma once

#include <string>

enum class NoticeIcon {
    None,    // plain box with an OK button
    Warning, // the exclamation icon, used by playback errors
};

class IUserNotice {
public:
    virtual ~IUserNotice() = default;
    // Shows text (UTF-8) modally; returns when the user has closed it.
    virtual void ShowMessage(const std::string& text, NoticeIcon icon) = 0;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

// The channel of the calling thread: its own one when ThreadUserNotice installed one, otherwise the
// installed implementation (never null).
IUserNotice& UserNotice();
// Installs notice (not owned; nullptr restores the standard-error fallback). Returns the previous one.
IUserNotice* SetUserNotice(IUserNotice* notice);

// Makes notice (not owned) the calling thread's channel for the lifetime of the object.
class ThreadUserNotice {
public:
    explicit ThreadUserNotice(IUserNotice& notice);
    ~ThreadUserNotice();
    ThreadUserNotice(const ThreadUserNotice&) = delete;
    ThreadUserNotice& operator=(const ThreadUserNotice&) = delete;

private:
    IUserNotice* previous;
};

// Shows the wait cursor of a channel (by default the calling thread's) for the lifetime of the
// object, also when an exception leaves the scope.
class WaitCursorScope {
public:
    explicit WaitCursorScope(IUserNotice& notice = UserNotice()) : notice(notice)
    {
        notice.BeginWaitCursor();
    }
    ~WaitCursorScope() { notice.EndWaitCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    IUserNotice& notice;
};
