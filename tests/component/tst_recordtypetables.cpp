#include "component/codec/RecordDataCodec.h"
#include "model/RecordTypeCatalogue.h"

#include <QtTest>

using component::RecordDataCodec;

// The client's catalogue and the codec's type table name the same types and the same fields, in the same order:
// the codec reads and writes a record's fields by position, and its messages name a field by its caption.
class TestRecordTypeTables : public QObject {
    Q_OBJECT

private slots:
    void bothTablesHoldTheSameTypesInOrder() {
        QStringList catalogue;
        for (const RecordTypeInfo& row : RecordTypeCatalogue::rows()) {
            catalogue << row.type;
        }
        QCOMPARE(RecordDataCodec::mnemonics(), catalogue);
    }

    void everyTypeHasTheSameFields_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("captions");
        for (const RecordTypeInfo& row : RecordTypeCatalogue::rows()) {
            QTest::newRow(qPrintable(row.type)) << row.type << row.captions;
        }
    }

    void everyTypeHasTheSameFields() {
        QFETCH(QString, type);
        QFETCH(QStringList, captions);
        QCOMPARE(RecordDataCodec::fieldCaptions(type), captions);
    }
};

QTEST_GUILESS_MAIN(TestRecordTypeTables)
#include "tst_recordtypetables.moc"
