// JPEG through libjpeg (the 6b interface). Library errors leave through a longjmp
// back to the decode or encode call, which tears the coder down and reports the
// library's message; only plain data lives in the frames the jump crosses.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/media/ImageCodec.h"

namespace imagecodec {

namespace {

// Memory the library may take for one image beyond our pixels (progressive files
// keep every coefficient); past it the library fails instead of growing.
constexpr long LIBRARY_MEMORY = 256L << 20;
// Doubling from here keeps the moves few: 300000 bytes of output pass through blocks of 65536,
// 131072, 262144 and 524288 bytes.
constexpr size_t FIRST_OUTPUT_BLOCK = 64 * 1024;

// The library hands back only cinfo->err, which points at pub. Because pub sits at offset 0,
// casting that pointer reaches the jump target and the report fields; a field placed ahead of it
// would break the cast.
struct ErrorBridge {
    jpeg_error_mgr pub; // first: the library sees only this part
    jmp_buf jump;
    const char* function;
    int line;
    char message[JMSG_LENGTH_MAX];
};

// Records the report and jumps to the setjmp in runDecode or runEncode, so nothing after a call to
// it runs. A null message keeps the text already in err->message, which my_error_exit and the size
// check rely on.
[[noreturn]] void leave(j_common_ptr cinfo, const char* function, int line, const char* message) {
    auto* err = reinterpret_cast<ErrorBridge*>(cinfo->err);
    err->function = function;
    err->line = line;
    if (message) std::snprintf(err->message, sizeof err->message, "%s", message);
    longjmp(err->jump, 1);
}

// Every library error ends the decode or encode with the library's own text.
void my_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorBridge*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    leave(cinfo, "my_error_exit", __LINE__, nullptr);
}

// Has to run before the coder is created, since creation can already report an error.
// jpeg_std_error fills in the defaults first; my_error_exit then replaces the default handler,
// which would end the process.
void installErrors(ErrorBridge& err, j_common_ptr cinfo) {
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = my_error_exit;
    err.function = "";
    err.line = 0;
    err.message[0] = '\0';
}

bool fail(DecodeFailure& failure, const ErrorBridge& err) {
    failure.function = err.function;
    failure.file = __FILE__;
    failure.line = err.line;
    failure.message = err.message;
    return false;
}

// Source: the whole file is the one buffer, so the library never has to ask for more.
void kb_init_source(j_decompress_ptr) {}
void kb_term_source(j_decompress_ptr) {}

// Reached when the decoder wants a byte past the last one, as in a file cut short. There is
// nothing to refill from, so the decode ends.
boolean kb_fill_input_buffer(j_decompress_ptr cinfo) {
    leave(reinterpret_cast<j_common_ptr>(cinfo), "kb_fill_input_buffer", __LINE__, "Should not ever be called.");
}

void kb_skip_input_data(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    // A skip past the end stops at the end; the next read then fails.
    const size_t n = size_t(count) < src->bytes_in_buffer ? size_t(count) : src->bytes_in_buffer;
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

// Kept on the heap instead of in runDecode's locals: a local changed after setjmp has no
// dependable value after the jump, while these fields keep theirs. The job starts zeroed, so
// pixels is null until the allocation.
struct DecodeJob {
    jpeg_decompress_struct cinfo;
    ErrorBridge err;
    jpeg_source_mgr src;
    UColor* pixels;
    int32_t width;
    int32_t height;
};

bool runDecode(DecodeJob& job, const uint8_t* data, size_t size, int64_t maxPixels) {
    static const char* const FN = "MemoryImageFile::loadJPG";
    jpeg_decompress_struct& cinfo = job.cinfo;
    installErrors(job.err, reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(job.err.jump)) {
        // Releases the library's own pools, the row buffer included; job.pixels is left for
        // decodeJPG to free.
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = LIBRARY_MEMORY;

    // The buffer is borrowed, so data has to stay valid until runDecode returns. kb_init_source
    // can be empty because the position is set here.
    job.src.next_input_byte = data;
    job.src.bytes_in_buffer = size;
    job.src.init_source = kb_init_source;
    job.src.fill_input_buffer = kb_fill_input_buffer;
    job.src.skip_input_data = kb_skip_input_data;
    job.src.resync_to_restart = jpeg_resync_to_restart;
    job.src.term_source = kb_term_source;
    cinfo.src = &job.src;

    jpeg_read_header(&cinfo, TRUE);
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    // Checked before the library sizes its own buffers by them.
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE || w * h > maxPixels) {
        std::snprintf(job.err.message, sizeof job.err.message, "Image size %dx%d is not supported.", int(w), int(h));
        leave(reinterpret_cast<j_common_ptr>(&cinfo), FN, __LINE__, nullptr);
    }
    // The output size and component count are settled by this call, so their check cannot come
    // earlier. Grey output has 1 component, CMYK 4.
    jpeg_start_decompress(&cinfo);
    // Greyscale, CMYK and anything else but RGB output is not read.
    if (cinfo.output_components != 3 || cinfo.output_width != w || cinfo.output_height != h)
        leave(reinterpret_cast<j_common_ptr>(&cinfo), FN, __LINE__, "Not implemented.");
    job.width = int32_t(w);
    job.height = int32_t(h);
    // Stored in the job at once, so a jump out of a later row still leaves decodeJPG the pointer
    // to delete.
    job.pixels = new (std::nothrow) UColor[size_t(w) * size_t(h)];
    if (!job.pixels) leave(reinterpret_cast<j_common_ptr>(&cinfo), FN, __LINE__, "Out of memory.");
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, JDIMENSION(w) * 3, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, which moves output_scanline on to the next row.
        const JDIMENSION y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            leave(reinterpret_cast<j_common_ptr>(&cinfo), "kb_fill_input_buffer", __LINE__, "Should not ever be called.");
        UColor* dst = job.pixels + size_t(y) * size_t(w);
        const JSAMPLE* p = row[0];
        for (int64_t x = 0; x < w; ++x, p += 3) dst[x] = UColor::fromChannels(p[0], p[1], p[2], 255);
    }
    // Reads on to the end-of-image marker, so a file that lacks it is refused here even though its
    // rows have been decoded.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Destination: one growing block of memory.
struct EncodeJob {
    jpeg_compress_struct cinfo;
    ErrorBridge err;
    jpeg_destination_mgr dest;
    // Comes from malloc so that realloc can grow it; encodeJPG frees it after success and failure
    // alike.
    uint8_t* block;
    size_t capacity;
    size_t used;
};

EncodeJob* jobOf(j_compress_ptr cinfo) { return reinterpret_cast<EncodeJob*>(cinfo->client_data); }

void initDestination(j_compress_ptr cinfo) {
    EncodeJob* job = jobOf(cinfo);
    job->block = static_cast<uint8_t*>(std::malloc(FIRST_OUTPUT_BLOCK));
    if (!job->block) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    job->capacity = FIRST_OUTPUT_BLOCK;
    job->dest.next_output_byte = job->block;
    job->dest.free_in_buffer = job->capacity;
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    // Called with the whole block full.
    EncodeJob* job = jobOf(cinfo);
    const size_t grown = job->capacity * 2;
    // A failed realloc leaves the old block alive, so job->block changes only after the check and
    // encodeJPG can still free it.
    auto* block = static_cast<uint8_t*>(std::realloc(job->block, grown));
    if (!block) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    job->block = block;
    // The block may have moved, so the write position is set anew: growing 65536 to 131072 puts it
    // at offset 65536 with 65536 bytes free.
    job->dest.next_output_byte = block + job->capacity;
    job->dest.free_in_buffer = grown - job->capacity;
    job->capacity = grown;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    EncodeJob* job = jobOf(cinfo);
    job->used = job->capacity - job->dest.free_in_buffer;
}

bool runEncode(EncodeJob& job, const UColor* pixels, int32_t width, int32_t height, int quality) {
    jpeg_compress_struct& cinfo = job.cinfo;
    installErrors(job.err, reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(job.err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    cinfo.client_data = &job;
    job.dest.init_destination = initDestination;
    job.dest.empty_output_buffer = emptyOutputBuffer;
    job.dest.term_destination = termDestination;
    cinfo.dest = &job.dest;

    // Negative sides become 0, which the library refuses as an empty image; converted directly
    // they would turn into huge unsigned sizes.
    cinfo.image_width = JDIMENSION(width > 0 ? width : 0);
    cinfo.image_height = JDIMENSION(height > 0 ? height : 0);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space set and resets the quality, so jpeg_set_quality has to follow. TRUE
    // there caps the quantisation steps at 255, as baseline JPEG demands.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 cinfo.image_width * 3, 1);
    while (cinfo.next_scanline < cinfo.image_height) {
        const UColor* src = pixels + size_t(cinfo.next_scanline) * size_t(width);
        JSAMPLE* p = row[0];
        for (int32_t x = 0; x < width; ++x, p += 3) {
            p[0] = src[x].red();
            p[1] = src[x].green();
            p[2] = src[x].blue();
        }
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

bool decodeJPG(const uint8_t* data, size_t size, DecodedImage& out, DecodeFailure& failure, int64_t maxPixels) {
    auto* job = new (std::nothrow) DecodeJob();
    if (!job) {
        failure = {"MemoryImageFile::loadJPG", __FILE__, __LINE__, "Out of memory."};
        return false;
    }
    const bool ok = runDecode(*job, data, size, maxPixels);
    if (ok) {
        out.pixels.reset(job->pixels);
        out.width = job->width;
        out.height = job->height;
        out.hasAlpha = false;
    } else {
        // Null when the jump came before the allocation, which delete[] accepts. Nothing in out
        // has been touched by then.
        delete[] job->pixels;
        fail(failure, job->err);
    }
    delete job;
    return ok;
}

bool encodeJPG(const UColor* pixels, int32_t width, int32_t height, int quality, std::vector<uint8_t>& out,
               DecodeFailure& failure) {
    auto* job = new (std::nothrow) EncodeJob();
    if (!job) {
        failure = {"MemoryImageFile::saveJPG", __FILE__, __LINE__, "Out of memory."};
        return false;
    }
    const bool ok = runEncode(*job, pixels, width, height, quality);
    if (ok)
        out.assign(job->block, job->block + job->used);
    else
        fail(failure, job->err);
    // Comes after the copy into out; the block is null when the encode failed before
    // initDestination, which free accepts.
    std::free(job->block);
    delete job;
    return ok;
}

} // namespace imagecodec
