/*
 * Runs a real pdns_server once for the whole class, resets its zone before each test row, and
 * drives writes through a PowerDnsConnection. Results are judged by a second route: apiStates and
 * apiSetting ask the server's HTTP API directly, so a mistake in the component's own reading
 * cannot hide itself. A typical test reads the states, writes, reads again, then drains the
 * connection's list of applied changes and compares. That list is shared by all writes of a
 * connection and emptied by taking it, so a test must take a save's change before the next write
 * if it wants to count one.
 */
#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/BatchRRsetReader.h"
#include "component/zone/WriteRetry.h"
#include "fixtures/FaultProxy.h"

#include <QMap>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace componenttest;

// The journal's side of the component against a real pdns_server: each write is told with the RRsets as the API
// showed them just before and just after it; RRsets are read as the server holds them; and RRsets written to given
// states (undo, redo, revert) land exactly, with the serial only ever moving forward, or are refused, with nothing
// written, when the server no longer holds what was expected.
class TestComponentChanges : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test, so the server and the connection are shared
    // by all tests below.
    void initTestCase();
    // Qt Test runs this before each test function and, for one with a _data function, before each
    // of its rows. Tests may therefore delete or alter the zone freely.
    void init();

    void eachWriteIsToldWithTheStatesTheApiShowed_data();
    void eachWriteIsToldWithTheStatesTheApiShowed();
    void zoneMadeOrDeletedIsToldWhole_data();
    void zoneMadeOrDeletedIsToldWhole();
    void deleteThatCannotReadTheZoneDeletesNothing();
    void readRRsetsShowsWhatTheServerHolds_data();
    void readRRsetsShowsWhatTheServerHolds();
    void inverseOfAChangeRestoresTheRRsets_data();
    void inverseOfAChangeRestoresTheRRsets();
    void changeByAnotherWriterIsAConflictWithNothingWritten();
    void overwriteWritesWhateverTheServerHolds();
    void settingsAreTakenBackUnderTheSameRules_data();
    void settingsAreTakenBackUnderTheSameRules();
    void deletedZoneIsMadeAgainAsItWas();
    void zoneIsNotDeletedWhileItHoldsMoreThanExpected();
    void zoneThatExistsIsNotMadeAgain();
    void writeMeetingAFaultTellsWhatWasHeld_data();
    void writeMeetingAFaultTellsWhatWasHeld();

private:
    using States = QMap<QString, api::RRsetState>;  // by "name type", names without the final dot

    // Every RRset of the zone as the API lists it; empty when the server has no such zone.
    States apiStates(const QString& zone) const;
    // The serial in the zone's SOA record, or 0 when the server has no such zone.
    quint32 apiSerial(const QString& zone) const;
    // Drains the connection's list and returns its one change. With none or several it warns and
    // returns an empty change, on which the caller's own comparisons then fail.
    api::AppliedChange takeOne();
    // The entry for a "name type" key, or null. The pointer leads into the change passed in, so
    // that change must outlive it.
    static const api::RRsetChange* find(const api::AppliedChange& change, const QString& key);
    // The writes that take a change back: each RRset expected as it was after, wanted as it was before.
    static std::vector<api::RRsetWrite> inverseOf(const api::AppliedChange& change);
    // The same for the zone's settings: a comment saved from nothing to "ours" gives a write that
    // expects "ours" and wants an empty value.
    static std::vector<api::SettingWrite> inverseSettingsOf(const api::AppliedChange& change);
    // A setting of the zone as the API lists it; empty when not set.
    QString apiSetting(const QString& kind) const;
    // A save through a zone object: make() changes the zone as read, then UpdateZone.
    void save(const std::function<void(const std::shared_ptr<api::_Zone>&)>& make);

    // Declared before the connection, so it is destroyed after it: members go in reverse order of
    // declaration.
    PdnsServer m_server;
    std::shared_ptr<component::PowerDnsConnection> m_connection;
    const QString m_zone = u"chg.test"_s;
};

namespace {

// Eight records in six RRsets: SOA, NS, ns1 A, www A, mail MX and txt TXT. www and mail hold two
// records each, so tests can change one record and check that its neighbour in the RRset survives.
// The import row replaces a line of this text literally, so the spacing inside the lines matters.
const QString ChangeZone =
    uR"($TTL 3600
@      IN SOA ns1.chg.test. hostmaster.chg.test. 2024010101 10800 3600 604800 300
@      IN NS  ns1.chg.test.
ns1    IN A   192.0.2.1
www    300 IN A 192.0.2.10
www    300 IN A 192.0.2.11
mail   IN MX  10 mx1.chg.test.
mail   IN MX  20 mx2.chg.test.
txt    IN TXT "hello"
)"_s;

QString keyOf(const QString& name, const QString& type) {
    return name + u' ' + type;
}

// Body of a PATCH on a zone, the way tests play another writer: what is sent like this never
// passes through the connection and so is never told by it.
QByteArray patchOf(const QJsonArray& rrsets) {
    return QJsonDocument(QJsonObject{{u"rrsets"_s, rrsets}}).toJson(QJsonDocument::Compact);
}

// One RRset for patchOf, replacing whatever records the server has under that name and type. The
// name is given without the final dot, which is added here because the API wants absolute names.
QJsonObject replaceOf(const QString& name, const QString& type, int ttl, const QStringList& records,
                      const QString& comment = {}) {
    QJsonArray list;
    for (const QString& record : records) {
        const bool off = record.endsWith(u" off"_s);
        list.append(QJsonObject{{u"content"_s, off ? record.chopped(4) : record}, {u"disabled"_s, off}});
    }
    QJsonObject rrset{{u"name"_s, QString(name + u'.')},
                      {u"type"_s, type},
                      {u"ttl"_s, ttl},
                      {u"changetype"_s, u"REPLACE"_s},
                      {u"records"_s, list}};
    // With no comment given, the member is left out of the request altogether instead of being
    // sent as an empty list, which would tell the server to delete the comments.
    if (!comment.isEmpty()) {
        rrset.insert(u"comments"_s, QJsonArray{QJsonObject{{u"content"_s, comment}, {u"account"_s, QString()}}});
    }
    return rrset;
}

QString describe(const api::RRsetState& state) {
    if (!state.exists) {
        return u"(none)"_s;
    }
    QStringList records;
    for (const api::RRsetState::Record& record : state.records) {
        records << record.content + (record.disabled ? u" off"_s : QString());
    }
    // The order of records within an RRset has no meaning in DNS, so two states that differ in it
    // alone must describe alike.
    records.sort();
    // Records and comment go in through one two-argument arg(), which fills both places in a
    // single pass. With separate calls, a percent sign and digit inside a TXT record could be
    // taken for a placeholder.
    return u"ttl %1 [%2] comment \"%3\""_s.arg(state.ttl).arg(records.join(u", "_s), state.comment);
}

