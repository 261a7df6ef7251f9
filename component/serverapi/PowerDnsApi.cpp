/*
 * Builds the HTTP requests to the server's API and turns its answers into JSON or into errors with
 * a readable message. A call makes its path, hands it to send, and passes the response to check,
 * which throws unless the status is 2xx; only then is the body parsed or handed on as text. Calls
 * that may carry a large body go through sendLarge and checkLarge instead, which explain a body
 * above the server's size limit. The address and the API key are set once in the constructor and
 * used for each request.
 */
#include "component/serverapi/PowerDnsApi.h"

#include "api/ApiError.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/transport/TransientFailure.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Counted in characters of the text shown to the user, before the dots that mark a cut.
constexpr int MaxQuotedServerText = 400;
// In bytes. It only decides how a failure is explained: a larger body is still sent, since the
// server may be set to take more.
constexpr qint64 DefaultBodyLimit = 2 * 1024 * 1024;

// Uses the same unit of 1024 * 1024 bytes as DefaultBodyLimit: 3145728 bytes give "3.0".
QString megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1);
}

QString zonePath(const QString& zoneName) {
    return u"/zones/"_s + PowerDnsApi::zoneId(zoneName);
}

}  // namespace

PowerDnsApi::PowerDnsApi(ServerAddress address, QString apiKey)
    : m_address(std::move(address)), m_apiKey(std::move(apiKey)) {}

// Works on the UTF-8 bytes, so a letter outside ASCII becomes several escapes: "ü" gives =C3=BC.
// The result needs no further encoding in a path.
QString PowerDnsApi::zoneId(const QString& zoneName) {
    const QByteArray name = PowerDnsNaming::absoluteName(zoneName).toUtf8();
    QString id;
    id.reserve(name.size() + 8);
    for (const char c : name) {
        // The underscore and the equals sign are not plain: "_dmarc" becomes "=5Fdmarc", and a
        // literal "=" becomes "=3D", so it can't be mistaken for the start of an escape.
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (plain) {
            id += QLatin1Char(c);
        } else {
            // Without the cast a byte above 0x7F could be negative where char is signed and would
            // not give two digits. The padding keeps small bytes at two digits, such as =09.
            id += u'=' + QString::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, u'0');
        }
    }
    // A path segment of a single dot means "this directory" in a URL and may be dropped on the
    // way, so the root zone's dot is escaped as well.
    return id == u"."_s ? u"=2E"_s : id;
}

QJsonArray PowerDnsApi::listZones() {
    // The list tells for each zone whether it is signed, which the server looks up zone by zone.
    const HttpResponse response = send("GET", u"/zones"_s);
    check(response, Subject::Server, {});
    const QJsonDocument document = parse(response);
    if (!document.isArray()) {
        throw api::ApiError(u"The server's zone list could not be read: it is not the expected JSON list."_s);
    }
    return document.array();
}

QByteArray PowerDnsApi::getZone(const QString& zoneName) {
    // Marked as whole-zone work so that the request allows for a slow start of the answer. The
    // body is not parsed here: malformed JSON shows only when the caller reads it.
    HttpResponse response = send("GET", zonePath(zoneName), {}, Work::WholeZone);
    check(response, Subject::Zone, zoneName);
    return std::move(response.body);
}

QString PowerDnsApi::rrsetQuery(const QString& name, const QString& type) {
    // Both values go in with one arg call. Encoded text holds percent signs, such as %20 for a
    // blank, which a second call could take for a place marker.
    return u"?rrset_name=%1&rrset_type=%2"_s.arg(QString::fromLatin1(QUrl::toPercentEncoding(name)),
                                                 QString::fromLatin1(QUrl::toPercentEncoding(type)));
}

QByteArray PowerDnsApi::getRRsetsAnswer(const QString& zoneName, const QString& name, const QString& type) {
    HttpResponse response = send("GET", zonePath(zoneName) + rrsetQuery(name, type));
    check(response, Subject::Zone, zoneName);
    return std::move(response.body);
}

