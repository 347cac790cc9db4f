// make_examples <folder>: writes Trevask's example sounds (see example_sounds.h) into <folder>,
// creating it if needed. Exit status 0 on success, 1 on a write failure, 2 on wrong usage.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "example_sounds.h"
#include "wav_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argc > 0 ? argv[0] : "make_examples");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "make_examples: cannot create %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    for (const examples::ExampleSound& sound : examples::kExampleSounds) {
        std::string error;
        if (!examples::WriteMonoWav16(folder / sound.fileName, examples::kExampleRate,
                                      examples::Synthesise(sound), error)) {
            std::fprintf(stderr, "make_examples: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