// Describes an SOA with its serial set to 0. Undoing a change or making a zone again restores the
// other fields but moves the serial on, so the original and restored SOA can be compared only in
// this way.
QString soaWithoutSerial(const api::RRsetState& state) {
    api::RRsetState copy = state;
    if (!copy.records.empty()) {
        QStringList fields = copy.records.front().content.split(u' ');
        // SOA content has seven fields: name server, mailbox, serial, refresh, retry, expire and
        // minimum. Content of another length is left as it is, so it shows up in the comparison.
        if (fields.size() == 7) {
            fields[2] = u"0"_s;
        }
        copy.records.front().content = fields.join(u' ');
    }
    return describe(copy);
}

}  // namespace

void TestComponentChanges::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    m_connection = connectTo(m_server);
}

void TestComponentChanges::init() {
    QString error;
    // Removes what zoneMadeOrDeletedIsToldWhole may have made in an earlier row. Mostly there is
    // no such zone, so the outcome of the command is not looked at.
    m_server.pdnsutil({u"delete-zone"_s, u"made.test"_s});
    // The zone is missing after a test that deleted it and has to exist before its contents are
    // loaded below.
    if (apiStates(m_zone).isEmpty()) {
        m_server.pdnsutil({u"create-zone"_s, m_zone});
    }
    QVERIFY2(m_server.loadZone(m_zone, ChangeZone, u"0"_s, &error), qPrintable(error));
    // set-meta with a kind and no value clears that kind. Without this, the DEFAULT set by a
    // "serial raised by the server" row, or a comment and default TTL left by a settings test,
    // would carry over into the next test.
    for (const QString& kind :
         {u"SOA-EDIT-API"_s, component::PowerDnsNaming::commentKind(), component::PowerDnsNaming::defaultTtlKind()}) {
        m_server.pdnsutil({u"set-meta"_s, m_zone, kind});
    }
    // Throws away changes an earlier test left untaken, for instance after failing halfway.
    // takeOne() counts on starting from an empty list.
    m_connection->TakeAppliedChanges();
}

// Asks the HTTP API directly, past m_connection, and builds the states from the JSON. The result
// is a QMap, so its keys come out sorted and two readings can be compared with keys() or as a
// whole.
TestComponentChanges::States TestComponentChanges::apiStates(const QString& zone) const {
    component::HttpRequest request;
    request.method = "GET";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + zone + u'.';
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8()};
    const component::HttpResponse response = component::HttpClient::perform(request);
    States states;
    // A zone the server does not know is answered with an error status, which becomes an empty
    // map. Tests use isEmpty() on it to mean that the zone does not exist.
    if (response.status != 200) {
        return states;
    }
    const QJsonDocument answer = QJsonDocument::fromJson(response.body);
    for (const QJsonValue& rrset : answer[u"rrsets"_s].toArray()) {
        api::RRsetState state;
        state.ttl = rrset[u"ttl"_s].toInt();
        QStringList comments;
        for (const QJsonValue& comment : rrset[u"comments"_s].toArray()) {
            comments << comment[u"content"_s].toString();
        }
        // An RRset may carry several comments in the API, while a state has one string, so they
        // are joined by line breaks.
        state.comment = comments.join(u'\n');
        for (const QJsonValue& record : rrset[u"records"_s].toArray()) {
            state.records.push_back({record[u"content"_s].toString(), record[u"disabled"_s].toBool()});
        }
        // An RRset counts as existing when it has records, disabled ones included. One listed
        // without records is left out of the map, so that looking it up gives the same as an RRset
        // never listed.
        state.exists = !state.records.empty();
        if (state.exists) {
            states.insert(keyOf(rrset[u"name"_s].toString().chopped(1), rrset[u"type"_s].toString()), state);
        }
    }
    return states;
}

quint32 TestComponentChanges::apiSerial(const QString& zone) const {
    // value() gives a default state without records when the zone or its SOA is absent, and the
    // next line turns that into 0.
    const api::RRsetState soa = apiStates(zone).value(keyOf(zone, u"SOA"_s));
    // Field 2, counted from 0, is the serial: "ns1.chg.test. hostmaster.chg.test. 2024010101 10800
    // ..." gives 2024010101, which still fits into 32 unsigned bits.
    return soa.records.empty() ? 0 : soa.records.front().content.section(u' ', 2, 2).toUInt();
}

api::AppliedChange TestComponentChanges::takeOne() {
    std::vector<api::AppliedChange> changes = m_connection->TakeAppliedChanges();
    if (changes.size() != 1) {
        // A warning and an empty change are used because QVERIFY and QCOMPARE leave the function
        // with a plain return, which does not compile in one that returns a value.
        qWarning("%d changes told, one expected", static_cast<int>(changes.size()));
        return {};
    }
    return changes.front();
}

const api::RRsetChange* TestComponentChanges::find(const api::AppliedChange& change, const QString& key) {
    for (const api::RRsetChange& rrset : change.rrsets) {
        if (keyOf(rrset.name, rrset.type) == key) {
            return &rrset;
        }
    }
    return nullptr;
}

std::vector<api::SettingWrite> TestComponentChanges::inverseSettingsOf(const api::AppliedChange& change) {
    std::vector<api::SettingWrite> writes;
    for (const api::SettingChange& setting : change.settings) {
        // The order is kind, expected, wanted, overwrite. What the change left behind is expected
        // to be there still, and what it found is wanted back.
        writes.push_back({setting.kind, setting.after, setting.before, false});
    }
    return writes;
}

// Reads the zone's metadata directly from the API, past the connection. If a kind has several
// values the first is returned; a kind that is missing or has no values gives an empty string, the
// same as a failed request.
QString TestComponentChanges::apiSetting(const QString& kind) const {
    component::HttpRequest request;
    request.method = "GET";
    request.url = m_server.apiBaseUrl() + u"/zones/"_s + m_zone + u"./metadata"_s;
    request.headers = {"X-API-Key: " + m_server.apiKey().toUtf8()};
    const component::HttpResponse response = component::HttpClient::perform(request);
    for (const QJsonValue& item : QJsonDocument::fromJson(response.body).array()) {
        const QJsonArray values = item[u"metadata"_s].toArray();
        if (item[u"kind"_s].toString() == kind && !values.isEmpty()) {
            return values.first().toString();
        }
    }
    return {};
}