QJsonArray PowerDnsApi::searchRecords(const QString& text, int max) {
    // Encoding the text keeps characters such as & and # from ending the q parameter early.
    const QString query = u"/search-data?q=%1&max=%2&object_type=record"_s.arg(
        QString::fromLatin1(QUrl::toPercentEncoding(text)), QString::number(max));
    const HttpResponse response = send("GET", query);
    check(response, Subject::Server, QString());
    const QJsonDocument document = parse(response);
    if (!document.isArray()) {
        throw api::ApiError(
            u"The server's answer to a record search could not be read: it is not the expected list."_s);
    }
    return document.array();
}

QByteArray PowerDnsApi::searchDataAnswer(const QString& text, int max, const QString& objectType) {
    // objectType goes in unencoded, so it has to be one of the plain words the API knows.
    const QString query = u"/search-data?q=%1&max=%2&object_type=%3"_s.arg(
        QString::fromLatin1(QUrl::toPercentEncoding(text)), QString::number(max), objectType);
    // The server goes through every zone for a search before it answers.
    HttpResponse response = send("GET", query, {}, Work::WholeZone);
    check(response, Subject::Server, QString());
    return std::move(response.body);
}

QByteArray PowerDnsApi::listZonesAnswer() {
    HttpResponse response = send("GET", u"/zones?dnssec=false"_s, {}, Work::WholeZone);
    check(response, Subject::Server, QString());
    return std::move(response.body);
}

QJsonArray PowerDnsApi::getRRsets(const QString& zoneName, const QString& name, const QString& type) {
    const HttpResponse response = send("GET", zonePath(zoneName) + rrsetQuery(name, type));
    check(response, Subject::Zone, zoneName);
    const QJsonDocument document = parse(response);
    const QJsonValue rrsets = document.object().value(u"rrsets"_s);
    // Looking up rrsets before this test does no harm: a document that is not an object yields an
    // empty one, whose value is undefined and not an array.
    if (!document.isObject() || !rrsets.isArray()) {
        throw api::ApiError(
            u"The server's answer for the zone %1 could not be read: it is not the expected JSON zone."_s.arg(
                zoneName));
    }
    return rrsets.toArray();
}

QJsonArray PowerDnsApi::getMetadata(const QString& zoneName) {
    const HttpResponse response = send("GET", zonePath(zoneName) + u"/metadata"_s);
    check(response, Subject::Zone, zoneName);
    const QJsonDocument document = parse(response);
    if (!document.isArray()) {
        throw api::ApiError(
            u"The server's settings of the zone %1 could not be read: they are not the expected JSON "
            "list."_s.arg(zoneName));
    }
    return document.array();
}

void PowerDnsApi::patchZone(const QString& zoneName, const QByteArray& body) {
    // The body's size goes along because the status alone does not tell a body that is too large
    // from other refusals.
    checkLarge(sendLarge("PATCH", zonePath(zoneName), body), Subject::Zone, zoneName, body.size());
}

QByteArray PowerDnsApi::createZone(const QString& zoneName, const QByteArray& body) {
    // The zone does not exist yet, so the request goes to the list of zones. Subject::NewZone lets
    // check read a 409 as a name already taken.
    HttpResponse response = sendLarge("POST", u"/zones"_s, body);
    checkLarge(response, Subject::NewZone, zoneName, body.size());
    return std::move(response.body);
}

void PowerDnsApi::putZoneSettings(const QString& zoneName, const QJsonObject& settings) {
    const QByteArray body = QJsonDocument(settings).toJson(QJsonDocument::Compact);
    // The final true marks a write: a 4xx that reaches the general case in check then carries the
    // outcome Refused instead of NotSaved.
    check(send("PUT", zonePath(zoneName), body), Subject::Zone, zoneName, true);
}

void PowerDnsApi::deleteZone(const QString& zoneName) {
    check(send("DELETE", zonePath(zoneName)), Subject::Zone, zoneName, true);
}

