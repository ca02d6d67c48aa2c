// The tests file format: whatever file is read, writing it and reading that gives the same tests and
// unknown fields, and writing those again gives the same bytes.
// Input: the file's bytes.

#include "FuzzInput.h"

#include "core/patterntests/TestsCodec.h"

using namespace rwfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    const QByteArrayView bytes = input.rest();
    const rw::TestsParse parsed = rw::parseTests(bytes);
    if (!parsed.ok())
        return 0;
    const QByteArray written = rw::serializeTests(parsed.file);
    const rw::TestsParse reparsed = rw::parseTests(written);
    RW_FUZZ_CHECK(reparsed.ok());
    RW_FUZZ_CHECK(reparsed.file == parsed.file);
    RW_FUZZ_CHECK(rw::serializeTests(reparsed.file) == written);
    return 0;
}