std::vector<api::RRsetWrite> TestComponentChanges::inverseOf(const api::AppliedChange& change) {
    std::vector<api::RRsetWrite> writes;
    for (const api::RRsetChange& rrset : change.rrsets) {
        // Swaps the two states: after becomes what is expected, before becomes what is wanted. For
        // an RRset the change added, before does not exist, so the write removes it; for one it
        // removed, the write puts it back.
        writes.push_back({rrset.name, rrset.type, rrset.after, rrset.before, false});
    }
    return writes;
}

// Reads the zone afresh, lets make() edit the object, and sends the result. make() runs before
// this returns, so lambdas passed here may capture the caller's locals by reference, unlike those
// stored in the test rows.
void TestComponentChanges::save(const std::function<void(const std::shared_ptr<api::_Zone>&)>& make) {
    const auto zone = m_connection->GetZone(m_zone);
    make(zone);
    m_connection->UpdateZone(zone, -1);
}

// ---- What each write tells ------------------------------------------------------------------------------------

using Write = std::function<void(api::_Connection&, const QString& zone)>;
// Lets a test column hold a std::function: addColumn and QFETCH carry their values through Qt's
// metatype system.
Q_DECLARE_METATYPE(Write)

void TestComponentChanges::eachWriteIsToldWithTheStatesTheApiShowed_data() {
    QTest::addColumn<Write>("write");
    QTest::addColumn<QStringList>("touched");   // the RRsets the change names, "name type"
    QTest::addColumn<QStringList>("settings");  // "kind|before|after"

    // Finds the zone's item by name, type and, where an RRset has several records, its first
    // value. It captures nothing, so the rows below can copy it.
    const auto itemOf = [](const std::shared_ptr<api::_Zone>& zone, const QString& name, const QString& type,
                           const QString& first = {}) {
        return zone->get_Records()->get_Item(indexOf(zone, name, type, first));
    };
    // Wraps an edit into a whole save: read, edit, UpdateZone. The edit is captured by value
    // because the row is run long after this _data function has returned; the rows that use itemOf
    // capture it by value for the same reason.
    const auto saved = [](std::function<void(const std::shared_ptr<api::_Zone>&)> make) -> Write {
        return [make](api::_Connection& connection, const QString& zone) {
            const auto object = connection.GetZone(zone);
            make(object);
            connection.UpdateZone(object, -1);
        };
    };

    // Changes one of the two www records. The change still names the RRset once, with both records
    // in its states, since RRsets are what is told.
    QTest::newRow("record save") << saved([=](const auto& zone) {
        itemOf(zone, u"www.chg.test"_s, u"A"_s, u"192.0.2.10"_s)->get_Data()->SetValues(sevenFrom({u"192.0.2.20"_s}));
    }) << QStringList{u"www.chg.test A"_s}
                                 << QStringList{};
    // The RRset is not there before the save, so its state before must be the one that does not
    // exist.
    QTest::newRow("add to a new RRset") << saved([](const auto& zone) {
        zone->get_Records()->Add(u"new.chg.test"_s, u"A"_s, sixFrom({u"192.0.2.40"_s}));
    }) << QStringList{u"new.chg.test A"_s}
                                        << QStringList{};
    // txt holds a single record, so removing that record removes the RRset, and its state after
    // must not exist.
    QTest::newRow("remove a whole RRset") << saved([](const auto& zone) {
        zone->get_Records()->Remove(u"txt.chg.test"_s, u"TXT"_s, sixFrom({u"hello"_s}));
    }) << QStringList{u"txt.chg.test TXT"_s}
                                          << QStringList{};
    QTest::newRow("TTL change") << saved([=](const auto& zone) {
        itemOf(zone, u"mail.chg.test"_s, u"MX"_s)->put_Ttl(600);
    }) << QStringList{u"mail.chg.test MX"_s}
                                << QStringList{};
    QTest::newRow("comment change") << saved([=](const auto& zone) {
        itemOf(zone, u"mail.chg.test"_s, u"MX"_s)->put_Comments(u"relays"_s);
    }) << QStringList{u"mail.chg.test MX"_s}
                                    << QStringList{};
    // Two RRsets changed through one UpdateZone must arrive as one change with two entries, not as
    // two changes.
    QTest::newRow("records of two RRsets in one save") << saved([=](const auto& zone) {
        itemOf(zone, u"www.chg.test"_s, u"A"_s)->put_Disabled(1);
        zone->get_Records()->Add(u"mail.chg.test"_s, u"MX"_s, sixFrom({u"30"_s, u"mx3.chg.test"_s}));
    }) << QStringList{u"www.chg.test A"_s, u"mail.chg.test MX"_s}
                                                       << QStringList{};
    // The name server is a field of the SOA record, so it is told as an RRset. The zone's comment
    // and default TTL are metadata and are told as settings. The part between the two bars is
    // empty because init() cleared both kinds.
    QTest::newRow("zone settings") << saved([](const auto& zone) {
        zone->put_NameServer(u"ns2.chg.test"_s);
        zone->put_Comments(u"the test zone"_s);
        zone->put_DefaultTtl(7200);
    }) << QStringList{u"chg.test SOA"_s}
                                   << QStringList{component::PowerDnsNaming::commentKind() + u"||the test zone"_s,
                                                  component::PowerDnsNaming::defaultTtlKind() + u"||7200"_s};
    // Picks one record from each of two RRsets. A TTL belongs to the whole RRset in the states, so
    // the other www record and the other MX get 900 as well.
    QTest::newRow("batch") << Write([](api::_Connection& connection, const QString& zone) {
        const auto object = connection.GetZone(zone);
        api::RecordBatch batch;
        batch.action = api::RecordBatch::Action::SetTtl;
        batch.ttl = 900;
        batch.records = {{u"www.chg.test"_s, u"A"_s, sevenFrom({u"192.0.2.11"_s})},
                         {u"mail.chg.test"_s, u"MX"_s, sevenFrom({u"10"_s, u"mx1.chg.test"_s})}};
        object->ApplyBatch(object->PreviewBatch(batch));
    }) << QStringList{u"www.chg.test A"_s, u"mail.chg.test MX"_s}
                           << QStringList{};
    // Imports the loaded zone text with one www address exchanged and one line added. The four
    // other RRsets that match the file, SOA and NS among them, must not be named in the change.
    QTest::newRow("import") << Write([](api::_Connection& connection, const QString& zone) {
        QString file = ChangeZone;
        file.replace(u"www    300 IN A 192.0.2.11"_s, u"www    300 IN A 192.0.2.12"_s);
        file += u"extra  IN A 192.0.2.50\n"_s;
        const auto object = connection.GetZone(zone);
        object->ApplyImport(object->PreviewImport(file.toUtf8()), 0);
    }) << QStringList{u"www.chg.test A"_s, u"extra.chg.test A"_s}
                            << QStringList{};
}

