// The records index over a folder of record files: what it lists for each kind of
// file, what a search finds, how it follows changes, and how it recovers from a
// damaged index file.
#include "storage/RecordIndex.h"
#include "storage/RecordFacts.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Registers DriverKey with the meta-type system, so QTest::addColumn<DriverKey> and QFETCH in
// earlierDotVisits can carry it as a data column.
Q_DECLARE_METATYPE(DriverKey)

namespace {

// Holds one test patient's values for recordBytes. An empty string is written as an empty JSON
// value, not left out, and forms becomes the record's top-level forms array.
struct Patient {
    QString last, first, dob, employer, examDate, reason, determination, expiry;
    QStringList forms;
};

// Builds a full record as indented JSON with a three-byte mark in front. Every scan of
// writePatients' files therefore meets the prefix that the "record without the mark" row strips
// with mid(3). The licence number and state, phone, job title and systolic pressure are the same
// for every patient built here.
QByteArray recordBytes(const Patient& p)
{
    QJsonObject patient{{u"lastName"_s, p.last}, {u"firstName"_s, p.first}, {u"dob"_s, p.dob},
                        {u"licenseNumber"_s, u"D123"_s}, {u"licenseState"_s, u"TX"_s}, {u"phone"_s, u"555-0100"_s}};
    QJsonObject employer{{u"name"_s, p.employer}, {u"jobTitle"_s, u"Driver"_s}};
    QJsonObject visit{{u"examDate"_s, p.examDate}, {u"reason"_s, p.reason}, {u"bpSys"_s, u"128"_s}};
    // historyComments holds quotes, a backslash and a line separator, so every reader of these
    // records has to step over escaped text in the DOT group. reported = true is what
    // summaryOfRecordText checks as nationalRegistryReported.
    QJsonObject dot{{u"determination"_s, p.determination}, {u"expiryDate"_s, p.expiry}, {u"reported"_s, true},
                    {u"historyComments"_s, u"a \"quoted\" \\ note \u2028 with escapes"_s}};
    QJsonObject record{{u"format"_s, u"kestrova-record"_s},
                       {u"version"_s, 1},
                       {u"forms"_s, QJsonArray::fromStringList(p.forms)},
                       {u"shared"_s, QJsonObject{{u"patient"_s, patient}, {u"employer"_s, employer},
                                                 {u"visit"_s, visit}, {u"clinic"_s, QJsonObject()}}},
                       {u"formData"_s, QJsonObject{{u"drug-alcohol"_s, QJsonObject{{u"reason"_s, u"random"_s}}},
                                                   {u"mcsa-5875"_s, dot}}}};
    // toJson yields UTF-8, so names with accents or emoji go to disk as multi-byte sequences
    // behind the mark.
    return "\xEF\xBB\xBF" + QJsonDocument(record).toJson(QJsonDocument::Indented);
}

// A record of the given groups; the DOT report's fields under formData.mcsa-5875.
QByteArray dotRecordBytes(const QJsonObject& patient, const QJsonObject& visit, const QJsonObject& dot,
                          const QStringList& forms = {u"mcsa-5875"_s, u"mcsa-5876"_s})
{
    // Only patient and visit go under shared, so these records have no employer or clinic group.
    // The default forms list makes the file a DOT exam; earlierDotVisits passes {"work-status"} to
    // build one that is not.
    const QJsonObject record{{u"format"_s, u"kestrova-record"_s},
                             {u"version"_s, 1},
                             {u"forms"_s, QJsonArray::fromStringList(forms)},
                             {u"shared"_s, QJsonObject{{u"patient"_s, patient}, {u"visit"_s, visit}}},
                             {u"formData"_s, QJsonObject{{u"mcsa-5875"_s, dot}}}};
    // Writes compact JSON with no leading mark, so these records differ in layout from those of
    // recordBytes.
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// Returns false when the file cannot be opened or when fewer bytes are written than given. For
// QFile, WriteOnly truncates an existing file, and followsChanges relies on this to overwrite
// smith.kiv in place. The file closes as QFile leaves scope.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds a query with only the name criterion set; every other field stays empty.
RecordQuery byName(const QString& name)
{
    RecordQuery query;
    query.name = name;
    return query;
}

// Sorts the names so that a check does not depend on the order in which find returns matches.
// QString sorts by code point, so '"' (0x22) comes before '*' (0x2A) and before letters. That is
// why rows in search_data list "\"AND\"" first.
QStringList lastNames(const QList<IndexedRecord>& found)
{
    QStringList names;
    for (const IndexedRecord& r : found)
        names << r.summary.lastName;
    names.sort();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test function and calls init before each one. A slot named
// X_data supplies the rows that QFETCH reads in X.
class TestRecordIndex : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void summaryOfRecordText_data();
    void summaryOfRecordText();
    void filesOfTheFolder();
    void dotCertificateFacts_data();
    void dotCertificateFacts();
    void search_data();
    void search();
    void earlierDotVisits_data();
    void earlierDotVisits();
    void followsChanges();
    void recordFullOfEscapesDoesNotStall();
    void indexingIsToldFromTheStart();
    void opensOnlyWhenThereIsWork();
    void damagedIndexIsRebuilt();
    void busyIndexIsWaitedFor();
    void deletedIndexIsRebuilt();

private:
    // The index lives in m_data, apart from the records folder, so a scan never lists its database
    // or journal files as records.
    QString indexPath() const { return m_data.filePath(u"records-index.sqlite"_s); }
    QString recordPath(const QString& name) const { return m_records.filePath(name); }
    // Writes six .kiv records into the records folder. Most tests expect find({}) to return six
    // because of this helper.
    void writePatients();

    // Each QTemporaryDir is created once for the whole test object and deleted when it is
    // destroyed. init empties both between test functions.
    QTemporaryDir m_data;
    QTemporaryDir m_records;
};

// Resets shared state before each test function, because RecordIndex's before-read hook is static.
// A hook from an earlier test could capture locals that no longer exist, remove files or block on
// a semaphore.
void TestRecordIndex::init()
{
    RecordIndex::setBeforeReadHook({});
    // Removes every plain file in the data folder. This covers the index and any -wal or -shm file
    // next to it, so each test starts with no index.
    for (const QString& name : QDir(m_data.path()).entryList(QDir::Files))
        QFile::remove(m_data.filePath(name));
    // removeRecursively deletes the folder itself, so mkpath must recreate it before setFolder can
    // point at it.
    QDir(m_records.path()).removeRecursively();
    QDir().mkpath(m_records.path());
}

void TestRecordIndex::writePatients()
{
    // The six records differ in ways the search rows depend on. They include a last name in quotes
    // that looks like a search operator, a last name that is a single star, an accented first name
    // and apostrophes. One employer holds "NEAR(" with brackets and another holds a star. Two
    // records share an employer. Some records have no determination or expiry.
    const QList<std::pair<QString, Patient>> patients = {
        {u"smith.kiv"_s, {u"SMITH"_s, u"John"_s, u"1980-01-02"_s, u"Example Freight Co."_s, u"2026-03-04"_s, u"dot"_s,
                          u"meets2y"_s, u"2028-03-04"_s, {u"visit-face-sheet"_s, u"mcsa-5875"_s, u"mcsa-5876"_s}}},
        {u"smyth.kiv"_s, {u"SMYTHE"_s, u"Ann"_s, u"1975-06-30"_s, u"Harbor Logistics"_s, u"2025-11-20"_s, u"injury"_s,
                          {}, {}, {u"visit-face-sheet"_s, u"work-status"_s, u"osha-301"_s}}},
        {u"obrien.kiv"_s, {u"O'BRIEN"_s, u"Sean"_s, u"1990-12-31"_s, u"O'Hara & Sons"_s, u"2026-01-15"_s, u"dot"_s,
                           u"periodic"_s, u"2027-01-15"_s, {u"mcsa-5875"_s}}},
        {u"and.kiv"_s, {u"\"AND\""_s, u"Nora"_s, u"1966-02-03"_s, u"Example Freight Co."_s, u"2024-07-01"_s, u"drug"_s,
                        {}, {}, {u"drug-alcohol"_s}}},
        {u"anderson.kiv"_s, {u"ANDERSON"_s, u"Müller"_s, u"1988-08-08"_s, u"Star * Movers"_s, u"2026-02-01"_s, u"dot"_s,
                             u"notMeet"_s, {}, {u"mcsa-5875"_s}}},
        {u"star.kiv"_s, {u"*"_s, u"Star"_s, u"2000-01-01"_s, u"NEAR(x) Inc"_s, u"2023-05-05"_s, u"other"_s, {}, {}, {}}},
    };
    // A failing QVERIFY here records the failure and returns only from writePatients.
    for (const auto& [name, patient] : patients)
        QVERIFY(writeFile(recordPath(name), recordBytes(patient)));
}

// Each row gives raw bytes for ReadRecordFacts, whether they count as a record, and the last name
// expected. Rows that are refused expect an empty name.
void TestRecordIndex::summaryOfRecordText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isRecord");
    QTest::addColumn<QString>("lastName");

    // The last name mixes an accented letter with an emoji outside the BMP, so it passes only if
    // multi-byte UTF-8 of three and four bytes is decoded.
    const Patient p{u"L\u00e9vy \U0001F600"_s, u"Ana"_s, u"1980-01-02"_s, u"E"_s, u"2026-03-04"_s, u"dot"_s,
                    u"meets2y"_s, u"2028-03-04"_s, {u"mcsa-5875"_s}};
    const QByteArray good = recordBytes(p);
    QTest::newRow("record") << good << true << p.last;
    // mid(3) drops exactly the three-byte mark, so the bare JSON must be accepted as well.
    QTest::newRow("record without the mark") << good.mid(3) << true << p.last;
    QTest::newRow("escaped name") << QByteArray(R"({"format":"kestrova-record","version":1,"shared":{"patient":)"
                                                R"({"lastName":"O\u0027B\"x\\\ud83d\ude00"}}})")
                                  << true << u"O'B\"x\\\U0001F600"_s;
    // A high surrogate followed by the closing quote becomes U+FFFD, and the record is still
    // accepted.
    QTest::newRow("lone surrogate") << QByteArray(R"({"format":"kestrova-record","version":1,"shared":{"patient":{"lastName":"a\ud800"}}})")
                                    << true << u"a\uFFFD"_s;
    // A file whose format is not kestrova-record is not a record, even though it is valid JSON.
    QTest::newRow("defaults file") << QByteArray(R"({"format":"kestrova-defaults","version":1,"clinic":{}})") << false << QString();
    QTest::newRow("newer version") << QByteArray(R"({"format":"kestrova-record","version":2})") << false << QString();
    // Half a document and a document followed by an extra "x" are both refused, so the whole input
    // must be one JSON value and nothing more.
    QTest::newRow("cut short") << good.left(good.size() / 2) << false << QString();
    QTest::newRow("trailing text") << good + "x" << false << QString();
    QTest::newRow("not JSON") << QByteArray("PK\x03\x04 zip") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
    const QByteArray head = R"({"format":"kestrova-record","version":1,"shared":{"patient":{"lastName":)";
    // Repeated keys are not an error: the later value replaces the earlier one, so "A" then "B"
    // leaves "B".
    QTest::newRow("duplicate key: the last counts") << head + R"("A","lastName":"B"}}})" << true << u"B"_s;
    // A second format key after the patient group replaces the first one, so the file stops being
    // a record. The last name "A" read before it must not remain in summary either.
    QTest::newRow("duplicate format") << head + R"("A"}},"format":"kestrova-defaults"})" << false << QString();
    // Arrays, numbers, null and strings holding braces, brackets and escaped quotes must all be
    // skipped without losing count of depth. The lastName under patient.z is nested one level too
    // deep and must not be taken; the direct one, "C", wins.
    QTest::newRow("nested values skipped")
        << QByteArray(R"({"format":"kestrova-record","version":1,"x":[{"y":"}\"]{"},[[],{}],-1.5e3,null],)"
                      R"("shared":{"visit":{"a":{"b":[1,{"c":"\\"}]}},"patient":{"z":{"lastName":"no"},"lastName":"C"}}})")
        << true << u"C"_s;
    // In "a\\", the escaped backslash must not be read as escaping the closing quote, so the name
    // is a followed by one backslash.
    QTest::newRow("backslash before the closing quote") << head + R"("a\\"}}})" << true << u"a\\"_s;
    QTest::newRow("surrogate pair") << head + R"("\uD83D\uDE00x"}}})" << true << u"\U0001F600x"_s;
    QTest::newRow("high surrogate before another escape") << head + R"("\ud83d\u0041"}}})" << true << u"\uFFFDA"_s;
    QTest::newRow("low surrogate alone") << head + R"("\udc00x"}}})" << true << u"\uFFFDx"_s;
    // Builds 200000 two-byte "\n" escapes, 400000 bytes of string that must decode to 200000
    // newlines followed by X.
    QTest::newRow("many escapes") << head + "\"" + QByteArray(200000, 'n').replace("n", "\\n") + "X\"}}}"
                                  << true << QString(200000, u'\n') + u'X';
    // A patient group that is a string and not an object still leaves a valid record, with an
    // empty last name.
    QTest::newRow("group not an object") << QByteArray(R"({"format":"kestrova-record","version":1,"shared":{"patient":"x"}})")
                                         << true << QString();
    QTest::newRow("cut inside an escape") << head + R"("ab\)" << false << QString();
    QTest::newRow("cut inside a \\u escape") << head + R"("ab\u00)" << false << QString();
    // \x is not a JSON escape, so the whole file is refused.
    QTest::newRow("unknown escape") << head + R"("a\x"}}})" << false << QString();
    QTest::newRow("cut after a key") << head.chopped(1) << false << QString();
    // Five thousand opening brackets with none closed must end in false, not in a crash or a hang.
    QTest::newRow("deep nesting") << QByteArray(R"({"format":"kestrova-record","version":1,"x":)") + QByteArray(5000, '[')
                                  << false << QString();
}