void PowerDnsApi::putMetadata(const QString& zoneName, const QString& kind, const QStringList& values) {
    const QJsonObject object{{u"metadata"_s, QJsonArray::fromStringList(values)}};
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // kind becomes part of the path as given, so it must be a name that needs no escaping there.
    // The values travel in the body, as in {"metadata":["a","b"]}.
    check(send("PUT", zonePath(zoneName) + u"/metadata/"_s + kind, body), Subject::Zone, zoneName, true);
}

void PowerDnsApi::deleteMetadata(const QString& zoneName, const QString& kind) {
    check(send("DELETE", zonePath(zoneName) + u"/metadata/"_s + kind), Subject::Zone, zoneName, true);
}

QJsonObject PowerDnsApi::getZoneSettings(const QString& zoneName) {
    const HttpResponse response = send("GET", zonePath(zoneName) + u"?rrsets=false"_s);
    check(response, Subject::Zone, zoneName);
    const QJsonDocument document = parse(response);
    // A JSON object alone is not enough: the name shows that the answer describes a zone.
    if (!document.isObject() || !document.object().value(u"name"_s).isString()) {
        throw api::ApiError(
            tr("The server's answer for the zone %1 could not be read: it is not the expected JSON zone.")
                .arg(zoneName));
    }
    return document.object();
}

std::optional<QJsonArray> PowerDnsApi::findRRsets(const QString& zoneName, const QString& name, const QString& type) {
    const HttpResponse response = send("GET", zonePath(zoneName) + rrsetQuery(name, type));
    // Must come before check, which would throw for this 404. A 404 that is not in the API's own
    // form still goes to check and is reported as a wrong address. An empty array, unlike nullopt,
    // means that the zone exists without such records.
    if (response.status == 404 && isApiError(response)) {
        return std::nullopt;
    }
    check(response, Subject::Zone, zoneName);
    const QJsonValue rrsets = parse(response).object().value(u"rrsets"_s);
    if (!rrsets.isArray()) {
        throw api::ApiError(
            tr("The server's answer for the zone %1 could not be read: it is not the expected JSON zone.")
                .arg(zoneName));
    }
    return rrsets.toArray();
}

void PowerDnsApi::rectifyZone(const QString& zoneName) {
    // Sent with an empty body, and marked as whole-zone work because the server goes through all
    // of the zone's records.
    check(send("PUT", zonePath(zoneName) + u"/rectify"_s, {}, Work::WholeZone), Subject::Zone, zoneName, true);
}

QJsonArray PowerDnsApi::listCryptoKeys(const QString& zoneName) {
    const HttpResponse response = send("GET", zonePath(zoneName) + u"/cryptokeys"_s);
    check(response, Subject::Zone, zoneName);
    const QJsonDocument document = parse(response);
    if (!document.isArray()) {
        throw api::ApiError(
            tr("The server's DNSSEC keys of the zone %1 could not be read: they are not the expected JSON list.")
                .arg(zoneName));
    }
    return document.array();
}

QJsonObject PowerDnsApi::createCryptoKey(const QString& zoneName, const QJsonObject& key) {
    const QByteArray body = QJsonDocument(key).toJson(QJsonDocument::Compact);
    const HttpResponse response = send("POST", zonePath(zoneName) + u"/cryptokeys"_s, body);
    check(response, Subject::Zone, zoneName, true);
    QJsonObject made = parse(response).object();
    made.remove(u"privatekey"_s);  // the component never holds a private key longer than it takes to send it
    // Qt holds JSON numbers as doubles, hence the test. The server has already reported success by
    // now, so the key may well exist: the outcome is Unconfirmed, not a plain failure. An answer
    // that is not an object arrives here empty and fails the same test.
    if (!made.value(u"id"_s).isDouble()) {
        throw api::ApiError(
            tr("The server made a DNSSEC key for the zone %1 but its answer could not be read: it names no key.")
                .arg(zoneName),
            api::ApiError::Outcome::Unconfirmed);
    }
    return made;
}

