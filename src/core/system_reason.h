// The reason a system error number (errno) gives, in the program's language (the C library's own
// text for the rare ones without a translation): what every front end writes after a failed read
// or write.
#pragma once

#include <string>

std::string SystemReason(int error);
