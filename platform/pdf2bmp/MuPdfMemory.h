#pragma once
// Every allocation MuPDF makes in the page helper goes through here
// (fz_alloc_context), so that a call can be held to the memory it may take:
// an allocation past it fails inside MuPDF, which first drops what its
// caches hold and then fails the call with an error, instead of growing the
// process until the system ends it.
#include <cstddef>

extern "C" {
#include <mupdf/fitz.h>
}

namespace mupdfmemory {

// The allocator to make MuPDF's context with.
const fz_alloc_context* Allocator();

// From now on MuPDF may hold at most what it holds now and `extraBytes`
// more; a negative value lifts the limit.
void LimitFromNow(long long extraBytes);

// Whether the limit cost MuPDF an allocation since it was set: one it
// refused that a second asking, after MuPDF dropped what its caches held,
// did not get either.
bool LimitHit();

// What MuPDF holds now.
std::size_t HeldBytes();

} // namespace mupdfmemory
