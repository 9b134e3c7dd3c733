// Marks the classes and functions that Kestrix exports; everything else in
// the library stays hidden.
#pragma once

#if defined(KESTRIX_BUILDING)
#define KESTRIX_API __attribute__((visibility("default")))
#else
#define KESTRIX_API
#endif