// Checks the return value and the last name for every row. The other facts are checked only for
// rows built from p, which are picked out by the first name Ana.
void TestRecordIndex::summaryOfRecordText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isRecord);
    QFETCH(QString, lastName);
    // summary starts default-constructed, so refused rows such as "duplicate format" show that
    // ReadRecordFacts leaves no partial name behind.
    RecordFacts summary;
    QCOMPARE(ReadRecordFacts(bytes, summary), isRecord);
    QCOMPARE(summary.lastName, lastName);
    if (isRecord && summary.firstName == u"Ana"_s) {
        QCOMPARE(summary.dob, u"1980-01-02"_s);
        QCOMPARE(summary.visitDate, u"2026-03-04"_s);
        QCOMPARE(summary.determination, u"meets2y"_s);
        QCOMPARE(summary.certificateExpiry, u"2028-03-04"_s);
        QCOMPARE(summary.forms, QStringList{u"mcsa-5875"_s});
        // The record's licenseNumber field comes out as licenceNumber in the facts.
        QCOMPARE(summary.licenceNumber, u"D123"_s);
        QVERIFY(summary.nationalRegistryReported);
        // The drug test's own reason is not the visit's.
        QCOMPARE(summary.reason, u"dot"_s);
    }
}

// The months a determination certifies for, and whether it was a one-time certificate
// of hypertension, as the page's rules decide them.
void TestRecordIndex::dotCertificateFacts_data()
{
    // Each row gives the visit's blood-pressure fields and the DOT group, with the certified
    // months expected and the one-time stage expected, or an empty string for none.
    QTest::addColumn<QJsonObject>("visit");
    QTest::addColumn<QJsonObject>("dot");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("oneTimeFor");

    // Builds the pressures as strings, as the form stores them. A second reading is added only
    // when sys2 is given, and dia2 may then be empty.
    const auto bp = [](const char* sys, const char* dia, const char* sys2 = nullptr, const char* dia2 = nullptr) {
        QJsonObject visit{{u"bpSys"_s, QString::fromLatin1(sys)}, {u"bpDia"_s, QString::fromLatin1(dia)}};
        if (sys2) {
            visit.insert(u"bpSys2"_s, QString::fromLatin1(sys2));
            visit.insert(u"bpDia2"_s, QString::fromLatin1(dia2));
        }
        return visit;
    };
    const QJsonObject meets{{u"determination"_s, u"meets2y"_s}};
    // periodOther defaults to an empty string, so only the "other" rows give it a value.
    const auto periodic = [](const char* period, const char* other = "") {
        return QJsonObject{{u"determination"_s, u"periodic"_s}, {u"period"_s, QString::fromLatin1(period)},
                           {u"periodOther"_s, QString::fromLatin1(other)}};
    };
    QJsonObject knownHypertension = periodic("3m");
    knownHypertension.insert(u"bpHistory"_s, u"known"_s);
    QJsonObject firstReading = periodic("1y");
    firstReading.insert(u"bpHistory"_s, u"first"_s);
    QJsonObject afterStage3 = periodic("3m");
    afterStage3.insert(u"bpHistory"_s, u"stage3"_s);

    // meets2y gives 24 months. The periodic choices 3m, 6m and 1y give 3, 6 and 12.
    QTest::newRow("2 years") << bp("128", "80") << meets << 24 << QString();
    QTest::newRow("3 months") << bp("128", "80") << periodic("3m") << 3 << QString();
    QTest::newRow("6 months") << bp("128", "80") << periodic("6m") << 6 << QString();
    QTest::newRow("1 year") << bp("128", "80") << periodic("1y") << 12 << QString();
    // With "other", a whole number is taken after trimming spaces, so " 18 " gives 18. The rows
    // with 25, 2.5 and "six" each give 0, as does periodic with no period.
    QTest::newRow("other, 18 months") << bp("128", "80") << periodic("other", " 18 ") << 18 << QString();
    QTest::newRow("other, 25 months") << bp("128", "80") << periodic("other", "25") << 0 << QString();
    QTest::newRow("other, a fraction") << bp("128", "80") << periodic("other", "2.5") << 0 << QString();
    QTest::newRow("other, not a number") << bp("128", "80") << periodic("other", "six") << 0 << QString();
    QTest::newRow("periodic, no period") << bp("128", "80") << periodic("") << 0 << QString();
    QTest::newRow("not certified") << bp("165", "95") << QJsonObject{{u"determination"_s, u"notMeet"_s}} << 0 << QString();
    // 160/95, 150/100 and 179/109 all give stage2, so one of the two values is enough. 180/95
    // gives no one-time stage, though the 3-month period still counts.
    QTest::newRow("stage 2") << bp("160", "95") << periodic("3m") << 3 << u"stage2"_s;
    QTest::newRow("stage 2 by the diastolic") << bp("150", "100") << periodic("3m") << 3 << u"stage2"_s;
    QTest::newRow("stage 2 up to 179/109") << bp("179", "109") << periodic("3m") << 3 << u"stage2"_s;
    QTest::newRow("stage 3 is not certified") << bp("180", "95") << periodic("3m") << 3 << QString();
    // When both values of the second reading are present, it replaces the first. 165/102 then
    // 138/88 gives nothing, and 138/88 then 162/90 gives stage2. With an empty second diastolic,
    // the first reading 165/102 decides.
    QTest::newRow("the second reading decides") << bp("165", "102", "138", "88") << periodic("3m") << 3 << QString();
    QTest::newRow("the second reading, stage 2") << bp("138", "88", "162", "90") << periodic("3m") << 3 << u"stage2"_s;
    QTest::newRow("a half second reading") << bp("165", "102", "138", "") << periodic("3m") << 3 << u"stage2"_s;
    // Stage 1 is reported only when bpHistory is known or stage3. 145/85 at a first reading gives
    // 12 months and no stage, and 139/89 is below stage 1.
    QTest::newRow("stage 1, known hypertension") << bp("145", "85") << knownHypertension << 3 << u"stage1"_s;
    QTest::newRow("stage 1, after stage 3") << bp("139", "90") << afterStage3 << 3 << u"stage1"_s;
    QTest::newRow("stage 1, first reading") << bp("145", "85") << firstReading << 12 << QString();
    QTest::newRow("below stage 1, known hypertension") << bp("139", "89") << knownHypertension << 3 << QString();
    // The stage is reported from the pressures even under a meets2y determination, whose 24 months
    // stay unchanged.
    QTest::newRow("stage 2 over-certified") << bp("170", "90") << meets << 24 << u"stage2"_s;
    QTest::newRow("no reading") << QJsonObject() << periodic("3m") << 3 << QString();
}

