// Unnamed, process-private memory mappings: the pixel store of device-independent
// bitmaps. The handle is a file descriptor, so another view (or a drawing surface)
// can be laid over the very same memory.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens an unnamed mapping of `size` bytes (zero-filled) and maps it read/write.
// Returns false and leaves handle -1 / view null when either step fails.
// A size of 0 is allowed: the view is then a valid pointer to no bytes.
// The pages right before and after the view are inaccessible.
bool createfilemapping(std::size_t size, int& handle, std::uint8_t*& view);

// Unmaps the view and closes the handle; false when either step failed.
bool releasefilemapping(int handle, std::uint8_t* view);
