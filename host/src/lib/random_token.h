// The secret that the page's bridge script carries with every call.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace kettlebay {

// Fills a buffer with random bytes as getrandom(2) does.
using RandomSource = ssize_t (*)(void* buffer, size_t length, unsigned flags);

// 32 random bytes from `source`, as 64 hex digits; nothing when the source
// fails with anything but an interruption (an old kernel without getrandom,
// a sandbox that forbids it): a guessable token would be worse than none.
std::optional<std::string> random_token(RandomSource source);

}  // namespace kettlebay
