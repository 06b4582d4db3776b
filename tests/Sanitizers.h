#pragma once

// KELVANE_UNDER_SANITIZER is 1 in a build with AddressSanitizer or ThreadSanitizer, which own
// malloc and reserve address space of their own. GCC says so with __SANITIZE_*__, clang with
// __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVANE_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KELVANE_UNDER_SANITIZER 1
#endif
#endif

#ifndef KELVANE_UNDER_SANITIZER
#define KELVANE_UNDER_SANITIZER 0
#endif
