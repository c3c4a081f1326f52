// The open record on its own, without a page: the window title it makes, how a reported
// field moves the title, and when the page's read-only band must change.

#include "storage/RecordLock.h"
#include "view/RecordSession.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Tests RecordSession on its own, with no view or page: state is set through setters and read back
// through titleText and the read-only band queries.
class TestRecordSession : public QObject
{
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void followField_data();
    void followField();
    void readOnlyBand();
};

void TestRecordSession::title_data()
{
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("visitDate");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("namedFile");
    QTest::addColumn<QString>("expected");

    // The title is "Last, First (MM/DD/YYYY)", then " - " and the file name, then "[*] -
    // Kestrova", with "New record" when no name is set. Example: Doe, Jane, 2026-12-13 and
    // /records/Doe.kiv give "Doe, Jane (12/13/2026) - Doe.kiv[*] - Kestrova".
    QTest::newRow("new record") << "" << "" << "" << "" << "" << u"New record[*] - Kestrova"_s;
    QTest::newRow("patient, visit and file")
        << "Doe" << "Jane" << "2026-12-13" << "/records/Doe.kiv" << ""
        << u"Doe, Jane (12/13/2026) - Doe.kiv[*] - Kestrova"_s;
    QTest::newRow("first name only") << "" << "Jane" << "" << "" << "" << u"Jane[*] - Kestrova"_s;
    // A date that does not parse (month 13, day 45) is left out of the title instead of being
    // shown as typed.
    QTest::newRow("no valid visit date") << "Doe" << "" << "2026-13-45" << "" << "" << u"Doe[*] - Kestrova"_s;
    QTest::newRow("named file until one is open")
        << "" << "" << "" << "" << "/tmp/Smith.kiv" << u"New record - Smith.kiv[*] - Kestrova"_s;
    // When both are set, the open path wins over the named file.
    QTest::newRow("open file over named file")
        << "" << "" << "" << "/records/Doe.kiv" << "/tmp/Smith.kiv" << u"New record - Doe.kiv[*] - Kestrova"_s;
    // Qt would take the name's "[*]" for the unsaved mark.
    QTest::newRow("mark in file name")
        << "" << "" << "" << "/records/Smith [*].kiv" << "" << u"New record - Smith [*][*].kiv[*] - Kestrova"_s;
}

void TestRecordSession::title()
{
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    QFETCH(QString, visitDate);
    QFETCH(QString, path);
    QFETCH(QString, namedFile);
    QFETCH(QString, expected);

    // The summary is set before the paths, and the test expects the same title whatever the order
    // of the setters.
    RecordSession session;
    RecordSummary summary;
    summary.lastName = lastName;
    summary.firstName = firstName;
    summary.visitDate = visitDate;
    session.setSummary(summary);
    session.setPath(path);
    session.setNamedFile(namedFile);
    QCOMPARE(session.titleText(), expected);
}

void TestRecordSession::followField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QString>("expected");

    // The session starts as "Doe, Jane (12/13/2026)".
    QTest::newRow("last name") << "patient.lastName" << " Roe  " << true << u"Roe, Jane (12/13/2026)"_s;
    QTest::newRow("first name cleared") << "patient.firstName" << "" << true << u"Doe (12/13/2026)"_s;
    QTest::newRow("visit date") << "visit.examDate" << "2027-01-02" << true << u"Doe, Jane (01/02/2027)"_s;
    // A partly typed date removes the date part rather than keeping the old one.
    QTest::newRow("half-typed date") << "visit.examDate" << "2027-01" << true << u"Doe, Jane"_s;
    // "Doe " trims to the current name, so followField reports no change and the title stays as it
    // was.
    QTest::newRow("same name") << "patient.lastName" << "Doe " << false << u"Doe, Jane (12/13/2026)"_s;
    // Fields other than the patient's names and the exam date leave the title alone.
    QTest::newRow("other field") << "employer.name" << "Acme" << false << u"Doe, Jane (12/13/2026)"_s;
}

void TestRecordSession::followField()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, changes);
    QFETCH(QString, expected);

    RecordSession session;
    RecordSummary summary;
    summary.lastName = u"Doe"_s;
    summary.firstName = u"Jane"_s;
    summary.visitDate = u"2026-12-13"_s;
    session.setSummary(summary);
    // followField returns whether the reported value changed the title.
    QCOMPARE(session.followField(field, value), changes);
    QCOMPARE(session.titleText(), expected + u"[*] - Kestrova"_s);
}

// The band is set only when it must change, and a page just loaded shows none.
void TestRecordSession::readOnlyBand()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"Doe.kiv"_s);

    RecordSession session;
    // A fresh session has no pending change to the band.
    QVERIFY(!session.readOnlyBandChanges());
    RecordLock lock;
    bool readOnly = true;
    // Claiming the lock succeeds and reports the file as writable. Even so, keepLock with true
    // makes the session read-only, which also adds " (read-only)" to the title.
    QVERIFY(session.claimLock(path, lock, readOnly));
    QVERIFY(!readOnly);
    session.keepLock(std::move(lock), true);
    QVERIFY(session.isReadOnly());
    QVERIFY(session.titleText().contains(u" (read-only)"_s));
    // The test expects a pending change before readOnlyShown and none straight after it.
    QVERIFY(session.readOnlyBandChanges());
    QVERIFY(session.readOnlyShown());
    QVERIFY(!session.readOnlyBandChanges());

    // A freshly loaded page shows no band, so the read-only state has to be shown again.
    session.pageLoaded();
    QVERIFY(session.readOnlyBandChanges());
    QVERIFY(session.readOnlyShown());

    // Saved under its own name: writable again, and the band goes.
    session.setPath(path);
    // Holding the lock on its own path makes the session writable, so the band must now be taken
    // down.
    session.holdLock(path);
    QVERIFY(!session.isReadOnly());
    QVERIFY(session.readOnlyBandChanges());
    QVERIFY(!session.readOnlyShown());
    QVERIFY(session.mayWrite(path));
}

QTEST_GUILESS_MAIN(TestRecordSession)
#include "tst_recordsession.moc"
