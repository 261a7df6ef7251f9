/*
 * Pins down the table of record types and the record class that draws its field count and captions
 * from it. The first tests compare the whole table, order included, with lists written out here,
 * so a new or renamed type needs a matching edit in each of them. The later ones drive one record
 * through setters, state changes and value edits. Much rests on call order there:
 * TakeAsServerState() sets the state that later edits are compared with and that DiscardEdits()
 * goes back to, while RecordState is assigned directly to give a test its starting point.
 */
#include "model/RecordTypeCatalogue.h"
#include "model/TDnsRecord.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The catalogue's captions label the editor rows the user types into; they must match to the letter.
using FieldEdits = QList<std::pair<int, QString>>;  // (field index, text typed)

class TestRecordCatalogue : public QObject {
    Q_OBJECT

private slots:
    // The position of a caption is its field index, and the length of the list is the expected
    // field count. MX, for example, has two captions, so FieldCount must be 2 and FieldCaption(2)
    // must be empty.
    void everyTypeHasItsCaptions_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("captions");
        // The type doubles as the row name, so a failing row tells which type broke.
        const auto row = [](const QString& type, const QStringList& captions) {
            QTest::newRow(qPrintable(type)) << type << captions;
        };
        row(u"A"_s, {u"IP address"_s});
        row(u"A6"_s, {u"Prefix length(0-128)"_s, u"IPv6 address"_s, u"Prefix name (FQDN)"_s});
        row(u"AAAA"_s, {u"IP address"_s});
        row(u"AFSDB"_s, {u"Sub type (0-32767)"_s, u"Host name (FQDN)"_s});
        row(u"ATMA"_s, {u"ATM address format (0=AESA, 1=E164)"_s, u"Hexadecimal or decimal ATM address"_s});
        row(u"CAA"_s,
            {u"Flags (0-255, 128 = critical)"_s, u"Property tag (issue, issuewild, iodef)"_s, u"Property value"_s});
        row(u"CNAME"_s, {u"Alias name (FQDN)"_s});
        row(u"DNAME"_s, {u"Target name (FQDN)"_s});
        row(u"DS"_s,
            {u"Key tag (0-65535)"_s, u"Algorithm (0-255)"_s, u"Digest type (0-255)"_s, u"Digest (hexadecimal)"_s});
        row(u"HINFO"_s, {u"Host CPU"_s, u"Host operating system"_s});
        row(u"HTTPS"_s, {u"Priority value (0-65535, 0 = alias)"_s, u"Target name (FQDN, . = this name)"_s,
                         u"Service parameters (key=value ...)"_s});
        row(u"ISDN"_s, {u"ISDN phone number"_s, u"Hexadecimal ISDN sub-address"_s});
        row(u"LOC"_s,
            {u"Latitude in master file format (DDD MM SS.SSS {N|S})"_s,
             u"Longitude in master file format (DDD MM SS.SSS {E|W})"_s, u"Altitude in meters"_s,
             u"The diameter of a sphere enclosing the described entity in meters"_s,
             u"The horizontal precision of the data in meters"_s, u"The vertical precision of the data in meters"_s});
        row(u"MB"_s, {u"Mailbox host (FQDN)"_s});
        row(u"MG"_s, {u"Member mailbox (e-mail address)"_s});
        row(u"MINFO"_s, {u"Responsible person (e-mail address)"_s, u"Error mailbox (e-mail address)"_s});
        row(u"MR"_s, {u"New mailbox name (e-mail address)"_s});
        row(u"MX"_s, {u"Preference value (0-32767)"_s, u"Mail server host name (FQDN)"_s});
        row(u"NAPTR"_s, {u"Order value (0-65535)"_s, u"Preference value (0-65535)"_s, u"Flags"_s, u"Services"_s,
                         u"Regular expression"_s, u"Replacement name (FQDN)"_s});
        row(u"NS"_s, {u"DNS server host name (FQDN)"_s});
        row(u"NSAP"_s, {u"Hexadecimal NSAP address"_s});
        row(u"PTR"_s, {u"Pointer domain name (FQDN)"_s});
        row(u"RP"_s, {u"Mailbox name (e-mail address)"_s, u"Name of TXT-record (FQDN)"_s});
        row(u"RT"_s, {u"Preference value (0-32767)"_s, u"Name of intermediate host (FQDN)"_s});
        row(u"SOA"_s,
            {u"Name of primary DNS server for zone (FQDN)"_s, u"Person responsible for zone (e-mail address)"_s,
             u"Serial number of zone"_s, u"Zone refresh interval in seconds"_s, u"Zone retry interval in seconds"_s,
             u"Zone expire interval in seconds"_s, u"Zone minimum TTL value in seconds"_s});
        row(u"SRV"_s, {u"Priority value (0-65535)"_s, u"Weight value (0-65535)"_s, u"Port number (0-65535)"_s,
                       u"Target host (FQDN)"_s});
        row(u"SPF"_s, {u"The SPF data string"_s});
        row(u"SSHFP"_s, {u"Algorithm (0-255)"_s, u"Fingerprint type (0-255)"_s, u"Fingerprint (hexadecimal)"_s});
        row(u"SVCB"_s, {u"Priority value (0-65535, 0 = alias)"_s, u"Target name (FQDN, . = this name)"_s,
                        u"Service parameters (key=value ...)"_s});
        row(u"TLSA"_s, {u"Certificate usage (0-255)"_s, u"Selector (0-255)"_s, u"Matching type (0-255)"_s,
                        u"Certificate association data (hexadecimal)"_s});
        row(u"TXT"_s, {u"Text values"_s});
        row(u"URI"_s, {u"Priority value (0-65535)"_s, u"Weight value (0-65535)"_s, u"Target URI"_s});
        row(u"X25"_s, {u"PSDN address"_s});
    }

    void everyTypeHasItsCaptions() {
        QFETCH(QString, type);
        QFETCH(QStringList, captions);
        TDnsRecord record;
        record.SetRecordType(type);
        // The count is compared before the captions, as the loop below would not notice surplus
        // fields in the record.
        QCOMPARE(record.FieldCount, captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(record.FieldCaption(i), captions.at(i));
        }
        // The index one past the last caption and a negative one must both give an empty text, so
        // a caller can ask without checking the range first.
        QCOMPARE(record.FieldCaption(qint32(captions.size())), QString());
        QCOMPARE(record.FieldCaption(-1), QString());
    }

    void catalogueHoldsExactlyTheTypesInOrder() {
        QStringList types;
        for (const RecordTypeInfo& row : RecordTypeCatalogue::rows()) {
            types << row.type;
        }
        // The comparison is order-sensitive, and the order is not quite alphabetical: SRV stands
        // before SPF. Sorting the table would fail here.
        QCOMPARE(types, (QStringList{u"A"_s,     u"A6"_s,    u"AAAA"_s,  u"AFSDB"_s, u"ATMA"_s,  u"CAA"_s, u"CNAME"_s,
                                     u"DNAME"_s, u"DS"_s,    u"HINFO"_s, u"HTTPS"_s, u"ISDN"_s,  u"LOC"_s, u"MB"_s,
                                     u"MG"_s,    u"MINFO"_s, u"MR"_s,    u"MX"_s,    u"NAPTR"_s, u"NS"_s,  u"NSAP"_s,
                                     u"PTR"_s,   u"RP"_s,    u"RT"_s,    u"SOA"_s,   u"SRV"_s,   u"SPF"_s, u"SSHFP"_s,
                                     u"SVCB"_s,  u"TLSA"_s,  u"TXT"_s,   u"URI"_s,   u"X25"_s}));
    }

    // The result must be the catalogue's order with SOA left out, 32 of the 33 types. A type added
    // to the catalogue is expected here too.
    void addableTypesAreTheCatalogueWithoutSoa() {
        QCOMPARE(
            AddableRecordTypes(),
            (QStringList{u"A"_s,   u"A6"_s,    u"AAAA"_s,  u"AFSDB"_s, u"ATMA"_s, u"CAA"_s, u"CNAME"_s, u"DNAME"_s,
                         u"DS"_s,  u"HINFO"_s, u"HTTPS"_s, u"ISDN"_s,  u"LOC"_s,  u"MB"_s,  u"MG"_s,    u"MINFO"_s,
                         u"MR"_s,  u"MX"_s,    u"NAPTR"_s, u"NS"_s,    u"NSAP"_s, u"PTR"_s, u"RP"_s,    u"RT"_s,
                         u"SRV"_s, u"SPF"_s,   u"SSHFP"_s, u"SVCB"_s,  u"TLSA"_s, u"TXT"_s, u"URI"_s,   u"X25"_s}));
    }

    void newRecordIsEmpty() {
        const TDnsRecord record;
        QVERIFY(record.RecordName.isEmpty() && record.RecordType.isEmpty() && record.Comments.isEmpty());
        for (const QString& value : record.Values.toArray()) {
            QVERIFY(value.isEmpty());
        }
        QCOMPARE(record.Ttl, 0);
        QCOMPARE(record.RecordState, TRecordState::New);
        // No type means no fields, which agrees with the "empty" row of
        // typeOutsideTheCatalogueHasOneDataField_data().
        QCOMPARE(record.FieldCount, 0);
        QCOMPARE(record.ServerIndex, 0);
    }

    // A record keeps its id for life, and no later record gets one that another had, also one made in the heap
    // block of a freed record.
    void everyRecordHasAnIdOfItsOwn() {
        auto first = std::make_unique<TDnsRecord>();
        const RecordId firstId = first->Id();
        QVERIFY(!firstId.isNull());
        // Edits through the setters must not draw a new id.
        first->SetRecordName(u"www"_s);
        first->SetTtl(60);
        QCOMPARE(first->Id(), firstId);
        // Freeing the first record before making the second lets the allocator hand out the same
        // block again. An id derived from the address could then repeat; the check for a greater
        // id also demands that ids grow.
        first.reset();
        const auto second = std::make_unique<TDnsRecord>();
        QVERIFY(second->Id() > firstId);
    }

    // The id, the field count and the flags share one word: setting one leaves the others as they were, at the
    // highest value each takes.
    void idAndFlagsKeepTheirValues() {
        TDnsRecord record;
        const RecordId id = record.Id();
        // SOA has seven captions, more than any other type in the table, so this puts the field
        // count at its highest value, RecordValues::Count.
        record.SetRecordType(u"SOA"_s);
        // The server state is taken while the record is still enabled. Taken after
        // SetDisabled(true), it would include the flag, and DisabledChanged() would have no
        // difference to report.
        record.TakeAsServerState();
        record.SetDisabled(true);
        record.RecordState = TRecordState::Deleted;
        record.ChangeMayBeOnServer = true;
        QCOMPARE(record.FieldCount, qint32(RecordValues::Count));
        QCOMPARE(record.RecordState, TRecordState::Deleted);
        QVERIFY(record.ChangeMayBeOnServer);
        QVERIFY(record.Disabled && record.DisabledChanged());
        QCOMPARE(record.Id(), id);
        // Discarding puts Disabled back to the server's value, but the Deleted state, the type's
        // field count and the id stay as they are.
        record.DiscardEdits();
        QVERIFY(!record.Disabled);
        QCOMPARE(record.FieldCount, qint32(RecordValues::Count));
        QCOMPARE(record.RecordState, TRecordState::Deleted);
        QCOMPARE(record.Id(), id);
    }

    // Every record is readable: the data of a type outside the catalogue is one field, shown as the server writes it.
    void typeOutsideTheCatalogueHasOneDataField_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("fieldCount");
        // Types are matched letter by letter, without case folding or trimming: "mx" and " MX"
        // both count as outside the catalogue, though "MX" is in it.
        QTest::newRow("lower-case mx") << u"mx"_s << 1;
        QTest::newRow("unknown") << u"OPENPGPKEY"_s << 1;
        QTest::newRow("generic") << u"TYPE65226"_s << 1;
        QTest::newRow("blank around") << u" MX"_s << 1;
        QTest::newRow("empty") << QString() << 0;
    }

    void typeOutsideTheCatalogueHasOneDataField() {
        QFETCH(QString, type);
        QFETCH(int, fieldCount);
        TDnsRecord record;
        // Starting from MX, the field count has to shrink from 2 to 1, or to 0 for the empty type,
        // so a count left over from the earlier type is caught. Loaded is assigned after this call
        // because the second SetRecordType() must be the one that turns it into Modified.
        record.SetRecordType(u"MX"_s);
        record.RecordState = TRecordState::Loaded;
        record.SetRecordType(type);
        QCOMPARE(record.RecordType, type);
        QCOMPARE(record.FieldCount, fieldCount);
        QCOMPARE(record.RecordState, TRecordState::Modified);
        // The single data field has its own caption, "Data", at index 0; with the empty type there
        // is no field and hence no caption.
        QCOMPARE(record.FieldCaption(0), fieldCount == 1 ? u"Data"_s : QString());
        QCOMPARE(record.FieldCaption(1), QString());
    }

    void settersMarkModified_data() {
        // The number selects the branch in settersMarkModified(); 3 lands in the default branch,
        // so a further setter needs a case of its own there.
        QTest::addColumn<int>("setter");
        QTest::newRow("SetRecordName") << 0;
        QTest::newRow("SetRecordType") << 1;
        QTest::newRow("SetTtl") << 2;
        QTest::newRow("SetComments") << 3;
    }

    void settersMarkModified() {
        QFETCH(int, setter);
        TDnsRecord record;
        // A new record starts as New, so it is set to Saved first to make the step to Modified
        // visible. Each setter is then given a value unlike the new record's, for example 300
        // against a TTL of 0.
        record.RecordState = TRecordState::Saved;
        switch (setter) {
            case 0:
                record.SetRecordName(u"  www  "_s);
                break;
            case 1:
                record.SetRecordType(u"A"_s);
                break;
            case 2:
                record.SetTtl(300);
                break;
            default:
                record.SetComments(u"note"_s);
                break;
        }
        QCOMPARE(record.RecordState, TRecordState::Modified);
        if (setter == 0) {
            QCOMPARE(record.RecordName, u"  www  "_s);  // names are kept as given, blanks included
        }
    }

    // Trimming takes blanks and the control characters below them off both ends. U+007F and the
    // non-breaking space lie above the blank and stay, which a trim of all Unicode white space
    // would not manage for the latter.
    void setValueTrimsControlCharactersOnly_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks") << u"  1.2.3.4  "_s << u"1.2.3.4"_s;
        QTest::newRow("tabs and line breaks") << u"\t\r\nmail.example.com\r\n"_s << u"mail.example.com"_s;
        QTest::newRow("other control characters") << u"\x01\x1fv\x7f"_s << u"v\x7f"_s;
        QTest::newRow("inner blanks stay") << u" a  b "_s << u"a  b"_s;
        QTest::newRow("non-breaking space stays") << u"\u00a0x\u00a0"_s << u"\u00a0x\u00a0"_s;
        QTest::newRow("only blanks") << u" \t "_s << QString();
    }

    void setValueTrimsControlCharactersOnly() {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        TDnsRecord record;
        record.RecordState = TRecordState::Loaded;
        record.SetValue(0, given);
        QCOMPARE(record.GetValue(0), stored);
        // Unlike the setters above, SetValue() leaves RecordState alone, even where the text
        // changes; edited values are told by ValuesChanged() instead.
        QCOMPARE(record.RecordState, TRecordState::Loaded);
    }

    void valueIndexesOutsideTheArrayAreIgnored() {
        TDnsRecord record;
        // Index 6 is the last of the seven fields. Writes to 7 and -1 are dropped and reads there
        // give an empty text; the loop at the end shows that no dropped write landed in another
        // field.
        record.SetValue(6, u"last"_s);
        record.SetValue(7, u"x"_s);
        record.SetValue(-1, u"x"_s);
        QCOMPARE(record.GetValue(6), u"last"_s);
        QCOMPARE(record.GetValue(7), QString());
        QCOMPARE(record.GetValue(-1), QString());
        for (int i = 0; i < 6; ++i) {
            QVERIFY(record.GetValue(i).isEmpty());
        }
    }

    void valuesSurviveTypeChanges() {
        TDnsRecord record;
        record.SetRecordType(u"TYPE65534"_s);
        record.SetValue(0, u"\\# 2 abcd"_s);
        // Field 3 lies beyond the one field this type has, yet it is stored: the limit is the
        // seven slots, not FieldCount. The type change below must not clear it, so text typed
        // under one type is still there under the next.
        record.SetValue(3, u"beyond"_s);
        QCOMPARE(record.FieldCount, 1);
        QCOMPARE(record.GetValue(0), u"\\# 2 abcd"_s);
        record.SetRecordType(u"A"_s);
        QCOMPARE(record.GetValue(3), u"beyond"_s);
    }

    // A record keeps only the fields up to its last one with text: edits that empty, fill or restore fields, the
    // last ones included, are seen as changes exactly when some field differs from the server's.
    void valueEditsAreSeenAndDiscarded_data() {
        // The edits are applied in list order on top of the server's fields, and "changed" is the
        // answer expected after the last of them, not after each.
        QTest::addColumn<QStringList>("onServer");
        QTest::addColumn<FieldEdits>("edits");
        QTest::addColumn<bool>("changed");
        QTest::newRow("none") << QStringList{u"10"_s, u"mx"_s} << FieldEdits{} << false;
        QTest::newRow("same text again") << QStringList{u"10"_s, u"mx"_s} << FieldEdits{{1, u"mx"_s}} << false;
        QTest::newRow("last field emptied") << QStringList{u"10"_s, u"mx"_s} << FieldEdits{{1, QString()}} << true;
        QTest::newRow("emptied and restored")
            << QStringList{u"10"_s, u"mx"_s} << FieldEdits{{1, QString()}, {1, u"mx"_s}} << false;
        QTest::newRow("field after the last filled") << QStringList{u"a"_s} << FieldEdits{{6, u"g"_s}} << true;
        QTest::newRow("filled after the last, then emptied")
            << QStringList{u"a"_s} << FieldEdits{{6, u"g"_s}, {6, u""_s}} << false;
        QTest::newRow("middle field emptied")
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << FieldEdits{{1, QString()}} << true;
        // The blanks are trimmed to an empty text, and field 2 was empty already, so nothing
        // differs.
        QTest::newRow("only blanks typed") << QStringList{u"a"_s} << FieldEdits{{2, u"  "_s}} << false;
    }

    void valueEditsAreSeenAndDiscarded() {
        QFETCH(QStringList, onServer);
        QFETCH(FieldEdits, edits);
        QFETCH(bool, changed);
        TDnsRecord record;
        for (int i = 0; i < onServer.size(); ++i) {
            record.SetValue(i, onServer[i]);
        }
        record.RecordState = TRecordState::Loaded;
        // The fields must be filled before this call, as it makes them the baseline. Filled
        // afterwards, they would count as edits and even the "none" row would report a change.
        record.TakeAsServerState();
        for (const auto& [index, text] : edits) {
            record.SetValue(index, text);
        }
        QCOMPARE(record.ValuesChanged(), changed);
        record.DiscardEdits();
        QVERIFY(!record.ValuesChanged());
        // All seven fields are read, not just those the server had: value(i) gives an empty text
        // past the end of the list, so the "g" typed into field 6 must be gone again.
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(record.GetValue(i), onServer.value(i));
        }
    }
};

// The guiless main runs without a display. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecordCatalogue)
#include "tst_recordcatalogue.moc"
