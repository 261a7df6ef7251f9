/*
 * Validates and normalizes the text form of a zone's NSEC3 parameters. Both methods split the text
 * at blanks after collapsing them, so extra spaces neither fail the check nor make two texts
 * differ. normalized does not validate, so a text from a caller has to go through check before it
 * is sent.
 */
#include "component/dnssec/Nsec3Param.h"

#include "api/ApiError.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

constexpr int MaxSaltBytes = 255;

bool isHex(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

}  // namespace

QString Nsec3Param::normalized(const QString& text) {
    QStringList fields = text.simplified().split(u' ', Qt::SkipEmptyParts);
    // "1 0 5  ABCD" becomes "1 0 5 abcd"; with another number of fields only the blanks are
    // tidied.
    if (fields.size() == 4) {
        fields[3] = fields[3].toLower();
    }
    return fields.join(u' ');
}

void Nsec3Param::check(const QString& zone, const QString& text, bool narrow) {
    const QStringList fields = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (fields.isEmpty()) {
        if (narrow) {
            throw api::ApiError(tr("The zone %1 cannot use narrow mode with NSEC: narrow mode is a way of serving "
                                   "NSEC3.")
                                    .arg(zone),
                                api::ApiError::Outcome::Refused);
        }
        return;
    }
    bool algorithmOk = false;
    bool flagsOk = false;
    bool iterationsOk = false;
    // value() gives an empty string past the end, which does not parse, so a short text fails the
    // test below without an index error.
    const int algorithm = fields.value(0).toInt(&algorithmOk);
    const int flags = fields.value(1).toInt(&flagsOk);
    fields.value(2).toUInt(&iterationsOk);
    const QString salt = fields.value(3);
    // Two hex digits make a byte: "abc" fails, "abcd" passes, and 510 digits are the most.
    const bool saltOk =
        salt == u"-"_s || (!salt.isEmpty() && salt.size() % 2 == 0 && salt.size() <= 2 * MaxSaltBytes && isHex(salt));
    if (fields.size() != 4 || !algorithmOk || algorithm != 1 || !flagsOk || (flags != 0 && flags != 1) ||
        !iterationsOk || !saltOk) {
        throw api::ApiError(tr("\"%1\" are no NSEC3 parameters for the zone %2: they are written \"algorithm flags "
                               "iterations salt\", with algorithm 1 (SHA-1), flags 0 or 1 (opt-out), a number of "
                               "iterations and the salt in hexadecimal or \"-\" for none, as in \"1 0 0 -\".")
                                .arg(text, zone),
                            api::ApiError::Outcome::Refused);
    }
}

}  // namespace component
