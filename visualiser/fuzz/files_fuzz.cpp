// The visualiser's files on arbitrary bytes: a record (".yxa") played back, indexed, cleaned
// and merged; a colour set; a picture laid into the frame; a blend mask.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/harness_files.h"
#include "visualiser/core/drawing.h"
#include "visualiser/core/pictures.h"
#include "visualiser/core/records.h"

namespace {

using namespace yx::vis;

// A small frame keeps each run quick; a loaded picture must fit inside it and a blend mask must
// match it.
constexpr int kWidth = 64, kHeight = 48;

// Every entry is read twice, with a rewind between the passes, so rewind's return to the first
// line is exercised on any bytes.
void playRecord() {
    RecordReader reader;
    // Opening must succeed, since the harness has just written the file, whatever bytes it holds.
    if (!reader.open("c:\\fuzz.yxa")) __builtin_trap();
    int64_t entries = 0;
    for (int pass = 0; pass < 2; ++pass) {
        while (const std::optional<int64_t> time = reader.readNextTime()) {
            const RecordEntry e = reader.readEntry();
            if (e.clickX < 0 || e.clickX > 4095 || e.clickY < 0 || e.clickY > 4095) __builtin_trap();
            if (e.picture && e.picture->empty()) __builtin_trap();
            // Every entry takes at least one byte of the record, so more entries than
            // kMaxRecordBytes can only come from a loop that stops moving forward.
            if (++entries > int64_t(kMaxRecordBytes)) __builtin_trap();  // every entry takes bytes
        }
        reader.rewind();
    }
}

void rewriteRecords() {
    // Indexing must succeed on any bytes; a value that does not read is skipped, not a failure.
    const std::optional<std::vector<IndexedEntry>> index = readRecordIndex("c:\\fuzz.yxa");
    if (!index) __builtin_trap();
    const std::vector<IndexedEntry> clean = cleanEntries(*index);
    for (size_t i = 1; i < clean.size(); ++i)
        if (clean[i].time <= clean[i - 1].time) __builtin_trap();  // cleaned times rise
    (void)mergeEntries(clean, cleanEntries(indexRecordText("Time\n5\nFX\n2\n\nTime\n9\n\n")));
    // An empty late record for the file merge; its result and cleanRecordFile's are ignored, only
    // a crash counts.
    yx::fuzzing::placeInput("c:\\clean.yxa", std::string());
    (void)mergeRecordFiles("c:\\fuzz.yxa", "c:\\clean.yxa", "c:\\merged.yxa");
    (void)cleanRecordFile("c:\\fuzz.yxa");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yx::fuzzing::harnessRoot("visualiser_files");
    yx::fuzzing::placeInput("c:\\fuzz.yxa", data, size);
    playRecord();
    rewriteRecords();

    // The same bytes as every table of a colour set.
    for (const char* table : {"c:\\set_spec.act", "c:\\set_oszi.act", "c:\\set_l0.act", "c:\\set_l1.act",
                              "c:\\set_l2.act", "c:\\set_l3.act"})
        yx::fuzzing::placeInput(table, data, size);
    ColourTables tables;
    std::string message;
    loadColourSet("c:\\set", true, tables, message);

    // As a picture and as a blend mask.
    yx::fuzzing::placeInput("c:\\picture.bmp", data, size);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0x00102030);
    // c is the frame the picture is loaded against; the picture is then laid over a second frame
    // of the same size.
    const FrameView c{pixels.data(), kWidth, kHeight, kWidth};
    PictureLayer layer;
    if (loadPicture("c:\\picture.bmp", c, layer, message)) {
        if (layer.width <= 0 || layer.width > kWidth || layer.height <= 0 || layer.height > kHeight) __builtin_trap();
        std::vector<uint32_t> frame(pixels.size(), 0x00404040);
        layPictureOver(FrameView{frame.data(), kWidth, kHeight, kWidth}, c, layer);
    }
    std::vector<uint8_t> mask;
    // A mask that loads must have one byte per pixel of the 64 x 48 frame.
    if (loadBlendMask("c:\\picture.bmp", kWidth, kHeight, mask, message) && mask.size() != pixels.size())
        __builtin_trap();
    return 0;
}