void TestRecordIndex::dotCertificateFacts()
{
    QFETCH(QJsonObject, visit);
    QFETCH(QJsonObject, dot);
    QFETCH(int, months);
    QFETCH(QString, oneTimeFor);
    RecordFacts facts;
    // The patient group is left empty here; only visit and the DOT group matter to these facts.
    QVERIFY(ReadRecordFacts(dotRecordBytes({}, visit, dot), facts));
    QCOMPARE(facts.certificateMonths, months);
    QCOMPARE(facts.oneTimeFor, oneTimeFor);
}

// Every kind of file the folder may hold, in one scan.
void TestRecordIndex::filesOfTheFolder()
{
    // Six records and four problem files make up the ten that count reports. notes.txt is not a
    // .kiv file, and vanishing.kiv is gone before it is read, so neither is counted.
    writePatients();
    QVERIFY(writeFile(recordPath(u"defaults.kiv"_s), R"({"format":"kestrova-defaults","version":1})"));
    QVERIFY(writeFile(recordPath(u"notes.txt"_s), "not looked at"));
    {
        // Sparse: 33 MiB on paper, nothing on disk.
        QFile big(recordPath(u"big.kiv"_s));
        // resize extends the empty file to 33 MiB, which the index must report as TooLarge.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(33 * 1024 * 1024));
    }
    // Root reads any file whatever its mode, so what cannot be read is a folder and a
    // pipe named like records (reading a pipe would wait for ever).
    QVERIFY(QDir().mkpath(recordPath(u"folder.kiv"_s)));
    // mkfifo returns 0 on success. The pipe must be reported without being opened for reading.
    QCOMPARE(::mkfifo(QFile::encodeName(recordPath(u"pipe.kiv"_s)).constData(), 0600), 0);
    QVERIFY(writeFile(recordPath(u"vanishing.kiv"_s), recordBytes({u"GONE"_s, {}, {}, {}, {}, {}, {}, {}, {}})));
    // The hook gets each path just before it is read. Removing vanishing.kiv there means the file
    // is listed but missing when read. The expected problems have no entry for it, so such a file
    // is dropped rather than reported.
    RecordIndex::setBeforeReadHook([this](const QString& path) {
        if (path.endsWith(u"vanishing.kiv"_s))
            QFile::remove(path);
    });

    RecordIndex index(indexPath());
    // The spy is attached before setFolder, so it catches every progress signal, including the
    // first.
    QSignalSpy progress(&index, &RecordIndex::progress);
    index.setFolder(m_records.path());
    QVERIFY(index.waitForIdle());
    QVERIFY(index.isReady());

    // An empty query returns every record, while problem files come only from problems().
    QCOMPARE(index.find({}).size(), 6);
    QHash<QString, IndexedRecord::State> problems;
    for (const IndexedRecord& r : index.problems())
        problems.insert(QFileInfo(r.path).fileName(), r.state);
    const QHash<QString, IndexedRecord::State> expected{{u"defaults.kiv"_s, IndexedRecord::State::NotARecord},
                                                        {u"big.kiv"_s, IndexedRecord::State::TooLarge},
                                                        {u"folder.kiv"_s, IndexedRecord::State::Unreadable},
                                                        {u"pipe.kiv"_s, IndexedRecord::State::Unreadable}};
    QCOMPARE(problems, expected);
    QCOMPARE(index.count(), 10);
    QVERIFY(!progress.isEmpty());
    // The last progress signal has done equal to total, so the final step is reported.
    QCOMPARE(progress.constLast().at(0).toInt(), progress.constLast().at(1).toInt());

    const QList<IndexedRecord> smith = index.find(byName(u"smith"_s));
    QCOMPARE(smith.size(), 1);
    const RecordFacts& s = smith.constFirst().summary;
    QCOMPARE(s.displayName(), u"SMITH, John"_s);
    QCOMPARE(s.employer, u"Example Freight Co."_s);
    QCOMPARE(s.forms, (QStringList{u"visit-face-sheet"_s, u"mcsa-5875"_s, u"mcsa-5876"_s}));
    QCOMPARE(s.certificateExpiry, u"2028-03-04"_s);
    // The stored path is absolute, and size is the file's byte count on disk.
    QCOMPARE(smith.constFirst().path, QFileInfo(recordPath(u"smith.kiv"_s)).absoluteFilePath());
    QCOMPARE(smith.constFirst().size, QFileInfo(recordPath(u"smith.kiv"_s)).size());
}

