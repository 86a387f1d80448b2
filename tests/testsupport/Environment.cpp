#include "testsupport/Environment.h"

#include <stdexcept>

namespace kelvamor::test {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(environmentVariable(name_)) {
    if (!setEnvironmentVariable(name_, value))
        throw std::runtime_error("cannot set the environment variable " + name_);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    // The variable could be set before, so it can be put back.
    (void)setEnvironmentVariable(name_, previous_);
}

} // namespace kelvamor::test
