#pragma once

#include <cstddef>

/** Counts heap allocations made by the calling thread between start() and stop(): every form of
    operator new and, outside sanitizer builds (whose runtimes own malloc), malloc/calloc/realloc. */
namespace AllocationCounter
{
void start();
std::size_t stop();
bool countsMalloc();

/** The bytes those allocations asked for, in all and in the largest one (realloc's new size). */
std::size_t bytesRequested();
std::size_t largestRequest();
} // namespace AllocationCounter
