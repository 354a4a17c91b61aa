/*
 * Wraps the library's C interface in two owning classes, so that a failure arrives as an exception
 * and scope takes care of the cleanup. The decoding functions open a stream with Decompressor and
 * take either its pixels or its quantised coefficients. The encoding ones configure a Compressor,
 * start it and collect the bytes from Finish. The library dictates the order of calls: settings
 * come after the header or the defaults, and before the call that starts the work.
 */
#include "tests/common/peer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

// This header needs <cstdio> before it.
#include <jpeglib.h>

namespace vexa::test {
namespace {

// The library's own error_exit would end the process, and its callers do not expect it to return,
// so the replacement has to throw. Messages are silenced, but warnings still count in
// num_warnings. The manager must outlive the codec object that points to it.
jpeg_error_mgr* ThrowOnError(jpeg_error_mgr& errors) {
    jpeg_std_error(&errors);
    errors.output_message = [](j_common_ptr) {};
    errors.error_exit = [](j_common_ptr info) {
        char message[JMSG_LENGTH_MAX];
        info->err->format_message(info, message);
        throw std::runtime_error(message);
    };
    return &errors;
}

class Decompressor : public jpeg_decompress_struct {
public:
    Decompressor() : jpeg_decompress_struct() {
        // Creation can already fail, so the error manager has to be in place first;
        // jpeg_create_decompress clears the structure but keeps err.
        err = ThrowOnError(errors_);
        jpeg_create_decompress(this);
    }
    // err points into the object itself, so a copy would still refer to the manager of the
    // original.
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    ~Decompressor() { jpeg_destroy_decompress(this); }

    void Open(std::span<const uint8_t> stream) {
        // The library keeps this pointer and copies nothing, so the stream must stay alive until
        // reading has ended.
        jpeg_mem_src(this, stream.data(), stream.size());
        jpeg_read_header(this, TRUE);
    }

private:
    jpeg_error_mgr errors_{};
};

class Compressor : public jpeg_compress_struct {
public:
    Compressor() : jpeg_compress_struct() {
        err = ThrowOnError(errors_);
        jpeg_create_compress(this);
        client_data = &output_;
        destination_.init_destination = [](j_compress_ptr info) { Grow(info); };
        destination_.empty_output_buffer = Grow;
        destination_.term_destination = [](j_compress_ptr) {};
        dest = &destination_;
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() { jpeg_destroy_compress(this); }

    Bytes Finish() {
        jpeg_finish_compress(this);
        // Grow adds whole steps, so the unused tail is cut off. After 20000 bytes the vector holds
        // 32768 and free_in_buffer is 12768, which leaves 20000.
        output_.resize(output_.size() - destination_.free_in_buffer);
        return output_;
    }

private:
    // Provides the first buffer as well as each further one. The resize may move the vector, so
    // next_output_byte is taken from it afresh. The library calls this only when the previous step
    // is full, whatever free_in_buffer says at that moment.
    static boolean Grow(j_compress_ptr info) {
        constexpr size_t kStep = 16384;
        Bytes& output = *static_cast<Bytes*>(info->client_data);
        output.resize(output.size() + kStep);
        info->dest->next_output_byte = &output[output.size() - kStep];
        info->dest->free_in_buffer = kStep;
        return TRUE;
    }

    jpeg_error_mgr errors_{};
    jpeg_destination_mgr destination_{};
    Bytes output_;
};

// The library stores coefficients and quantisers row by row. Entry i of the result comes from the
// row-order position that ZigzagPositions lists at i; in the standard order, entry 2 comes from
// position 8.
template <typename Block, typename Value>
Block InZigzagOrder(const Value* rows) {
    Block block;
    std::ranges::transform(ZigzagPositions(), block.begin(), [=](int position) { return rows[position]; });
    return block;
}

void ReadBlocks(Decompressor& peer, jvirt_barray_ptr array, const jpeg_component_info& info, DctComponent& component) {
    // These counts cover the component's own blocks, without those that only pad an interleaved
    // scan to whole MCUs.
    for (int y = 0; y < static_cast<int>(info.height_in_blocks); ++y) {
        JBLOCKROW row = *peer.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&peer), array, y, 1, FALSE);
        for (int x = 0; x < static_cast<int>(info.width_in_blocks); ++x) {
            component.Block(x, y) = InZigzagOrder<Coefficients>(row[x]);
        }
    }
}

}  // namespace

