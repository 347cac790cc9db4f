/*
 * Computes SHA-256 with libcrypto's EVP interface, either over a buffer in one call or over a file
 * read in 64 KiB blocks. Both paths write the digest as lowercase hexadecimal through Hex.
 */
#include "core/sha256.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>

namespace {

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

std::string Hex(const unsigned char* digest, unsigned int length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // The high nibble comes first, so a byte 0xAB becomes "ab".
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

} // namespace

std::string Sha256OfBytes(const void* bytes, size_t count)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes, count, digest, &length, EVP_sha256(), nullptr);
    return Hex(digest, length);
}

std::optional<std::string> Sha256OfFile(const std::string& path)
{
    // The file and the digest context are both freed by their deleters on every return.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    unsigned char block[1 << 16];
    size_t count = 0;
    while ((count = std::fread(block, 1, sizeof block, file.get())) > 0)
        EVP_DigestUpdate(context.get(), block, count);
    // fread returns 0 at end of file and on error alike; ferror tells them apart, so a failed read
    // gives nothing rather than the digest of a prefix.
    if (std::ferror(file.get()))
        return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    return Hex(digest, length);
}
