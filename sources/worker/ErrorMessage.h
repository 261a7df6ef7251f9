#pragma once

#include <QString>

#include <exception>

// The words of an error for the log: the message of the component, of a conversion or of any other exception.
class ErrorMessage {
public:
    static QString of(const std::exception_ptr& error);
};
