#pragma once

#include <exception>
#include <string>

namespace kelvamor {

// The program's common exception: one 8-bit message, fixed English text chosen where it is raised.
// Every layer derives its own exception classes from this one.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

} // namespace kelvamor