void PowerDnsApi::putCryptoKey(const QString& zoneName, qint32 keyId, bool active, bool published) {
    const QJsonObject flags{{u"active"_s, active}, {u"published"_s, published}};
    const QByteArray body = QJsonDocument(flags).toJson(QJsonDocument::Compact);
    // Subject::CryptoKey and the id make check report a 404 from the API as a key that is gone,
    // with the outcome Conflict, instead of a missing zone.
    check(send("PUT", zonePath(zoneName) + u"/cryptokeys/"_s + QString::number(keyId), body), Subject::CryptoKey,
          zoneName, true, keyId);
}

void PowerDnsApi::deleteCryptoKey(const QString& zoneName, qint32 keyId) {
    check(send("DELETE", zonePath(zoneName) + u"/cryptokeys/"_s + QString::number(keyId)), Subject::CryptoKey, zoneName,
          true, keyId);
}

// Returns the response whatever its HTTP status, so each caller has to pass it to check or deal
// with the status itself. path must start with a slash and be encoded already.
HttpResponse PowerDnsApi::send(const QByteArray& method, const QString& path, const QByteArray& body, Work work) {
    HttpRequest request;
    request.slowStart = work == Work::WholeZone;
    request.method = method;
    request.url = m_address.apiBaseUrl() + path;
    request.peer = m_address.hostAndPort();
    request.headers = {"X-API-Key: " + m_apiKey.toUtf8(), "Accept: application/json"};
    // Requests without a body, such as GET and DELETE, name no content type.
    if (!body.isEmpty()) {
        request.headers << "Content-Type: application/json";
    }
    request.body = body;
    return HttpClient::perform(request);
}

// Explains a connection that breaks while a large body is on its way. A response that does arrive
// is returned unjudged, for checkLarge to look at.
HttpResponse PowerDnsApi::sendLarge(const QByteArray& method, const QString& path, const QByteArray& body) {
    try {
        // The server checks the whole zone after a change (and rectifies it) before it answers.
        return send(method, path, body, Work::WholeZone);
    } catch (const api::ApiError& error) {
        // The server may close the connection on a body above its limit before it has read all of it: not so when
        // it was never reached, or when the call was given up here.
        if (body.size() <= DefaultBodyLimit || error.kind() != api::ApiError::Kind::Failed) {
            // Passes the same exception on, with its own type and outcome. A 1 MB body that fails
            // ends here, while a 3 MB body whose error is of kind Failed gets the message below.
            throw;
        }
        throw api::ApiError(
            u"The server stopped taking the request (%1): it holds %2 MB of changes, more than the "
            "server takes at once (2 MB unless its webserver-max-bodysize says otherwise). Save "
            "fewer changes at a time."_s.arg(error.message(), megabytes(body.size())),
            api::ApiError::Outcome::Refused);
    }
}

// Meant for writes only, as it calls check with write set. A body of exactly 2097152 bytes is not
// above the limit, so its 400 is reported with the server's own text like any other refusal.
void PowerDnsApi::checkLarge(const HttpResponse& response, Subject subject, const QString& zoneName,
                             qint64 bodySize) const {
    // The server answers a body above its limit (webserver-max-bodysize, 2 MB unless set) with a bare 400.
    if ((response.status == 400 || response.status == 413) && bodySize > DefaultBodyLimit) {
        throw api::ApiError(
            u"The server refused the request (%1): it holds %2 MB of changes, more than the server "
            "takes at once (2 MB unless its webserver-max-bodysize says otherwise). Save fewer "
            "changes at a time."_s.arg(serverErrorText(response), megabytes(bodySize)),
            api::ApiError::Outcome::Refused);
    }
    check(response, subject, zoneName, true);
}

