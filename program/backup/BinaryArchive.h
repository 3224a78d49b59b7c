// Raw fixed-width transfers on a binary FILE stream: 4-byte values and whole
// blocks, exactly as they lie in memory (little-endian on the device). The
// archive adds no framing and does not own the stream: the caller opens it,
// detaches the archive when done and closes the stream itself.
#pragma once

#include <stdio.h>
#include <windows.h>

class BinaryArchive {
public:
    explicit BinaryArchive(FILE* stream);
    virtual ~BinaryArchive();

    // Each transfer moves one item and returns the number of items moved:
    // 1, or 0 when the stream failed or ended (a short read leaves the
    // buffer's content indeterminate). A detached archive moves nothing.
    size_t write4(const void* value);
    size_t read4(void* value);
    size_t writeBlock(const void* block, size_t length);
    size_t readBlock(void* block, size_t length);

    // Forgets the stream; the stream stays open.
    void detach();

private:
    FILE* stream;
};