void TestRecordIndex::search_data()
{
    // field names the RecordQuery member that the row sets. found holds the sorted last names
    // expected.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    const QStringList none;
    // Name words match as prefixes. "sm" finds both "SMITH" and "SMYTHE", and "Smith, J" matches
    // the last name, then the first.
    QTest::newRow("two letters") << u"name"_s << u"sm"_s << QStringList{u"SMITH"_s, u"SMYTHE"_s};
    QTest::newRow("last, first") << u"name"_s << u"Smith, J"_s << QStringList{u"SMITH"_s};
    QTest::newRow("first name") << u"name"_s << u"ann"_s << QStringList{u"SMYTHE"_s};
    // Accents are ignored both ways, so "muller" finds the first name with an umlaut.
    QTest::newRow("accent-free") << u"name"_s << u"muller"_s << QStringList{u"ANDERSON"_s};
    QTest::newRow("apostrophe") << u"name"_s << u"O'Brien"_s << QStringList{u"O'BRIEN"_s};
    QTest::newRow("without the apostrophe") << u"name"_s << u"o brien"_s << QStringList{u"O'BRIEN"_s};
    // The operator-like words, quotes and a star are searched as plain text. "AND" finds the
    // quoted name and, by prefix, "ANDERSON".
    QTest::newRow("quoted operator") << u"name"_s << u"\"AND\""_s << QStringList{u"\"AND\""_s};
    QTest::newRow("operator as a word") << u"name"_s << u"AND"_s << QStringList{u"\"AND\""_s, u"ANDERSON"_s};
    QTest::newRow("star") << u"name"_s << u"*"_s << QStringList{u"*"_s};
    // Text that would be malformed search syntax finds nothing, rather than failing or matching
    // everything.
    QTest::newRow("unbalanced quote") << u"name"_s << u"\"sm"_s << none;
    QTest::newRow("NEAR and brackets") << u"name"_s << u"NEAR(sm"_s << none;
    QTest::newRow("column filter syntax") << u"name"_s << u"employer:example"_s << none;
    // Employer words also match by prefix, keeping the ampersand and the star as typed.
    QTest::newRow("employer words") << u"employer"_s << u"example fr"_s << QStringList{u"\"AND\""_s, u"SMITH"_s};
    QTest::newRow("employer with ampersand") << u"employer"_s << u"O'Hara &"_s << QStringList{u"O'BRIEN"_s};
    QTest::newRow("employer star") << u"employer"_s << u"star *"_s << QStringList{u"ANDERSON"_s};
    QTest::newRow("date of birth") << u"dob"_s << u"1990-12-31"_s << QStringList{u"O'BRIEN"_s};
    // Both date bounds include the date itself. From 2026-01-15 finds the exam on that day and the
    // later ones on 2026-02-01 and 2026-03-04. Up to 2024-07-01 finds that day and 2023-05-05.
    QTest::newRow("visit from") << u"visitFrom"_s << u"2026-01-15"_s << QStringList{u"ANDERSON"_s, u"O'BRIEN"_s, u"SMITH"_s};
    QTest::newRow("visit to") << u"visitTo"_s << u"2024-07-01"_s << QStringList{u"\"AND\""_s, u"*"_s};
    QTest::newRow("reason") << u"reason"_s << u"injury"_s << QStringList{u"SMYTHE"_s};
    QTest::newRow("form") << u"form"_s << u"mcsa-5875"_s << QStringList{u"ANDERSON"_s, u"O'BRIEN"_s, u"SMITH"_s};
    // A form matches only by its whole id, so "mcsa-587" finds nothing.
    QTest::newRow("form id is whole") << u"form"_s << u"mcsa-587"_s << none;
    QTest::newRow("DOT result") << u"determination"_s << u"notMeet"_s << QStringList{u"ANDERSON"_s};
    // The expiry bound 2027-12-31 takes 2027-01-15 and leaves out 2028-03-04. Records with no
    // expiry are never found.
    QTest::newRow("expiring by") << u"expiryTo"_s << u"2027-12-31"_s << QStringList{u"O'BRIEN"_s};
    // Quote characters in a value find nothing, because no reason equals that text.
    QTest::newRow("SQL in a value") << u"reason"_s << u"dot' OR '1'='1"_s << none;
}

