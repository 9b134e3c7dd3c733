// Failure injection: a test tells a creating call of the platform layer to
// fail, by the call's name ("CreateBuffer", "CreateFileMappingA", ...).
#pragma once

#include <string_view>

namespace platform::fault {

// The next `count` calls of `call`, after `skip` successful ones, fail.
void failNext(std::string_view call, int count = 1, int skip = 0);

// Asked by every creating call on entry: true when this call must fail.
// Consumes one planned failure.
bool shouldFail(std::string_view call);

// How often `call` has been asked since the last reset.
int callCount(std::string_view call);

// Forgets every planned failure and count.
void reset();

} // namespace platform::fault
