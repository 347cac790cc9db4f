/*
 * Checks a recipe's inputs against their recorded sizes and SHA-256 digests, then makes the file
 * again through a maker the caller supplies and compares the new bytes with the recipe.
 * ReplayAndPlace gives the maker a check callback that records the digest, size and sample rate of
 * the bytes and decides whether they may be placed. The comparisons after make returns read the
 * values that callback recorded. SampleRateOfBytes reads the rate straight from the WAV or FLAC
 * header, so a recipe whose rate field was edited is caught even when the digest matches. Every
 * refusal goes through WriteMessage and ends in kExitFailed.
 */
#include "cli/replay_steps.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include <unistd.h>

#include "cli/commands.h"
#include "cli/files.h"
#include "cli/terminal_text.h"
#include "core/messages.h"
#include "core/sha256.h"

namespace {

void Error(const std::string& text) { WriteMessage(text); }

// Reads four bytes at at as an unsigned little-endian value, so 44 AC 00 00 gives 0xAC44 = 44100.
// The caller must keep at + 3 in range. The top byte is cast first because a byte of 0x80 or more,
// promoted to int and shifted by 24, would not fit in an int.
uint32_t LittleEndian32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

} // namespace

// A set top bit in b[4] only marks the last metadata block, so the mask keeps the block type, and
// 0 means STREAMINFO. Its data starts at 8, and the 2+2+3+3 bytes of sizes put the rate at 18. For
// 44100 = 0x0AC44, b[18] = 0x0A, b[19] = 0xC4 and b[20]'s top nibble is 4.
uint32_t SampleRateOfBytes(const std::vector<uint8_t>& b)
{
    // FLAC: the 20 bits after STREAMINFO's block and frame sizes, the first metadata block.
    if (b.size() >= 21 && std::equal(b.begin(), b.begin() + 4, "fLaC") && (b[4] & 0x7f) == 0)
        return (static_cast<uint32_t>(b[18]) << 12) | (b[19] << 4) | (b[20] >> 4);
    // Bytes that are neither FLAC nor a RIFF/WAVE header declare no rate.
    if (b.size() < 12 || !std::equal(b.begin(), b.begin() + 4, "RIFF") || !std::equal(b.begin() + 8, b.begin() + 12, "WAVE"))
        return 0;
    // WAV: the "fmt " chunk's rate, after its format tag and channel count.
    for (size_t at = 12; at + 8 <= b.size();) {
        // Each chunk starts with a 4-byte id and a 4-byte little-endian size. The loop bound
        // guarantees both can be read.
        const uint32_t size = LittleEndian32(b, at + 4);
        // The rate follows the 8-byte chunk header, the 2-byte format tag and the 2-byte channel
        // count, so it sits at at + 12. A chunk too short to hold it, or bytes that end first,
        // give 0.
        if (std::equal(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 4, "fmt "))
            return size >= 8 && at + 16 <= b.size() ? LittleEndian32(b, at + 12) : 0;
        // Skips the header, the body and RIFF's pad byte after an odd size. A chunk at 12 with
        // size 5 puts the next one at 12 + 8 + 5 + 1 = 26.
        at += 8 + size + (size & 1);
    }
    // No "fmt " chunk before the bytes ran out.
    return 0;
}

// Stops at the first input that fails. Entries of paths after that input are left as they were.
bool CheckRecipeInputs(const std::string& recipePath, const RecipeFile* inputs, int nInputs, std::string* paths)
{
    // Relative input paths in the recipe are taken from the recipe's folder, not from the current
    // directory.
    const std::string folder = FolderOfPath(recipePath);
    for (int i = 0; i < nInputs; ++i) {
        const RecipeFile& expected = inputs[i];
        const std::string path = ResolveFrom(folder, expected.path);
        paths[i] = path;
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        // The file is hashed only when its size could be read, so an unreadable size and
        // unreadable contents both give CannotReadFile.
        const auto digest = error ? std::nullopt : Sha256OfFile(path);
        if (!digest) {
            Error(Text(Msg::CannotReadFile, {path}));
            return false;
        }
        // A size change is reported in preference to a digest change, because it is the plainer of
        // the two messages.
        if (size != expected.nSize) {
            Error(Text(Msg::InputSizeChanged, {path, std::to_string(size), std::to_string(expected.nSize)}));
            return false;
        }
        if (*digest != expected.sha256) {
            Error(Text(Msg::InputChanged, {path, *digest, expected.sha256}));
            return false;
        }
    }
    return true;
}