void TestComponentChanges::eachWriteIsToldWithTheStatesTheApiShowed() {
    QFETCH(Write, write);
    QFETCH(QStringList, touched);
    QFETCH(QStringList, settings);

    // Reads through the same connection that will write, then checks that the list is still empty,
    // so that the one change found later must come from the write.
    m_connection->GetZone(m_zone)->get_Records()->get_Count();  // a read tells nothing
    QCOMPARE(m_connection->TakeAppliedChanges().size(), size_t(0));
    const States before = apiStates(m_zone);
    write(*m_connection, m_zone);
    const States after = apiStates(m_zone);

    const api::AppliedChange change = takeOne();
    QCOMPARE(change.kind, api::AppliedChange::Kind::Records);
    QCOMPARE(change.zone, m_zone);
    QVERIFY(change.when.isValid());
    // Equal counts here, with each expected key found below, mean that nothing else was told. In
    // particular, an SOA whose serial moved with the write must not appear as a changed RRset of
    // its own.
    QCOMPARE(change.rrsets.size(), static_cast<size_t>(touched.size()));
    for (const QString& key : touched) {
        const api::RRsetChange* rrset = find(change, key);
        QVERIFY2(rrset, qPrintable(key));
        // A key missing from the map gives a default state, which describes as "(none)". This
        // covers the rows that add or remove an RRset without a special case.
        QCOMPARE(describe(rrset->before), describe(before.value(key)));
        QCOMPARE(describe(rrset->after), describe(after.value(key)));
        // describe() is there for a readable failure; sameAs() is the component's own comparison
        // and must agree that the states are equal.
        QVERIFY(rrset->before.sameAs(before.value(key)));
        QVERIFY(rrset->after.sameAs(after.value(key)));
    }
    // Compared as a list, so the order counts too: the comment first, then the default TTL.
    QStringList told;
    for (const api::SettingChange& setting : change.settings) {
        told << setting.kind + u'|' + setting.before + u'|' + setting.after;
    }
    QCOMPARE(told, settings);
    QCOMPARE(m_connection->TakeAppliedChanges().size(), size_t(0));  // taken once
}

void TestComponentChanges::zoneMadeOrDeletedIsToldWhole_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("NewZone and UpdateZone") << u"new"_s;
    QTest::newRow("NewZoneFromFile") << u"file"_s;
    QTest::newRow("DeleteZone") << u"delete"_s;
}

void TestComponentChanges::zoneMadeOrDeletedIsToldWhole() {
    QFETCH(QString, how);
    // Deleting works on the prepared zone, which the next init() creates again. Making needs a
    // name that is free, which init() ensures by deleting made.test.
    const QString zone = how == u"delete"_s ? m_zone : u"made.test"_s;
    const States before = apiStates(zone);
    if (how == u"new"_s) {
        // The new zone, the added record and the save must come out as a single ZoneCreated
        // change: takeOne() below accepts no more than one.
        const auto made = m_connection->NewZone(zone, u"ns1.made.test"_s, u"hostmaster@made.test"_s);
        made->get_Records()->Add(u"www.made.test"_s, u"A"_s, sixFrom({u"192.0.2.5"_s}));
        m_connection->UpdateZone(made, -1);
    } else if (how == u"file"_s) {
        QString file = ChangeZone;
        // Replaces the zone name throughout, in the SOA, NS and MX targets too, so that the file
        // fits the new zone.
        file.replace(u"chg.test"_s, u"made.test"_s);
        m_connection->NewZoneFromFile(zone, file.toUtf8());
    } else {
        m_connection->DeleteZone(zone);
    }
    const States after = apiStates(zone);
    const api::AppliedChange change = takeOne();
    QCOMPARE(change.kind,
             how == u"delete"_s ? api::AppliedChange::Kind::ZoneDeleted : api::AppliedChange::Kind::ZoneCreated);
    QCOMPARE(change.zone, zone);
    // The side on which the zone existed. It must match the change RRset by RRset, while the
    // opposite side must be empty both on the server and in the change.
    const States& whole = how == u"delete"_s ? before : after;
    QVERIFY(!whole.isEmpty());
    QVERIFY((how == u"delete"_s ? after : before).isEmpty());
    QCOMPARE(change.rrsets.size(), static_cast<size_t>(whole.size()));
    for (const api::RRsetChange& rrset : change.rrsets) {
        const QString key = keyOf(rrset.name, rrset.type);
        const api::RRsetState& told = how == u"delete"_s ? rrset.before : rrset.after;
        const api::RRsetState& other = how == u"delete"_s ? rrset.after : rrset.before;
        QVERIFY2(whole.contains(key), qPrintable(key));
        QCOMPARE(describe(told), describe(whole.value(key)));
        QVERIFY(!other.exists);
    }
}

void TestComponentChanges::deleteThatCannotReadTheZoneDeletesNothing() {
    // A zone the server does not hold: the read before the delete fails, and so does the delete, telling nothing.
    QVERIFY_THROWS_EXCEPTION(api::ApiError, m_connection->DeleteZone(u"absent.test"_s));
    QCOMPARE(m_connection->TakeAppliedChanges().size(), size_t(0));
    QVERIFY(!apiStates(m_zone).isEmpty());
}

// ---- Reading RRsets -------------------------------------------------------------------------------------------

void TestComponentChanges::readRRsetsShowsWhatTheServerHolds_data() {
    QTest::addColumn<int>("padding");  // RRsets asked for beyond the interesting ones: many are read with the zone
    QTest::newRow("few, read one by one") << 0;
    // With the four RRsets asked for in the test itself, this makes four more than MostReadAlone,
    // which puts the request over the limit.
    QTest::newRow("many, read with the whole zone") << static_cast<int>(component::BatchRRsetReader::MostReadAlone);
}