void TestRecordIndex::search()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    writePatients();
    RecordIndex index(indexPath());
    index.setFolder(m_records.path());
    QVERIFY(index.waitForIdle());

    RecordQuery query;
    // Maps each column name to the matching member, so a row sets exactly one criterion and leaves
    // the rest empty.
    QHash<QString, QString*> fields{{u"name"_s, &query.name}, {u"employer"_s, &query.employer},
                                    {u"dob"_s, &query.dob}, {u"visitFrom"_s, &query.visitFrom},
                                    {u"visitTo"_s, &query.visitTo}, {u"reason"_s, &query.reason},
                                    {u"form"_s, &query.form}, {u"determination"_s, &query.determination},
                                    {u"expiryTo"_s, &query.expiryTo}};
    *fields.value(field) = text;
    QCOMPARE(lastNames(index.find(query)), found);
}

// A driver's DOT exams, matched by licence or else by name and date of birth.
void TestRecordIndex::earlierDotVisits_data()
{
    // The rows fill DriverKey in this order: licence number, state, last name, first name, birth
    // date. found lists the file names in the order returned, newest exam first.
    QTest::addColumn<DriverKey>("key");
    QTest::addColumn<QString>("exclude");
    QTest::addColumn<QStringList>("found");

    // spaced.kiv matches by licence, and unlicensed.kiv, which has no licence, matches by name and
    // birth date. other-licence.kiv has another licence and is left out, as are now.kiv by the
    // exclusion, oklahoma.kiv by state and not-dot.kiv by its forms. The 2025-01-01 exam comes
    // before the 2024-01-01 one.
    QTest::newRow("licence, and name where a record has none")
        << DriverKey{u"D123"_s, u"TX"_s, u"Smith"_s, u"John"_s, u"1980-01-02"_s} << u"now.kiv"_s
        << QStringList{u"unlicensed.kiv"_s, u"spaced.kiv"_s};
    // Case and spaces in the licence number and the state are ignored, so " d 123 "/"tx" matches
    // the record stored as "d 123"/"tx".
    QTest::newRow("licence, case and spaces aside") << DriverKey{u" d 123 "_s, u"tx"_s, {}, {}, {}} << u"now.kiv"_s
                                                    << QStringList{u"spaced.kiv"_s};
    // With no licence in the key, name and birth date decide, ignoring case and the trailing
    // space. That brings in other-licence.kiv too, ordered 2026-01-01, 2025-06-01, 2025-01-01,
    // 2024-01-01.
    QTest::newRow("name and birth date") << DriverKey{{}, {}, u"SMITH "_s, u"john"_s, u"1980-01-02"_s} << QString()
                                         << QStringList{u"now.kiv"_s, u"other-licence.kiv"_s, u"unlicensed.kiv"_s,
                                                        u"spaced.kiv"_s};
    // oklahoma.kiv has a last name that differs, so only its OK licence finds it.
    QTest::newRow("another state's licence") << DriverKey{u"D123"_s, u"OK"_s, {}, {}, {}} << QString()
                                             << QStringList{u"oklahoma.kiv"_s};
    // A licence without its state, a name without a birth date, or an empty key each find nothing.
    QTest::newRow("a licence without its state") << DriverKey{u"D123"_s, {}, {}, {}, {}} << QString() << QStringList();
    QTest::newRow("a name without a birth date") << DriverKey{{}, {}, u"Smith"_s, u"John"_s, {}} << QString()
                                                 << QStringList();
    QTest::newRow("nothing") << DriverKey() << QString() << QStringList();
}

