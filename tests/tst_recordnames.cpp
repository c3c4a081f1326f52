// The name a new record's file is offered under, and the summary it is made from.

#include "storage/RecordSummary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Tests the file name offered for a new record and the summary it is built from.
// ProposedRecordFileName joins the last name, the first name and the visit date into a ".kiv"
// name. Along the way it folds accents, drops control characters and the characters Windows
// forbids, trims dots, cuts long names and falls back to a fixed word when no name is left.
// RecordSummary::fromRecordText reads only the shared patient and visit fields, ignores values of
// the wrong type, and marks whether the text is a record at all. UniqueRecordPath numbers the name
// until it is free in the folder.
class TestRecordNames : public QObject
{
    Q_OBJECT

private slots:
    void proposedName_data();
    void proposedName();
    void summaryFromRecordText_data();
    void summaryFromRecordText();
    void uniqueInFolder();
};

void TestRecordNames::proposedName_data()
{
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("visitDate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << u"Doe"_s << u"Jane"_s << u"2026-12-13"_s << u"Doe-Jane-2026-12-13.kiv"_s;
    QTest::newRow("accents folded") << u"Müller-Lüdenscheidt"_s << u"Zoë"_s << u"2026-01-02"_s
                                    << u"Muller-Ludenscheidt-Zoe-2026-01-02.kiv"_s;
    QTest::newRow("apostrophe dropped") << u"O'Brien"_s << u"Seán"_s << u"2026-03-04"_s << u"OBrien-Sean-2026-03-04.kiv"_s;
    QTest::newRow("spaces and separators") << u"  van der  Berg "_s << u"Anne/Marie\\x"_s << u"2026-05-06"_s
                                           << u"van-der-Berg-Anne-Marie-x-2026-05-06.kiv"_s;
    QTest::newRow("Windows reserved characters") << u"A<B>C:D\"E|F?G*H"_s << u"I"_s << u"2026-05-06"_s
                                                 << u"A-B-C-D-E-F-G-H-I-2026-05-06.kiv"_s;
    // Only dots and separators make up the last name, so it vanishes; leading and trailing dots go
    // from the first name. With no date, "hidden.kiv" is left.
    QTest::newRow("dots cannot hide or climb") << u"../.."_s << u".hidden."_s << u""_s << u"hidden.kiv"_s;
    QTest::newRow("control characters") << u"Doe\u0000\u001f\u007f"_s << u"Jane\n"_s << u"2026-12-13"_s
                                        << u"Doe-Jane-2026-12-13.kiv"_s;
    QTest::newRow("other scripts kept") << u"Иванов"_s << u"李"_s << u"2026-12-13"_s << u"Иванов-李-2026-12-13.kiv"_s;
    QTest::newRow("no first name") << u"Doe"_s << u""_s << u"2026-12-13"_s << u"Doe-2026-12-13.kiv"_s;
    QTest::newRow("no visit date") << u"Doe"_s << u"Jane"_s << u""_s << u"Doe-Jane.kiv"_s;
    QTest::newRow("no name at all") << u""_s << u""_s << u"2026-12-13"_s << u"occupational-record-2026-12-13.kiv"_s;
    QTest::newRow("only punctuation is no name") << u"--"_s << u"?"_s << u""_s << u"occupational-record.kiv"_s;
    // A Windows device name on its own gets "-record" added, so the file never takes a device's
    // name.
    QTest::newRow("device name on Windows") << u"Con"_s << u""_s << u""_s << u"Con-record.kiv"_s;
    // A 60-character last name is cut to 40 characters before the other parts are joined.
    QTest::newRow("long names cut") << QString(60, u'x') << u"Jane"_s << u"2026-12-13"_s
                                    << QString(40, u'x') + u"-Jane-2026-12-13.kiv"_s;
}

void TestRecordNames::proposedName()
{
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    QFETCH(QString, visitDate);
    QFETCH(QString, expected);
    RecordSummary summary;
    summary.lastName = lastName;
    summary.firstName = firstName;
    summary.visitDate = visitDate;
    const QString name = ProposedRecordFileName(summary);
    QCOMPARE(name, expected);
    // Whatever the input, none of the characters Windows forbids in file names may be left.
    for (const QChar c : u"<>:\"/\\|?*"_s)
        QVERIFY2(!name.contains(c), qPrintable(name));
}

void TestRecordNames::summaryFromRecordText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QString>("visitDate");
    QTest::addColumn<bool>("isRecord");

    QTest::newRow("record") << uR"({"format":"kestrova-record","version":1,"shared":{"patient":{"lastName":"Doe","firstName":" Jane "},"visit":{"examDate":"2026-12-13"}}})"_s
                            << u"Doe, Jane"_s << u"2026-12-13"_s << true;
    QTest::newRow("last name only") << uR"({"format":"kestrova-record","shared":{"patient":{"lastName":"Doe"}}})"_s
                                    << u"Doe"_s << u""_s << true;
    // A date not written as yyyy-MM-dd is dropped rather than passed on.
    QTest::newRow("date not a date") << uR"({"format":"kestrova-record","shared":{"visit":{"examDate":"13/12/2026"}}})"_s
                                     << u""_s << u""_s << true;
    // Values that are not strings count as absent, yet the text is still a record.
    QTest::newRow("wrong types") << uR"({"format":"kestrova-record","shared":{"patient":{"lastName":7,"firstName":true}}})"_s
                                 << u""_s << u""_s << true;
    // A true in place of the last name is ignored, so the first name alone becomes the patient
    // name.
    QTest::newRow("ticked box as last name") << uR"({"format":"kestrova-record","version":1,"shared":{"patient":{"lastName":true,"firstName":"Jane"}}})"_s
                                             << u"Jane"_s << u""_s << true;
    QTest::newRow("newer version") << uR"({"format":"kestrova-record","version":2,"shared":{"patient":{"lastName":"Doe"}}})"_s
                                   << u"Doe"_s << u""_s << true;
    // Only the shared section counts; names and dates inside formData are not read.
    QTest::newRow("names in a form's notes") << uR"({"format":"kestrova-record","version":1,"forms":["x"],"shared":{"patient":{"lastName":"Doe"},"visit":{"examDate":"2026-12-13"}},"formData":{"x":{"lastName":"Roe","examDate":"2020-01-01"}}})"_s
                                             << u"Doe"_s << u"2026-12-13"_s << true;
    QTest::newRow("not JSON") << u"<html>"_s << u""_s << u""_s << false;
    // Readable and parsed, but the format marks it as no record, so isRecord is false.
    QTest::newRow("defaults file") << uR"({"format":"kestrova-defaults","shared":{"patient":{"lastName":"Doe"}}})"_s
                                   << u"Doe"_s << u""_s << false;
}

void TestRecordNames::summaryFromRecordText()
{
    QFETCH(QString, text);
    QFETCH(QString, patient);
    QFETCH(QString, visitDate);
    QFETCH(bool, isRecord);
    const RecordSummary summary = RecordSummary::fromRecordText(text);
    QCOMPARE(summary.patientName(), patient);
    QCOMPARE(summary.visitDate, visitDate);
    QCOMPARE(summary.isRecord, isRecord);
}

void TestRecordNames::uniqueInFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = u"Doe-Jane-2026-12-13.kiv"_s;
    QCOMPARE(UniqueRecordPath(folder.path(), name), folder.filePath(name));
    // Both files are created empty, each closed at the end of its pass. With the name and its "-2"
    // form taken, the next free path is "-3".
    for (const QString& taken : {name, u"Doe-Jane-2026-12-13-2.kiv"_s}) {
        QFile file(folder.filePath(taken));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(UniqueRecordPath(folder.path(), name), folder.filePath(u"Doe-Jane-2026-12-13-3.kiv"_s));
}

QTEST_GUILESS_MAIN(TestRecordNames)
#include "tst_recordnames.moc"
