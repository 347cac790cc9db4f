/*
 * Maps common errno values to translated messages; EACCES and EPERM share one message. Any other
 * number gets the C library's strerror text.
 */
#include "core/system_reason.h"

#include <cerrno>
#include <cstring>

#include "core/messages.h"

std::string SystemReason(int error)
{
    switch (error) {
    case ENOENT: return Text(Msg::SysNoEntry);
    case EACCES:
    case EPERM: return Text(Msg::SysPermission);
    case ENOSPC: return Text(Msg::SysNoSpace);
    case EFBIG: return Text(Msg::SysTooLarge);
    case EROFS: return Text(Msg::SysReadOnly);
    case EDQUOT: return Text(Msg::SysQuota);
    case EIO: return Text(Msg::SysInputOutput);
    case ENOTDIR: return Text(Msg::SysNotAFolder);
    case EISDIR: return Text(Msg::FaultIsFolder);
    case ELOOP: return Text(Msg::SysLoop);
    case ENAMETOOLONG: return Text(Msg::SysNameTooLong);
    default: return std::strerror(error);
    }
}
