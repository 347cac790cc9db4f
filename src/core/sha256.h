// SHA-256 digests (OpenSSL's libcrypto), written as 64 lowercase hexadecimal digits.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

std::string Sha256OfBytes(const void* bytes, size_t count);
// The digest of the whole file at path (UTF-8), read in blocks; nothing when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);