void TestRecordIndex::earlierDotVisits()
{
    QFETCH(DriverKey, key);
    QFETCH(QString, exclude);
    QFETCH(QStringList, found);

    const auto patient = [](const QString& number, const QString& state, const QString& last = u"SMITH"_s) {
        return QJsonObject{{u"lastName"_s, last}, {u"firstName"_s, u"John"_s}, {u"dob"_s, u"1980-01-02"_s},
                           {u"licenseNumber"_s, number}, {u"licenseState"_s, state}};
    };
    const auto exam = [](const QString& date) { return QJsonObject{{u"examDate"_s, date}}; };
    // Every DOT file carries the same DOT group, so the first visit found has these values
    // whichever file it comes from.
    const QJsonObject dot{{u"determination"_s, u"periodic"_s}, {u"period"_s, u"other"_s}, {u"periodOther"_s, u"18"_s},
                          {u"expiryDate"_s, u"2025-07-01"_s}, {u"exemptionType"_s, u"epilepsy"_s},
                          {u"exemptionNumber"_s, u"EX-9"_s}, {u"exemptionDate"_s, u"2023-05-06"_s},
                          {u"form5870Date"_s, u"2023-12-01"_s}, {u"form5871Date"_s, u"2023-12-02"_s}};
    // not-dot.kiv matches by licence and has an exam, but it lists only work-status and is never
    // returned.
    const QList<std::pair<QString, QByteArray>> files = {
        {u"now.kiv"_s, dotRecordBytes(patient(u"D123"_s, u"TX"_s), exam(u"2026-01-01"_s), dot)},
        {u"spaced.kiv"_s, dotRecordBytes(patient(u"d 123"_s, u"tx"_s), exam(u"2024-01-01"_s), dot)},
        {u"unlicensed.kiv"_s, dotRecordBytes(patient({}, {}, u"Smith"_s), exam(u"2025-01-01"_s), dot)},
        {u"other-licence.kiv"_s, dotRecordBytes(patient(u"X9"_s, u"TX"_s), exam(u"2025-06-01"_s), dot)},
        {u"not-dot.kiv"_s, dotRecordBytes(patient(u"D123"_s, u"TX"_s), exam(u"2025-03-01"_s), {}, {u"work-status"_s})},
        {u"oklahoma.kiv"_s, dotRecordBytes(patient(u"D123"_s, u"OK"_s, u"OTHER"_s), exam(u"2022-01-01"_s), dot)},
    };
    for (const auto& [name, bytes] : files)
        QVERIFY(writeFile(recordPath(name), bytes));
    RecordIndex index(indexPath());
    index.setFolder(m_records.path());
    QVERIFY(index.waitForIdle());

    // An empty exclude becomes a null QString; otherwise the full path of that file in the records
    // folder is passed.
    const QList<IndexedRecord> visits = index.earlierDotVisits(key, exclude.isEmpty() ? QString() : recordPath(exclude));
    QStringList names;
    for (const IndexedRecord& r : visits)
        names << QFileInfo(r.path).fileName();
    QCOMPARE(names, found);
    if (!visits.isEmpty()) {
        const RecordFacts& s = visits.constFirst().summary;
        QCOMPARE(s.determination, u"periodic"_s);
        QCOMPARE(s.certificateMonths, 18);
        QCOMPARE(s.periodOther, u"18"_s);
        QCOMPARE(s.certificateExpiry, u"2025-07-01"_s);
        QCOMPARE((QStringList{s.exemptionType, s.exemptionNumber, s.exemptionDate, s.form5870Date, s.form5871Date}),
                 (QStringList{u"epilepsy"_s, u"EX-9"_s, u"2023-05-06"_s, u"2023-12-01"_s, u"2023-12-02"_s}));
    }
}