void TestComponentChanges::readRRsetsShowsWhatTheServerHolds() {
    QFETCH(int, padding);
    // A record out of service, which the server's answer for one RRset leaves out, and a comment.
    QVERIFY(patchZone(
        m_server, m_zone,
        patchOf({replaceOf(u"www.chg.test"_s, u"A"_s, 300, {u"192.0.2.10"_s, u"192.0.2.11 off"_s}, u"web"_s)})));
    // One RRset with a disabled record and a comment, one that does not exist, the SOA, and one
    // asked for in other spelling: capital letters, a final dot and a lower-case type must still
    // find "mail.chg.test MX".
    std::vector<std::pair<QString, QString>> asked{{u"www.chg.test"_s, u"A"_s},
                                                   {u"absent.chg.test"_s, u"A"_s},
                                                   {u"chg.test"_s, u"SOA"_s},
                                                   {u"MAIL.chg.test."_s, u"mx"_s}};
    for (int i = 0; i < padding; ++i) {
        asked.emplace_back(u"pad%1.chg.test"_s.arg(i), u"A"_s);
    }
    const std::vector<api::RRsetState> states = m_connection->ReadRRsets(m_zone, asked);
    const States held = apiStates(m_zone);
    // The answer has one state for each RRset asked for, in the order asked. The checks below rely
    // on that and go by index.
    QCOMPARE(states.size(), asked.size());
    QCOMPARE(describe(states[0]), describe(held.value(u"www.chg.test A"_s)));
    QCOMPARE(states[0].comment, u"web"_s);
    QVERIFY(!states[1].exists);
    QCOMPARE(describe(states[2]), describe(held.value(u"chg.test SOA"_s)));
    QCOMPARE(describe(states[3]), describe(held.value(u"mail.chg.test MX"_s)));
    // The padding names exist nowhere in the zone. They must come back as states that do not
    // exist, not be dropped, or the indexes would shift.
    for (size_t i = 4; i < states.size(); ++i) {
        QVERIFY(!states[i].exists);
    }
    // A missing zone is an error, unlike a missing RRset, which is an ordinary answer.
    QVERIFY_THROWS_EXCEPTION(api::ApiError, m_connection->ReadRRsets(u"absent.test"_s, asked));
}

// ---- Writing RRsets to given states -----------------------------------------------------------------------------

void TestComponentChanges::inverseOfAChangeRestoresTheRRsets_data() {
    QTest::addColumn<bool>("serverRaisesSerial");
    QTest::addColumn<bool>("soaChange");
    QTest::newRow("records, serial raised here") << false << false;
    QTest::newRow("records, serial raised by the server") << true << false;
    QTest::newRow("zone settings, serial raised here") << false << true;
    QTest::newRow("zone settings, serial raised by the server") << true << true;
}

void TestComponentChanges::inverseOfAChangeRestoresTheRRsets() {
    QFETCH(bool, serverRaisesSerial);
    QFETCH(bool, soaChange);
    if (serverRaisesSerial) {
        // Has the server raise the serial itself on changes through the API. In the other rows
        // this kind is cleared, and the check of the serial further down must hold all the same.
        m_server.pdnsutil({u"set-meta"_s, m_zone, u"SOA-EDIT-API"_s, u"DEFAULT"_s});
    }
    const States original = apiStates(m_zone);
    save([&](const std::shared_ptr<api::_Zone>& zone) {
        // Both edits are fields of the SOA, so the change has one RRset. Here the undo has to put
        // the old fields back while still moving the serial forward.
        if (soaChange) {
            zone->put_NameServer(u"ns2.chg.test"_s);
            zone->put_MinimumTtl(600);
            return;
        }
        // The edits cover the different kinds of undo: www has a value, TTL and comment to
        // restore, mail a disabled flag, new.chg.test must be removed again and txt put back. That
        // makes four RRsets.
        const auto www = zone->get_Records()->get_Item(indexOf(zone, u"www.chg.test"_s, u"A"_s, u"192.0.2.10"_s));
        www->get_Data()->SetValues(sevenFrom({u"192.0.2.20"_s}));
        www->put_Ttl(1200);
        www->put_Comments(u"changed"_s);
        zone->get_Records()->get_Item(indexOf(zone, u"mail.chg.test"_s, u"MX"_s, u"20"_s))->put_Disabled(1);
        zone->get_Records()->Add(u"new.chg.test"_s, u"A"_s, sixFrom({u"192.0.2.40"_s}));
        zone->get_Records()->Remove(u"txt.chg.test"_s, u"TXT"_s, sixFrom({u"hello"_s}));
    });
    const api::AppliedChange change = takeOne();
    QCOMPARE(change.rrsets.size(), soaChange ? size_t(1) : size_t(4));
    // Read after the save and before the undo, so the check below shows that the undo itself
    // raises the serial, beyond the value the save had reached.
    const quint32 serialBefore = apiSerial(m_zone);

    const api::RRsetWriteResult result =
        m_connection->WriteRRsets(m_zone, inverseOf(change), {}, api::_Connection::ZoneFate::Keep);
    QVERIFY(result.written);
    QVERIFY(result.conflicts.empty());

    const States restored = apiStates(m_zone);
    // The same set of keys shows that new.chg.test is gone and txt.chg.test is back; the loop then
    // compares the contents.
    QCOMPARE(restored.keys(), original.keys());
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        if (it.key() == u"chg.test SOA"_s) {
            QCOMPARE(soaWithoutSerial(restored.value(it.key())), soaWithoutSerial(it.value()));
        } else {
            QCOMPARE(describe(restored.value(it.key())), describe(it.value()));
        }
    }
    QVERIFY2(apiSerial(m_zone) > serialBefore, "the serial moves forward, never back");
    // The write is told like any other, with the states read just before and after it.
    const api::AppliedChange undo = takeOne();
    QCOMPARE(undo.rrsets.size(), change.rrsets.size());
    // What the caller gets in the result and what the list tells must be the same entries in the
    // same order.
    QCOMPARE(undo.rrsets, result.applied.rrsets);
    for (const api::RRsetChange& rrset : change.rrsets) {
        const api::RRsetChange* back = find(undo, keyOf(rrset.name, rrset.type));
        QVERIFY(back);
        QCOMPARE(describe(back->after), describe(restored.value(keyOf(rrset.name, rrset.type))));
    }
}