int ReplayAndPlace(const std::string& output, bool bForce, const std::string& recipePath, const std::string* paths,
                   int nInputs, const RecipeFile& expected, uint32_t nRate, const MakeReplayFile& make)
{
    const std::string& expectedSha256 = expected.sha256;
    // An existing output is refused before any synthesis, unless bForce is set.
    if (!output.empty() && !bForce && FileExists(output)) {
        Error(Text(Msg::OutputExists, {output}));
        return kExitFailed;
    }
    // Only the recipe and the first one or two inputs are passed. With a single input, the second
    // path is an empty string.
    if (const std::string refusal =
            ReplayOutputRefusal(output, {recipePath, paths[0], nInputs > 1 ? paths[1] : std::string()});
        !refusal.empty()) {
        Error(refusal);
        return kExitFailed;
    }
    // Only checked: made in the temporary folder, and the check refuses to place it.
    const bool bCheckOnly = output.empty();
    // The process id keeps the temporary names of two checks running at once apart.
    const std::string target =
        bCheckOnly ? (std::filesystem::temp_directory_path() / ("trevask-replay-" + std::to_string(getpid()) + ".wav"))
                         .string()
                   : output;
    std::string digest;
    uint64_t nMadeSize = 0;
    uint32_t nMadeRate = 0;
    // The folder flush is left to this function (FlushFolder below). The second field is true only
    // when the file will be placed and bForce is set.
    SynthFileOptions options{FolderFlush::ByCaller, !bCheckOnly && bForce};
    options.format = SoundFormatOf(expected.path); // the recipe's file, whatever -o is named
    // Runs inside make on the finished bytes. It returns true, allowing the file to be placed,
    // only when placing was asked for and digest, size and rate all match. When only checking, it
    // always returns false.
    options.check = [&](const std::vector<uint8_t>& bytes) {
        digest = Sha256OfBytes(bytes.data(), bytes.size());
        nMadeSize = bytes.size();
        nMadeRate = SampleRateOfBytes(bytes);
        return !bCheckOnly && digest == expectedSha256 && nMadeSize == expected.nSize && nMadeRate == nRate;
    };
    const ReplayMade made = make(target, options);
    // No digest means the callback never ran, so make failed before any bytes existed. Its message
    // holds the reason.
    if (digest.empty()) {
        Error(made.message);
        return kExitFailed;
    }
    // A different digest is reported before size and rate, which only matter once the bytes
    // themselves match.
    if (digest != expectedSha256) {
        Error(Text(Msg::OutputDiffers, {digest, expectedSha256}));
        return kExitFailed;
    }
    // The digest matched: a size or rate that does not agree with the file was edited in the recipe.
    if (nMadeSize != expected.nSize) {
        Error(Text(Msg::RecipeUnreadable,
                   {recipePath, Text(Msg::RecipeSizeDisagrees, {std::to_string(expected.nSize), std::to_string(nMadeSize)})}));
        return kExitFailed;
    }
    if (nMadeRate != nRate) {
        Error(Text(Msg::RecipeUnreadable,
                   {recipePath, Text(Msg::RecipeRateDisagrees, {std::to_string(nRate), std::to_string(nMadeRate)})}));
        return kExitFailed;
    }
    if (!bCheckOnly) {
        // Every comparison matched, yet writing or placing the file failed anyway.
        if (!made.bOk) {
            Error(made.message);
            return kExitFailed;
        }
        // The folder is flushed before the checksum line, so the line is printed only for a placed
        // file.
        FlushFolder(FolderHolding(output));
        WriteChecksumLine(digest, output);
    }
    // In check mode this message comes before the comparison with the file on disk, so a failure
    // below follows it.
    Error(Text(Msg::ReplayMatches));
    if (bCheckOnly) {
        // The recipe holds; the file it describes must still be what it says.
        const std::string onDisk = ResolveFrom(FolderOfPath(recipePath), expected.path);
        std::error_code error;
        // The overload taking an error_code returns false when the check itself fails, so an
        // unreachable path is also reported as missing.
        if (!std::filesystem::exists(onDisk, error)) {
            Error(Text(Msg::ReplayOutputMissing, {onDisk}));
            return kExitFailed;
        }
        // Only a regular file is read: a pipe or a device there would hold the program forever.
        const bool bRegular = std::filesystem::is_regular_file(onDisk, error);
        const auto diskDigest = bRegular ? Sha256OfFile(onDisk) : std::nullopt;
        if (!diskDigest) {
            // The reason is the read fault for a regular file, or the "not a regular file" text
            // otherwise.
            Error(WithReason(Text(Msg::CannotReadFile, {onDisk}), onDisk,
                             bRegular ? ReadFaultReason(onDisk) : Text(Msg::FaultNotRegular)));
            return kExitFailed;
        }
        if (*diskDigest != expectedSha256) {
            Error(Text(Msg::ReplayOutputDiffers, {onDisk, *diskDigest, expectedSha256}));
            return kExitFailed;
        }
    }
    return kExitOk;
}