// A changed file is read again, an unchanged one is not; a new file, a removed file
// and a save the program reports are all followed.
void TestRecordIndex::followsChanges()
{
    // The first index builds the file and is destroyed. The hook is installed only afterwards, so
    // reads from that first build are not recorded.
    writePatients();
    {
        RecordIndex index(indexPath());
        index.setFolder(m_records.path());
        QVERIFY(index.waitForIdle());
    }
    QStringList read;
    // The hook runs on the index's thread while the test reads read on its own, so the list is
    // guarded by the mutex.
    QMutex mutex;
    RecordIndex::setBeforeReadHook([&](const QString& path) {
        QMutexLocker lock(&mutex);
        read << QFileInfo(path).fileName();
    });
    // Another start with nothing changed reads nothing.
    RecordIndex index(indexPath());
    index.setFolder(m_records.path());
    QVERIFY(index.waitForIdle());
    QCOMPARE(read, QStringList());
    QCOMPARE(index.find({}).size(), 6);

    Patient renamed{u"SMITH-JONES"_s, u"John"_s, u"1980-01-02"_s, u"Example Freight Co."_s, u"2026-03-05"_s, u"dot"_s,
                    {}, {}, {u"mcsa-5875"_s}};
    // Rewriting smith.kiv changes its content and size, and star.kiv is removed. rescan must read
    // only the changed file, and must drop the removed file's entry without a read.
    QVERIFY(writeFile(recordPath(u"smith.kiv"_s), recordBytes(renamed)));
    QVERIFY(QFile::remove(recordPath(u"star.kiv"_s)));
    index.rescan();
    QVERIFY(index.waitForIdle());
    QCOMPARE(read, QStringList{u"smith.kiv"_s});
    QCOMPARE(lastNames(index.find(byName(u"smith-jones"_s))), QStringList{u"SMITH-JONES"_s});
    QCOMPARE(lastNames(index.find(byName(u"*"_s))), QStringList());

    // The program's own save, reported at once.
    renamed.last = u"JONES"_s;
    QVERIFY(writeFile(recordPath(u"smith.kiv"_s), recordBytes(renamed)));
    // refreshFile reads the given path at once, without waiting for the folder watcher.
    index.refreshFile(recordPath(u"smith.kiv"_s));
    QVERIFY(index.waitForIdle());
    QCOMPARE(lastNames(index.find(byName(u"jones"_s))), QStringList{u"JONES"_s});

    // Someone else's save into the folder, seen by the watcher.
    QVERIFY(writeFile(recordPath(u"new.kiv"_s), recordBytes({u"NEWCOMER"_s, {}, {}, {}, {}, {}, {}, {}, {}})));
    // QTRY polls for up to 20 s while running the event loop, so the watcher's notification can
    // arrive and new.kiv can be read.
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(index.find(byName(u"newc"_s))), QStringList{u"NEWCOMER"_s}, 20000);
}

// A record whose name holds megabytes of escapes is read in about the time of its bytes:
// the others are found at once, and its own facts are right.
void TestRecordIndex::recordFullOfEscapesDoesNotStall()
{
    writePatients();
    // That makes 2,097,152 escapes of two bytes each, 4,194,304 bytes that decode to as many
    // newlines, still below the 33 MiB file that filesOfTheFolder reports as TooLarge.
    const int escapes = 2 * 1024 * 1024; // 4 MB of "\\n"
    const QByteArray big = R"({"format":"kestrova-record","version":1,"shared":{"patient":{"lastName":")"
                           + QByteArray(escapes, 'n').replace("n", "\\n")
                           + R"(END","firstName":"Ida"},"visit":{"examDate":"2026-04-05"}},"forms":["mcsa-5875"]})";
    QVERIFY(writeFile(recordPath(u"escapes.kiv"_s), big));
    RecordIndex index(indexPath());
    index.setFolder(m_records.path());
    // Seven records means the six patients plus escapes.kiv, all within 15 s.
    QTRY_COMPARE_WITH_TIMEOUT(index.find({}).size(), 7, 15000);
    const QList<IndexedRecord> found = index.find(byName(u"ida"_s));
    QCOMPARE(found.size(), 1);
    // The decoded name must match exactly, with no escape dropped and none cut off.
    QCOMPARE(found.first().summary.lastName, QString(escapes, u'\n') + u"END"_s);
    QCOMPARE(found.first().summary.visitDate, u"2026-04-05"_s);
    QCOMPARE(found.first().summary.forms, QStringList{u"mcsa-5875"_s});
}

// A search while the index is being built can tell so from before the first file is
// read, not only after hundreds of them.
void TestRecordIndex::indexingIsToldFromTheStart()
{
    writePatients();
    // The index's thread waits at its first file until the test lets it go.
    QSemaphore letGo;
    RecordIndex::setBeforeReadHook([&](const QString&) {
        letGo.acquire();
        letGo.release();
    });
    // A failed check still lets the index's thread go, so the index can close.
    const auto unblock = qScopeGuard([&] { letGo.release(); });
    RecordIndex index(indexPath());
    QSignalSpy progress(&index, &RecordIndex::progress);
    index.setFolder(m_records.path());
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 20000);
    // The first signal is (0, 6): sent before any file is read, with the total already known from
    // listing the folder.
    QCOMPARE(progress.constFirst(), (QVariantList{0, 6}));
    int done = -1, total = -1;
    // indexingProgress returns true and fills done and total while indexing runs, and returns
    // false once the index is idle.
    QVERIFY(index.indexingProgress(done, total));
    QCOMPARE(done, 0);
    QCOMPARE(total, 6);
    letGo.release();
    QVERIFY(index.waitForIdle());
    QVERIFY(!index.indexingProgress(done, total));
    QCOMPARE(index.find({}).size(), 6);
}