void TestComponentChanges::changeByAnotherWriterIsAConflictWithNothingWritten() {
    save([](const std::shared_ptr<api::_Zone>& zone) {
        zone->get_Records()->get_Item(indexOf(zone, u"www.chg.test"_s, u"A"_s))->put_Ttl(1200);
        zone->get_Records()->Add(u"new.chg.test"_s, u"A"_s, sixFrom({u"192.0.2.40"_s}));
    });
    const api::AppliedChange change = takeOne();
    QVERIFY(patchZone(m_server, m_zone,
                      patchOf({replaceOf(u"www.chg.test"_s, u"A"_s, 1200, {u"192.0.2.10"_s, u"192.0.2.99"_s})})));
    // Taken after the other writer's patch, so comparing with it at the end covers the serial as
    // well as the records.
    const States between = apiStates(m_zone);

    const api::RRsetWriteResult result =
        m_connection->WriteRRsets(m_zone, inverseOf(change), {}, api::_Connection::ZoneFate::Keep);
    QVERIFY(!result.written);
    // new.chg.test is still as expected and is no conflict, yet it must not be removed either: one
    // conflict holds back the whole write.
    QCOMPARE(result.conflicts.size(), size_t(1));
    QCOMPARE(result.conflicts.front().name, u"www.chg.test"_s);
    QCOMPARE(result.conflicts.front().type, u"A"_s);
    QCOMPARE(describe(result.conflicts.front().found), describe(between.value(u"www.chg.test A"_s)));
    QCOMPARE(describe(result.conflicts.front().expected), describe(find(change, u"www.chg.test A"_s)->after));
    QCOMPARE(apiStates(m_zone), between);  // nothing of it written, the serial not moved either
    QCOMPARE(m_connection->TakeAppliedChanges().size(), size_t(0));
}

void TestComponentChanges::overwriteWritesWhateverTheServerHolds() {
    save([](const std::shared_ptr<api::_Zone>& zone) {
        zone->get_Records()->get_Item(indexOf(zone, u"www.chg.test"_s, u"A"_s))->put_Ttl(1200);
    });
    const api::AppliedChange change = takeOne();
    QVERIFY(patchZone(m_server, m_zone, patchOf({replaceOf(u"www.chg.test"_s, u"A"_s, 1200, {u"192.0.2.99"_s})})));
    std::vector<api::RRsetWrite> writes = inverseOf(change);
    // The save touched one RRset, so front() is the only write. With the flag set, its expected
    // state no longer stops it.
    writes.front().overwrite = true;

    const api::RRsetWriteResult result =
        m_connection->WriteRRsets(m_zone, writes, {}, api::_Connection::ZoneFate::Keep);
    QVERIFY(result.written);
    QCOMPARE(describe(apiStates(m_zone).value(u"www.chg.test A"_s)),
             describe(find(change, u"www.chg.test A"_s)->before));
    const api::AppliedChange told = takeOne();
    QCOMPARE(told.rrsets.size(), size_t(1));
    QCOMPARE(told.rrsets.front().before.records.size(), size_t(1));  // what it overwrote
}

void TestComponentChanges::settingsAreTakenBackUnderTheSameRules_data() {
    QTest::addColumn<QString>("between");  // the comment another writer sets after the save; empty: none
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("written");
    QTest::newRow("taken back") << QString() << false << true;
    QTest::newRow("changed since: refused") << u"theirs"_s << false << false;
    QTest::newRow("changed since: overwritten") << u"theirs"_s << true << true;
}

// The zone's comment and default TTL go back like RRsets: compared just before, written, read back, told.
void TestComponentChanges::settingsAreTakenBackUnderTheSameRules() {
    QFETCH(QString, between);
    QFETCH(bool, overwrite);
    QFETCH(bool, written);
    const QString comment = component::PowerDnsNaming::commentKind();
    const QString defaultTtl = component::PowerDnsNaming::defaultTtlKind();
    // Both settings start out empty, so taking them back means removing them.
    save([](const std::shared_ptr<api::_Zone>& zone) {
        zone->put_Comments(u"ours"_s);
        zone->put_DefaultTtl(7200);
    });
    const api::AppliedChange change = takeOne();
    QCOMPARE(change.settings.size(), size_t(2));
    if (!between.isEmpty()) {
        // Changes the comment alone. The default TTL still matches what is expected, which lets
        // the refused row show that it is held back together with the comment.
        m_server.pdnsutil({u"set-meta"_s, m_zone, comment, between});
    }
    std::vector<api::SettingWrite> writes = inverseSettingsOf(change);
    for (api::SettingWrite& write : writes) {
        write.overwrite = overwrite;
    }
    const States before = apiStates(m_zone);
    // Read after the other writer's change, so a higher serial later can only come from the write
    // under test.
    const quint32 serialBefore = apiSerial(m_zone);

    const api::RRsetWriteResult result =
        m_connection->WriteRRsets(m_zone, {}, writes, api::_Connection::ZoneFate::Keep);
    QCOMPARE(result.written, written);
    if (!written) {
        QCOMPARE(result.settingConflicts.size(), size_t(1));
        QCOMPARE(result.settingConflicts.front().kind, comment);
        QCOMPARE(result.settingConflicts.front().expected, u"ours"_s);
        QCOMPARE(result.settingConflicts.front().found, between);
        QCOMPARE(apiSetting(comment), between);  // nothing written: neither setting, nor the serial
        QCOMPARE(apiSetting(defaultTtl), u"7200"_s);
        QCOMPARE(apiStates(m_zone), before);
        QCOMPARE(m_connection->TakeAppliedChanges().size(), size_t(0));
        return;
    }
    QCOMPARE(apiSetting(comment), QString());
    QCOMPARE(apiSetting(defaultTtl), QString());
    // No RRsets were passed to this write, and the serial has to rise nevertheless.
    QVERIFY2(apiSerial(m_zone) > serialBefore, "a change of settings raises the serial as a save does");
    const api::AppliedChange told = takeOne();
    QCOMPARE(told.settings, result.applied.settings);
    QCOMPARE(told.settings.size(), size_t(2));
    for (const api::SettingChange& setting : told.settings) {
        // The state before is what the server held, not what was expected: "ours" when nobody
        // interfered, "theirs" in the overwritten row, and 7200 for the default TTL in both.
        QCOMPARE(setting.before, setting.kind == comment ? (between.isEmpty() ? u"ours"_s : between) : u"7200"_s);
        QCOMPARE(setting.after, QString());
    }
}