// Returns for a 2xx status and throws for all others. The order of the tests matters: the 404s of
// a zone or a key come before the general 404, and that one before the rest of the 4xx range,
// since each later test would also match the earlier cases. keyId is used only with
// Subject::CryptoKey.
void PowerDnsApi::check(const HttpResponse& response, Subject subject, const QString& zoneName, bool write,
                        qint32 keyId) const {
    const long status = response.status;
    if (status >= 200 && status < 300) {
        return;
    }
    const QString serverText = serverErrorText(response);
    const QString peer = m_address.hostAndPort();
    if (status == 401 || status == 403) {
        throw api::ApiError(u"The server at %1 refused access: the password (API key) is wrong (HTTP %2)."_s.arg(
            peer, QString::number(status)));
    }
    // The API says 404 for a missing zone in its own JSON form; a web page or bare text comes from something else
    // at that address (a gateway that cannot reach the server, another program).
    if (status == 404 && subject == Subject::Zone && isApiError(response)) {
        throw api::ApiError(u"The zone %1 does not exist on the server."_s.arg(zoneName));
    }
    // The server says the same for a missing key as for a missing zone; the caller read both just before.
    if (status == 404 && subject == Subject::CryptoKey && isApiError(response)) {
        throw api::ApiError(
            tr("The DNSSEC key %1 of the zone %2 is no longer on the server.").arg(QString::number(keyId), zoneName),
            api::ApiError::Outcome::Conflict);
    }
    // Takes the 404s left over: those of calls not about an existing zone or key, and those
    // without the API's error form.
    if (status == 404) {
        throw api::ApiError(
            u"The server at %1 offers no PowerDNS API at this address: it answered HTTP 404 with \"%2\"."_s.arg(
                peer, serverText));
    }
    // A write the server turned down was not carried out, and would be turned down again as it stands.
    const auto refused = write ? api::ApiError::Outcome::Refused : api::ApiError::Outcome::NotSaved;
    // A 409 for any other subject falls through to the general 4xx message.
    if (status == 409 && subject == Subject::NewZone) {
        throw api::ApiError(u"The zone %1 already exists on the server (%2)."_s.arg(zoneName, serverText), refused);
    }
    if (status >= 400 && status < 500) {
        throw api::ApiError(u"The server refused the request: %1"_s.arg(serverText), refused);
    }
    const QString failed =
        u"The server failed to carry out the request (HTTP %1): %2"_s.arg(QString::number(status), serverText);
    if (status >= 500 && status < 600) {
        throw TransientFailure(failed);  // such as a database locked by another write: the request may pass later
    }
    // Reached by statuses outside 200 to 599 and by redirects (3xx). They are not thrown as
    // TransientFailure, as nothing suggests that a repeat would help.
    throw api::ApiError(failed);
}

// Checks the syntax only. Whether the document is the list or object a call needs is left to the
// caller.
QJsonDocument PowerDnsApi::parse(const HttpResponse& response) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw api::ApiError(
            u"The server's answer could not be read: it is not the expected JSON (%1 at byte %2)."_s.arg(
                error.errorString(), QString::number(error.offset)));
    }
    return document;
}

bool PowerDnsApi::isApiError(const HttpResponse& response) {
    // A body that is not JSON gives a null document, which is no object, so a web page or an empty
    // body yields false without an error.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    return document.isObject() && document.object().value(u"error"_s).isString();
}

// Finds the best text to quote, in this order: the API's error field, the words of the body, the
// bare status. The result is never empty, so messages can quote it without a check.
QString PowerDnsApi::serverErrorText(const HttpResponse& response) {
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    QString text = document.isObject() ? document.object().value(u"error"_s).toString() : QString();
    if (text.isEmpty()) {
        // Only the first 3200 bytes are decoded, which bounds the work on a long page and still
        // leaves room for markup that is removed below.
        text = QString::fromUtf8(response.body.left(MaxQuotedServerText * 8));
        // A web page (from a gateway, say) reads better as its words.
        if (text.trimmed().startsWith(u'<')) {
            static const QRegularExpression tags(u"<[^>]*>"_s);
            // A blank takes the place of each tag so that words don't run together:
            // <h1>Bad</h1><p>Gateway</p> ends up as "Bad Gateway" once simplified has merged the
            // blanks.
            text.replace(tags, u" "_s);
        }
        text = text.simplified();
    }
    if (text.isEmpty()) {
        text = u"HTTP status %1"_s.arg(response.status);
    }
    // Applies to the API's own error text too. With the three dots the result has at most 403
    // characters.
    if (text.size() > MaxQuotedServerText) {
        text = text.left(MaxQuotedServerText) + u"..."_s;
    }
    return text;
}

}  // namespace component