// Making an index (as the program does while it starts) neither opens nor makes its
// file; the first folder to read does.
void TestRecordIndex::opensOnlyWhenThereIsWork()
{
    writePatients();
    RecordIndex index(indexPath());
    // With no folder set there is nothing to wait for, and the index is neither ready nor has it
    // created its file.
    QVERIFY(index.waitForIdle());
    QVERIFY(!index.isReady());
    QVERIFY(!QFile::exists(indexPath()));
    index.setFolder(m_records.path());
    QVERIFY(index.waitForIdle());
    QVERIFY(index.isReady());
    QCOMPARE(index.find({}).size(), 6);
}

void TestRecordIndex::damagedIndexIsRebuilt()
{
    writePatients();
    // The file starts with the SQLite header text followed by 8192 filler bytes, so it looks like
    // a database but cannot be read as one.
    QVERIFY(writeFile(indexPath(), QByteArray("SQLite format 3") + QByteArray(8192, '\x5a')));
    RecordIndex index(indexPath());
    QSignalSpy damaged(&index, &RecordIndex::damagedIndexSetAside);
    index.setFolder(m_records.path());
    QVERIFY(index.waitForIdle());
    // Exactly one damagedIndexSetAside signal is expected. Its first argument is the path of the
    // copy that is kept, and a fresh index must then hold all six records.
    QCOMPARE(damaged.size(), 1);
    const QString aside = damaged.constFirst().constFirst().toString();
    QVERIFY(QFile::exists(aside));
    QCOMPARE(index.find({}).size(), 6);

}

// An index another program holds under an exclusive lock is healthy: it is neither set
// aside nor are its journal files touched, and indexing goes on once it is let go.
void TestRecordIndex::busyIndexIsWaitedFor()
{
    writePatients();
    {
        RecordIndex index(indexPath());
        index.setFolder(m_records.path());
        QVERIFY(index.waitForIdle());
    }
    const QString holderName = u"other-program"_s;
    {
        // A second connection under its own name holds the index. The query with a write inside
        // BEGIN EXCLUSIVE keeps the exclusive lock. The transaction stays open on the connection
        // after this block, because the connection remains registered under holderName.
        QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, holderName);
        holder.setDatabaseName(indexPath());
        QVERIFY(holder.open());
        QSqlQuery q(holder);
        QVERIFY(q.exec(u"SELECT count(*) FROM records"_s)); // opens the shared memory file
        q.finish();
        QVERIFY(q.exec(u"PRAGMA locking_mode = EXCLUSIVE"_s));
        QVERIFY(q.exec(u"BEGIN EXCLUSIVE"_s));
        QVERIFY(q.exec(u"UPDATE meta SET value = value"_s));
    }
    // Notes which journal files exist while the lock is held, so the checks below can show that
    // none of them was removed.
    QStringList journals;
    for (const QString& suffix : {u"-wal"_s, u"-shm"_s}) {
        if (QFile::exists(indexPath() + suffix))
            journals << indexPath() + suffix;
    }
    QVERIFY(!journals.isEmpty());
    // later.kiv gives the index new work, which can be done only after the lock is released.
    QVERIFY(writeFile(recordPath(u"later.kiv"_s), recordBytes({u"LATER"_s, {}, {}, {}, {}, {}, {}, {}, {}})));

    RecordIndex index(indexPath());
    QSignalSpy busy(&index, &RecordIndex::indexBusy);
    QSignalSpy damaged(&index, &RecordIndex::damagedIndexSetAside);
    index.setFolder(m_records.path());
    // Waits up to 30 s for either signal, then requires that it was the busy one. No file named
    // like a damaged copy may appear, and the index and journals must remain.
    QTRY_VERIFY_WITH_TIMEOUT(!busy.isEmpty() || !damaged.isEmpty(), 30000);
    QCOMPARE(damaged.size(), 0);
    QCOMPARE(QDir(m_data.path()).entryList({u"*damaged*"_s}), QStringList());
    QVERIFY(QFile::exists(indexPath()));
    for (const QString& journal : std::as_const(journals))
        QVERIFY2(QFile::exists(journal), qPrintable(journal));

    {
        // database(holderName, false) fetches the registered connection without opening it again.
        // COMMIT ends the exclusive transaction and releases the lock.
        QSqlDatabase holder = QSqlDatabase::database(holderName, false);
        QSqlQuery(holder).exec(u"COMMIT"_s);
        holder.close();
    }
    // removeDatabase is called only after the block's QSqlDatabase has gone, since Qt warns when a
    // connection is removed while a handle to it still exists.
    QSqlDatabase::removeDatabase(holderName);
    // Once the lock is gone, indexing resumes, finds later.kiv, and ends with seven records and
    // still no damaged signal.
    QTRY_COMPARE_WITH_TIMEOUT(lastNames(index.find(byName(u"later"_s))), QStringList{u"LATER"_s}, 30000);
    QCOMPARE(index.find({}).size(), 7);
    QCOMPARE(damaged.size(), 0);
}

// Deleting the index costs a rebuild and says nothing.
void TestRecordIndex::deletedIndexIsRebuilt()
{
    writePatients();
    {
        RecordIndex index(indexPath());
        index.setFolder(m_records.path());
        QVERIFY(index.waitForIdle());
    }
    // Removes the index together with its -wal and -shm files, so nothing is left that could look
    // like a damaged database.
    for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(indexPath() + suffix);
    RecordIndex index(indexPath());
    QSignalSpy damaged(&index, &RecordIndex::damagedIndexSetAside);
    index.setFolder(m_records.path());
    QVERIFY(index.waitForIdle());
    // A missing index is simply rebuilt: no damaged signal, and all six records return.
    QCOMPARE(damaged.size(), 0);
    QCOMPARE(index.find({}).size(), 6);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, whose event loop serves the QTRY checks, signal
// spies and the folder watcher. The moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_GUILESS_MAIN(TestRecordIndex)
#include "tst_recordindex.moc"
