// scrubla_synth OUTDIR: writes the game's sound effects (WAV) and music (OGG) into OUTDIR.
#include <cstdio>
#include <filesystem>
#include <string>

#include "OggWriter.h"
#include "Synth.h"
#include "engine/audio/WavFile.h"

// Exits with 2 for wrong usage, 1 when a file cannot be written and 0 when all are done. The first
// failure stops the run, and files written before it stay.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scrubla_synth OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::error_code ec;
    // With `ec` this does not throw; a folder that could not be made shows up as a failed write
    // below.
    std::filesystem::create_directories(dir, ec);
    struct Effect {
        // Holds the recipe, not its result, so each buffer is made in its turn and freed before
        // the next.
        const char* file;
        synth::Buffer (*make)();
    };
    const Effect effects[] = {{"button_click.wav", sounds::ButtonClick},
                              {"erase_complete.wav", sounds::EraseComplete},
                              {"erase_failed.wav", sounds::EraseFailed},
                              {"erase_loop.wav", sounds::EraseLoop}};
    std::string err;
    for (const Effect& e : effects) {
        const synth::Buffer b = e.make();
        if (!eng::WriteWav(dir + "/" + e.file, b.s, b.rate, 1, &err)) {
            std::fprintf(stderr, "scrubla_synth: %s\n", err.c_str());
            return 1;
        }
    }
    const synth::Buffer music = sounds::Music();
    if (!synth::WriteOgg(dir + "/bgm.ogg", music.s, music.rate, 0.4f, err)) {
        std::fprintf(stderr, "scrubla_synth: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
