#pragma once

#include <QCoreApplication>
#include <QString>

namespace component {

// The NSEC3 parameters of a zone as text, "algorithm flags iterations salt" ("1 0 0 -"). The server answers a
// malformed text with an internal error, so the component checks it before it sends one.
class Nsec3Param {
    Q_DECLARE_TR_FUNCTIONS(Nsec3Param)

public:
    // Throws api::ApiError (Refused) unless text is empty (NSEC) or well-formed NSEC3 parameters, and for narrow
    // mode without NSEC3.
    static void check(const QString& zone, const QString& text, bool narrow);
    // The text in one spelling: single blanks, the salt in lower case; empty stays empty.
    static QString normalized(const QString& text);
};

}  // namespace component
