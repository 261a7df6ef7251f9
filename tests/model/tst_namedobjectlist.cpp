/*
 * Puts one sequence of adds, lookups and removals through both forms of the list, so a difference
 * between them fails in one data row only. A bool column picks the list type, and the templated
 * check() reaches either type through the overloaded add() helpers. The list takes each object
 * over as a unique_ptr; the tests keep the raw pointers just to compare identity or to edit an
 * object in place.
 */
#include "model/NamedObjectList.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Item {
    QString label;
};

using StoredNames = NamedObjectList<Item>;
using ObjectNames = NamedObjectList<Item, &Item::label>;

// The label differs from the name here, so a list that took names from the objects would fail the
// lookups in check().
Item* add(StoredNames& list, const QString& name) {
    return list.append(name, std::make_unique<Item>(Item{u"label of "_s + name}));
}

Item* add(ObjectNames& list, const QString& name) {
    return list.append(std::make_unique<Item>(Item{name}));
}

}  // namespace

// Both kinds of list find and keep their entries alike; one keeps each name beside its object, the other reads it
// from the object.
class TstNamedObjectList : public QObject {
    Q_OBJECT

private slots:
    void findsByNameAndObject_data();
    void findsByNameAndObject();
    void objectNamesFollowTheObject();

private:
    template <typename List>
    static void check();
};

void TstNamedObjectList::findsByNameAndObject_data() {
    QTest::addColumn<bool>("namedByObject");
    QTest::newRow("names kept in the list") << false;
    QTest::newRow("names read from the objects") << true;
}

template <typename List>
void TstNamedObjectList::check() {
    List list;
    Item* first = add(list, u"www"_s);
    Item* second = add(list, u"Mail"_s);
    Item* third = add(list, u"WWW"_s);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.nameAt(1), u"Mail"_s);
    QCOMPARE(list.indexOfName(u"mail"_s), 1);
    QCOMPARE(list.indexOfName(u"www"_s), 0);  // the first of equal names, letter case aside
    QCOMPARE(list.indexOfName(u"ftp"_s), -1);
    QCOMPARE(list.indexOf(third), 2);
    // The later entries move down, Mail to 0 and WWW to 1, so "www" now finds the duplicate that
    // the first entry hid. From here on, first is compared as an address and not dereferenced.
    list.removeAt(0);
    QCOMPARE(list.indexOfName(u"www"_s), 1);
    QCOMPARE(list.at(1), third);
    QCOMPARE(list.indexOf(first), -1);
    list.removeIf([second](const Item& item) { return &item == second; });
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.nameAt(0), u"WWW"_s);
}

void TstNamedObjectList::findsByNameAndObject() {
    QFETCH(bool, namedByObject);
    if (namedByObject) {
        check<ObjectNames>();
    } else {
        check<StoredNames>();
    }
}

void TstNamedObjectList::objectNamesFollowTheObject() {
    ObjectNames list;
    Item* item = add(list, u"old"_s);
    // A name copied when the object was added would still be found as "old".
    item->label = u"new"_s;
    QCOMPARE(list.nameAt(0), u"new"_s);
    QCOMPARE(list.indexOfName(u"NEW"_s), 0);
    QCOMPARE(list.indexOfName(u"old"_s), -1);
}

QTEST_GUILESS_MAIN(TstNamedObjectList)
#include "tst_namedobjectlist.moc"
