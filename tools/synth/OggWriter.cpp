/*
 * Encodes one channel of floats with libvorbis at a variable bitrate and writes it to disk as Ogg
 * pages. Samples enter analysis buffers, come out as blocks, become packets and are gathered into
 * pages. Three header packets go first, then the audio in chunks. After a failed page write no
 * more pages are written, but cleanup still runs and the caller gets false with a message.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace synth {

namespace {
bool WritePage(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
}
}  // namespace

bool WriteOgg(const std::string& path, const std::vector<float>& samples, int rate, float quality, std::string& err) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        err = "cannot write " + path;
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        err = "the encoder refused the format";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "scrubla_synth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5c0b1a);

    bool ok = true;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing forces the headers out now, because Vorbis requires audio to begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) ok = ok && WritePage(f, page);

    // Feed in blocks; the final call with zero samples marks the end of the stream.
    const size_t block = 4096;
    size_t at = 0;
    bool last = false;
    while (ok && !last) {
        // With 5000 samples n runs 4096, 904, 0; empty input goes straight to the 0.
        const size_t n = std::min(block, samples.size() - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = samples[at + i];
        }
        at += n;
        last = n == 0;
        vorbis_analysis_wrote(&vd, int(n));
        // A chunk may complete several blocks or none, so each stage is drained before more
        // samples go in.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) ok = ok && WritePage(f, page);
            }
        }
    }
    while (ogg_stream_flush(&os, &page) != 0) ok = ok && WritePage(f, page);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) err = "write failed: " + path;
    return ok;
}

}  // namespace synth
