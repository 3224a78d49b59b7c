// BinaryArchive: raw 4-byte and block transfers on a caller-owned stream.
#include "BinaryArchive.h"

BinaryArchive::BinaryArchive(FILE* stream)
    : stream(stream)
{
}

BinaryArchive::~BinaryArchive()
{
    // Never closes: the stream belongs to whoever opened it.
    stream = NULL;
}

size_t BinaryArchive::write4(const void* value)
{
    if (stream == NULL)
        return 0;
    return fwrite(value, 4, 1, stream);
}

size_t BinaryArchive::read4(void* value)
{
    if (stream == NULL)
        return 0;
    return fread(value, 4, 1, stream);
}

size_t BinaryArchive::writeBlock(const void* block, size_t length)
{
    if (stream == NULL || length == 0)
        return 0;
    return fwrite(block, length, 1, stream);
}

size_t BinaryArchive::readBlock(void* block, size_t length)
{
    if (stream == NULL || length == 0)
        return 0;
    return fread(block, length, 1, stream);
}

void BinaryArchive::detach()
{
    stream = NULL;
}