void TestComponentChanges::deletedZoneIsMadeAgainAsItWas() {
    // A disabled record and a comment are things a plain zone file would lose, so the zone gets
    // both before it is deleted and made again.
    QVERIFY(patchZone(
        m_server, m_zone,
        patchOf({replaceOf(u"www.chg.test"_s, u"A"_s, 300, {u"192.0.2.10"_s, u"192.0.2.11 off"_s}, u"web"_s)})));
    const QString comment = component::PowerDnsNaming::commentKind();
    const QString defaultTtl = component::PowerDnsNaming::defaultTtlKind();
    m_server.pdnsutil({u"set-meta"_s, m_zone, comment, u"kept"_s});
    m_server.pdnsutil({u"set-meta"_s, m_zone, defaultTtl, u"900"_s});
    const States original = apiStates(m_zone);
    const quint32 serial = apiSerial(m_zone);
    std::vector<api::RRsetWrite> deletion;
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        // The key is split back into name and type. Each RRset is expected as it stands and wanted
        // as the empty state, which means gone.
        deletion.push_back({it.key().section(u' ', 0, 0), it.key().section(u' ', 1), it.value(), {}, false});
    }
    // No settings are passed, yet the change must still tell the comment and default TTL that went
    // with the zone, since making it again depends on them.
    api::RRsetWriteResult result = m_connection->WriteRRsets(m_zone, deletion, {}, api::_Connection::ZoneFate::Delete);
    QVERIFY(result.written);
    QVERIFY(apiStates(m_zone).isEmpty());
    const api::AppliedChange deleted = takeOne();
    QCOMPARE(deleted.kind, api::AppliedChange::Kind::ZoneDeleted);
    QCOMPARE(deleted.rrsets.size(), static_cast<size_t>(original.size()));
    QCOMPARE(deleted.settings, (std::vector<api::SettingChange>{{comment, u"kept"_s, {}}, {defaultTtl, u"900"_s, {}}}));

    std::vector<api::RRsetWrite> creation;
    for (const api::RRsetChange& rrset : deleted.rrsets) {
        // The inverse of the deletion: each RRset is expected not to exist and wanted as it was.
        creation.push_back({rrset.name, rrset.type, rrset.after, rrset.before, false});
    }
    result =
        m_connection->WriteRRsets(m_zone, creation, inverseSettingsOf(deleted), api::_Connection::ZoneFate::Create);
    QVERIFY(result.written);
    QCOMPARE(apiSetting(comment), u"kept"_s);
    QCOMPARE(apiSetting(defaultTtl), u"900"_s);
    const States remade = apiStates(m_zone);
    QCOMPARE(remade.keys(), original.keys());
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        if (it.key() == u"chg.test SOA"_s) {
            QCOMPARE(soaWithoutSerial(remade.value(it.key())), soaWithoutSerial(it.value()));
        } else {
            QCOMPARE(describe(remade.value(it.key())), describe(it.value()));
        }
    }
    // The new zone must start above the serial of the deleted one. A secondary that still has the
    // old copy compares serials and would not fetch a zone whose serial is the same or lower.
    QVERIFY(apiSerial(m_zone) > serial);
    const api::AppliedChange created = takeOne();
    QCOMPARE(created.kind, api::AppliedChange::Kind::ZoneCreated);
    QCOMPARE(created.rrsets.size(), static_cast<size_t>(original.size()));
    QCOMPARE(created.settings, (std::vector<api::SettingChange>{{comment, {}, u"kept"_s}, {defaultTtl, {}, u"900"_s}}));
    // Later changes raise the serial on the server, as for every zone the client makes.
    const quint32 remadeSerial = apiSerial(m_zone);
    save([](const std::shared_ptr<api::_Zone>& zone) {
        zone->get_Records()->Add(u"late.chg.test"_s, u"A"_s, sixFrom({u"192.0.2.60"_s}));
    });
    QVERIFY(apiSerial(m_zone) > remadeSerial);
}

void TestComponentChanges::zoneIsNotDeletedWhileItHoldsMoreThanExpected() {
    // Read before the other writer adds an RRset, so the deletion knows of six RRsets while the
    // server holds seven.
    const States original = apiStates(m_zone);
    std::vector<api::RRsetWrite> deletion;
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        deletion.push_back({it.key().section(u' ', 0, 0), it.key().section(u' ', 1), it.value(), {}, false});
    }
    QVERIFY(patchZone(m_server, m_zone, patchOf({replaceOf(u"late.chg.test"_s, u"A"_s, 300, {u"192.0.2.70"_s})})));
    const api::RRsetWriteResult result =
        m_connection->WriteRRsets(m_zone, deletion, {}, api::_Connection::ZoneFate::Delete);
    QVERIFY(!result.written);
    // The conflict is an RRset the deletion does not list at all. Finding it takes a comparison
    // with the whole zone; checking the listed RRsets alone would pass and late.chg.test would be
    // lost.
    QCOMPARE(result.conflicts.size(), size_t(1));
    QCOMPARE(result.conflicts.front().name, u"late.chg.test"_s);
    QVERIFY(!result.conflicts.front().expected.exists);
    QVERIFY(result.conflicts.front().found.exists);
    // The zone is still there, with the original RRsets and the added one.
    QCOMPARE(apiStates(m_zone).size(), original.size() + 1);
    QCOMPARE(m_connection->TakeAppliedChanges().size(), size_t(0));
}

void TestComponentChanges::zoneThatExistsIsNotMadeAgain() {
    const States original = apiStates(m_zone);
    std::vector<api::RRsetWrite> creation;
    for (auto it = original.cbegin(); it != original.cend(); ++it) {
        // Expects nothing and wants the present state. Though the wanted contents equal what the
        // server holds, making the zone must still be refused.
        creation.push_back({it.key().section(u' ', 0, 0), it.key().section(u' ', 1), {}, it.value(), false});
    }
    const api::RRsetWriteResult result =
        m_connection->WriteRRsets(m_zone, creation, {}, api::_Connection::ZoneFate::Create);
    QVERIFY(!result.written);
    // Since none of the RRsets was expected to exist, each of them is reported: six for this zone.
    QCOMPARE(result.conflicts.size(), creation.size());
    QCOMPARE(apiStates(m_zone), original);
    QCOMPARE(m_connection->TakeAppliedChanges().size(), size_t(0));
}

// ---- Writes that meet a fault on the way: what the server was seen to hold is told, and only that -------------

Q_DECLARE_METATYPE(FaultProxy::Fault)