PeerDecoded PeerDecode(std::span<const uint8_t> stream) {
    Decompressor peer;
    peer.Open(stream);
    peer.do_fancy_upsampling = FALSE;
    peer.do_block_smoothing = FALSE;
    jpeg_start_decompress(&peer);
    Picture picture =
        BlankPicture(static_cast<int>(peer.output_width), static_cast<int>(peer.output_height), peer.output_components);
    // The index of row 1 equals the samples in one row, so 64 pixels of three channels need 192
    // bytes.
    Bytes row(picture.Index(0, 1, 0));
    for (int y = 0; y < picture.height; ++y) {
        JSAMPROW rows = row.data();
        jpeg_read_scanlines(&peer, &rows, 1);
        std::ranges::copy(row, &picture.At(0, y));
    }
    jpeg_finish_decompress(&peer);
    // The count is read after jpeg_finish_decompress, so it includes warnings raised at the very
    // end of the stream.
    return {std::move(picture), static_cast<int>(peer.err->num_warnings)};
}

DctImage PeerReadCoefficients(std::span<const uint8_t> stream) {
    Decompressor peer;
    peer.Open(stream);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&peer);
    Sampling sampling;
    std::vector<Quantizers> tables;
    for (const jpeg_component_info& info : std::span(peer.comp_info, peer.num_components)) {
        // The library saves a component's table when its first scan starts, so a null pointer here
        // means that no scan contained it.
        if (info.quant_table == nullptr) throw std::runtime_error("A component is in no scan.");
        sampling.push_back({info.h_samp_factor, info.v_samp_factor});
        tables.push_back(InZigzagOrder<Quantizers>(info.quant_table->quantval));
    }
    DctImage image =
        BlankDctImage(static_cast<int>(peer.image_width), static_cast<int>(peer.image_height), sampling, tables);
    for (int c = 0; c < peer.num_components; ++c) {
        image.components[c].id = peer.comp_info[c].component_id;
        // Each component gets its own entry in tables, even where the stream shared one table
        // among several.
        image.components[c].quantTable = c;
        ReadBlocks(peer, arrays[c], peer.comp_info[c], image.components[c]);
    }
    return image;
}

Bytes PeerEncode(const Picture& picture, const PeerOptions& options) {
    Compressor peer;
    peer.image_width = picture.width;
    peer.image_height = picture.height;
    peer.input_components = picture.channels;
    peer.in_color_space = picture.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Derives its defaults from in_color_space, and would overwrite the settings below if it came
    // after them.
    jpeg_set_defaults(&peer);
    jpeg_set_quality(&peer, options.quality, TRUE);
    const Sampling& sampling = picture.channels == 1 ? kGray : options.sampling;
    for (int c = 0; c < picture.channels; ++c) {
        peer.comp_info[c].h_samp_factor = sampling[c].h;
        peer.comp_info[c].v_samp_factor = sampling[c].v;
    }
    peer.restart_interval = options.restartInterval;
    peer.optimize_coding = options.optimizeCodes ? TRUE : FALSE;
    if (options.progressive) jpeg_simple_progression(&peer);
    jpeg_start_compress(&peer, TRUE);
    // Narrows each sample to its low eight bits, so 256 would become 0; the picture must not
    // exceed 8 bits.
    Bytes samples(picture.samples.begin(), picture.samples.end());
    for (int y = 0; y < picture.height; ++y) {
        JSAMPROW row = &samples[picture.Index(0, y, 0)];
        jpeg_write_scanlines(&peer, &row, 1);
    }
    return peer.Finish();
}

Bytes PeerTranscode(std::span<const uint8_t> stream, bool progressive) {
    Decompressor source;
    source.Open(stream);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&source);
    Compressor target;
    // Resets the target to defaults before copying size, sampling and quantisers, so the
    // progressive script has to be set afterwards.
    jpeg_copy_critical_parameters(&source, &target);
    if (progressive) jpeg_simple_progression(&target);
    // This only registers the arrays; their blocks are read during Finish, so source must still be
    // alive then.
    jpeg_write_coefficients(&target, arrays);
    return target.Finish();
}

}  // namespace vexa::test
