// How the layers below the GUI speak to the user: a modal text with an optional icon, and the wait
// cursor. The application installs an implementation with real message boxes; tests install a
// recorder. Without one, texts go to standard error.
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

// The installed implementation (never null).
IUserNotice& UserNotice();
// Installs notice (not owned; nullptr restores the standard-error fallback). Returns the previous one.
IUserNotice* SetUserNotice(IUserNotice* notice);

// Shows the wait cursor for the lifetime of the object, also when an exception leaves the scope.
class WaitCursorScope {
public:
    WaitCursorScope() { UserNotice().BeginWaitCursor(); }
    ~WaitCursorScope() { UserNotice().EndWaitCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};