void TestComponentChanges::writeMeetingAFaultTellsWhatWasHeld_data() {
    // "save" (a record's TTL and the zone's comment), "rrsets" (the inverse of a TTL's save) or "rrsets and comment"
    // (the inverse of a save of both)
    QTest::addColumn<QString>("write");
    // Method and path part select the request that meets the fault. An empty path part leaves the
    // choice to the method.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("pathPart");
    QTest::addColumn<FaultProxy::Fault>("fault");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("told");  // RRsets, then settings kinds, of the change told; empty: none told
    using F = FaultProxy::Fault;
    const QString comment = component::PowerDnsNaming::commentKind();
    // The request gets through and its answer does not. The save must find out that the server
    // holds the records, go on to the comment, and end without an error.
    QTest::newRow("save: answer to the records lost, the server holds them")
        << u"save"_s << QByteArray("PATCH") << QByteArray() << F::ResetAfterForward << false
        << QStringList{u"www.chg.test A"_s, comment};
    // The comment is sent by PUT to the metadata after the records. The save fails, but the
    // records are already on the server and have to be told, without the comment.
    QTest::newRow("save: the comment lost after the records were held")
        << u"save"_s << QByteArray("PUT") << QByteArray("/metadata/") << F::Drop << true
        << QStringList{u"www.chg.test A"_s};
    QTest::newRow("save: the records never reach the server")
        << u"save"_s << QByteArray("PATCH") << QByteArray() << F::Drop << true << QStringList();
    QTest::newRow("rrsets: answer lost, the server holds them")
        << u"rrsets"_s << QByteArray("PATCH") << QByteArray() << F::ResetAfterForward << false
        << QStringList{u"www.chg.test A"_s};
    // The server turns the first attempt away, so nothing is held and the write is sent a second
    // time. This is the one row that expects two PATCH requests.
    QTest::newRow("rrsets: busy server, sent again") << u"rrsets"_s << QByteArray("PATCH") << QByteArray() << F::Busy500
                                                     << false << QStringList{u"www.chg.test A"_s};
    QTest::newRow("rrsets: never reaching the server")
        << u"rrsets"_s << QByteArray("PATCH") << QByteArray() << F::Drop << true << QStringList();
    QTest::newRow("rrsets and comment: answer to the records lost, both held")
        << u"rrsets and comment"_s << QByteArray("PATCH") << QByteArray() << F::ResetAfterForward << false
        << QStringList{u"www.chg.test A"_s, comment};
    // DELETE and not PUT, because the zone had no comment before the save: taking the comment back
    // means removing the metadata.
    QTest::newRow("rrsets and comment: the comment lost after the records were held")
        << u"rrsets and comment"_s << QByteArray("DELETE") << QByteArray("/metadata/") << F::Drop << true
        << QStringList{u"www.chg.test A"_s};
}

void TestComponentChanges::writeMeetingAFaultTellsWhatWasHeld() {
    QFETCH(QString, write);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, pathPart);
    QFETCH(FaultProxy::Fault, fault);
    QFETCH(bool, fails);
    QFETCH(QStringList, told);
    // A static setting that outlives this function, so it is put back to 0 once the write is over.
    // It keeps the pauses between attempts short here.
    component::WriteRetry::setPauseMs(1);
    FaultProxy proxy;
    QVERIFY(proxy.start(m_server.apiPort()));
    // A connection of its own that goes through the proxy, with its own list of changes.
    // apiStates() still talks to the server directly, so it neither meets the fault nor adds to
    // the proxy's requests.
    component::PowerDnsConnection connection;
    connection.InitConnection(u"127.0.0.1"_s, proxy.port(), m_server.apiKey());
    std::vector<api::RRsetWrite> writes;
    std::vector<api::SettingWrite> settings;
    // The inverse needs a save to take back. It runs before the fault is armed, raising the TTL
    // from 300 to 1200, so the write under test lowers it to 300 again.
    if (write != u"save"_s) {
        const auto zone = connection.GetZone(m_zone);
        zone->get_Records()->get_Item(indexOf(zone, u"www.chg.test"_s, u"A"_s))->put_Ttl(1200);
        if (write == u"rrsets and comment"_s) {
            zone->put_Comments(u"noted"_s);
        }
        connection.UpdateZone(zone, -1);
        // Taking the change also empties the list, so the preparing save is not counted among the
        // changes checked at the end.
        const api::AppliedChange saved = connection.TakeAppliedChanges().front();
        writes = inverseOf(saved);
        settings = inverseSettingsOf(saved);
    }
    const auto zone = connection.GetZone(m_zone);
    const States before = apiStates(m_zone);
    // Marks where the write under test begins; the PATCH of the preparing save lies before it and
    // must not be counted.
    const size_t requestsBefore = proxy.requests().size();
    // Armed last, for one request, so that the preparation and the reading of the zone are over
    // before anything can fail.
    proxy.failNext(method, fault, 1, pathPart);
    bool failed = false;
    try {
        if (write == u"save"_s) {
            zone->get_Records()->get_Item(indexOf(zone, u"www.chg.test"_s, u"A"_s))->put_Ttl(1200);
            zone->put_Comments(u"noted"_s);
            connection.UpdateZone(zone, -1);
        } else {
            QVERIFY(connection.WriteRRsets(m_zone, writes, settings, api::_Connection::ZoneFate::Keep).written);
        }
    } catch (const api::ApiError&) {
        failed = true;
    }
    component::WriteRetry::setPauseMs(0);
    QCOMPARE(failed, fails);
    const std::vector<QByteArray> requests = proxy.requests();
    const auto patches = std::count_if(requests.begin() + static_cast<qsizetype>(requestsBefore), requests.end(),
                                       [](const QByteArray& request) { return request.startsWith("PATCH "); });
    // A lost answer must be settled without sending the records again, and a dropped request ends
    // in an error after one attempt.
    QCOMPARE(patches, fault == FaultProxy::Fault::Busy500 ? 2 : 1);  // sent again only where none of it was held
    const States after = apiStates(m_zone);
    const std::vector<api::AppliedChange> changes = connection.TakeAppliedChanges();
    QCOMPARE(changes.size(), told.isEmpty() ? size_t(0) : size_t(1));
    if (told.isEmpty()) {
        // With nothing told, the server must also hold what it held before.
        QCOMPARE(describe(after.value(u"www.chg.test A"_s)), describe(before.value(u"www.chg.test A"_s)));
        return;
    }
    QStringList named;
    for (const api::RRsetChange& rrset : changes.front().rrsets) {
        const QString key = keyOf(rrset.name, rrset.type);
        named << key;
        // A failed write is held to the same rule as a successful one: the states told must be
        // those the API showed before and after, so undoing such a change starts from what is
        // really there.
        QCOMPARE(describe(rrset.before), describe(before.value(key)));
        QCOMPARE(describe(rrset.after), describe(after.value(key)));
    }
    for (const api::SettingChange& setting : changes.front().settings) {
        named << setting.kind;
    }
    // RRsets were added first and settings after them, the order in which the rows list them. An
    // extra or missing name fails here too.
    QCOMPARE(named, told);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file included below is
// required because the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestComponentChanges)
#include "tst_componentchanges.moc"
