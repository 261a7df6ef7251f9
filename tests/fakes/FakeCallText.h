/*
 * Builds the text of a logged call from an operation name and its arguments; a comma inside an
 * argument is not escaped.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <array>

// Call texts of the fake's log: "Name(arg1,arg2)".
inline QString fakeCallText(const QString& operation, const QStringList& arguments = {}) {
    return operation + u'(' + arguments.join(u',') + u')';
}

// The two leading texts come first, then the values in array order.
template <size_t N>
QStringList fakeArguments(const QString& first, const QString& second, const std::array<QString, N>& values) {
    QStringList arguments{first, second};
    for (const QString& value : values) {
        arguments << value;
    }
    return arguments;
}
