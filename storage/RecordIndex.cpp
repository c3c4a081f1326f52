#include "storage/RecordIndex.h"

#include "storage/PrivateFiles.h"
#include "storage/TextFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Raised whenever the tables change; an index of another schema is rebuilt.
constexpr int SchemaVersion = 2;
constexpr int FilesPerCommit = 500;
constexpr int FilesPerBatch = 100;
constexpr int ScanDelayMs = 700;
// Another program holding the index file (a backup, a second desk's program, a look with
// a database tool) is waited for this long by each statement, then the work is tried
// again after RetryMs; a busy index is never taken for a damaged one.
constexpr int WriterBusyTimeoutMs = 500;
constexpr int ReaderBusyTimeoutMs = 250;
constexpr int RetryMs = 2000;

const QString RecordColumns = u"path, size, mtime, state, last_name, first_name, middle, dob, phone, employee_id, "
                              "licence_number, licence_state, employer, job_title, visit_date, reason, "
                              "next_appointment, forms, determination, cert_expiry, dot_follow_up, nr_reported, "
                              "names_folded, employer_folded, period, period_other, cert_months, one_time_for, "
                              "exemption_type, exemption_number, exemption_date, form_5870_date, form_5871_date, "
                              "licence_key, person_key"_s;
constexpr int RecordColumnCount = 35;

const char* const SchemaStatements[] = {
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE records(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, size INTEGER NOT NULL, "
    "mtime INTEGER NOT NULL, state INTEGER NOT NULL, last_name TEXT, first_name TEXT, middle TEXT, dob TEXT, "
    "phone TEXT, employee_id TEXT, licence_number TEXT, licence_state TEXT, employer TEXT, job_title TEXT, "
    "visit_date TEXT, reason TEXT, next_appointment TEXT, forms TEXT, determination TEXT, cert_expiry TEXT, "
    "dot_follow_up TEXT, nr_reported INTEGER, names_folded TEXT, employer_folded TEXT, period TEXT, period_other TEXT, "
    "cert_months INTEGER, one_time_for TEXT, exemption_type TEXT, exemption_number TEXT, exemption_date TEXT, "
    "form_5870_date TEXT, form_5871_date TEXT, licence_key TEXT, person_key TEXT)",
    "CREATE INDEX records_visit ON records(visit_date)",
    "CREATE INDEX records_licence ON records(licence_key)",
    "CREATE INDEX records_person ON records(person_key)",
    "CREATE INDEX records_expiry ON records(cert_expiry)",
    "CREATE VIRTUAL TABLE records_text USING fts5(names, employer, "
    "tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3')",
};

namespace fs = std::filesystem;

// A file as listed: its size and time straight from the file system. (QFileInfo's
// times go through the local time zone, which costs more than the rest of a scan.)
struct Listed {
    QString path;
    bool regular = false;
    qint64 size = 0;
    qint64 mtimeMs = 0;
};

// One stat call a file: the listing of a large folder is mostly these calls.
bool stat(const fs::path& file, Listed& out)
{
    struct ::stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return false;
    out.path = QDir::fromNativeSeparators(QString::fromStdU16String(file.u16string()));
    out.regular = S_ISREG(info.st_mode);
    out.size = out.regular ? qint64(info.st_size) : 0;
    out.mtimeMs = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return true;
}

// Reads up to limit + 1 bytes of the file into buffer, so that a file grown past the
// limit since it was listed shows as too large. Returns the bytes read, or -1.
qint64 readFile(const fs::path& file, qint64 expectedSize, qint64 limit, QByteArray& buffer)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a pipe put here since the listing never waits
    if (fd < 0)
        return -1;
    buffer.resize(qsizetype(qMin(expectedSize, limit)) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == buffer.size()) {
            if (total > limit)
                break;
            buffer.resize(qsizetype(qMin<qint64>(total * 2, limit + 1)));
        }
        const ssize_t n = ::read(fd, buffer.data() + total, size_t(buffer.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            total = -1;
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    return total;
}

bool isRecordName(const fs::path& file)
{
    return QString::fromStdU16String(file.extension().u16string()).compare(u".kiv"_s, Qt::CaseInsensitive) == 0;
}

bool exec(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    return query.exec(statement);
}

// SQLITE_BUSY or SQLITE_LOCKED (extended codes included): another connection holds a
// lock, and the file itself is fine.
bool isBusy(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

// Takes the write lock at once, so that a busy index costs one wait, not one per statement.
bool beginWriting(QSqlDatabase& db, bool& busy)
{
    QSqlQuery query(db);
    const bool ok = query.exec(u"BEGIN IMMEDIATE"_s);
    busy = !ok && isBusy(query.lastError());
    return ok;
}

bool commitWriting(QSqlDatabase& db, bool& busy)
{
    QSqlQuery query(db);
    if (query.exec(u"COMMIT"_s))
        return true;
    busy = isBusy(query.lastError());
    exec(db, u"ROLLBACK"_s);
    return false;
}

// Words typed in a search box: runs of letters and digits, as the full-text index
// splits names. The rest of the text (quotes, apostrophes, stars) is matched as typed.
QStringList searchWords(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c.isMark()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// The parts of the typed text that hold more than letters and digits ("o'brien",
// "\"and\"", "*"): each must appear in the name as typed.
QStringList literalParts(const QString& text)
{
    QStringList parts;
    for (const QString& part : text.toCaseFolded().split(u' ', Qt::SkipEmptyParts)) {
        QString trimmed = part;
        while (trimmed.endsWith(u','))
            trimmed.chop(1);
        const bool plain = std::all_of(trimmed.cbegin(), trimmed.cend(),
                                       [](QChar c) { return c.isLetterOrNumber() || c.isMark(); });
        if (!trimmed.isEmpty() && !plain)
            parts << trimmed;
    }
    return parts;
}

IndexedRecord recordFrom(const QSqlQuery& q)
{
    IndexedRecord r;
    r.path = q.value(0).toString();
    r.size = q.value(1).toLongLong();
    r.modifiedMs = q.value(2).toLongLong();
    r.state = IndexedRecord::State(q.value(3).toInt());
    RecordFacts& s = r.summary;
    s.lastName = q.value(4).toString();
    s.firstName = q.value(5).toString();
    s.middleInitial = q.value(6).toString();
    s.dob = q.value(7).toString();
    s.phone = q.value(8).toString();
    s.employeeId = q.value(9).toString();
    s.licenceNumber = q.value(10).toString();
    s.licenceState = q.value(11).toString();
    s.employer = q.value(12).toString();
    s.jobTitle = q.value(13).toString();
    s.visitDate = q.value(14).toString();
    s.reason = q.value(15).toString();
    s.nextAppointment = q.value(16).toString();
    s.forms = q.value(17).toString().split(u' ', Qt::SkipEmptyParts);
    s.determination = q.value(18).toString();
    s.certificateExpiry = q.value(19).toString();
    s.dotFollowUp = q.value(20).toString();
    s.nationalRegistryReported = q.value(21).toInt() != 0;
    s.period = q.value(24).toString();
    s.periodOther = q.value(25).toString();
    s.certificateMonths = q.value(26).toInt();
    s.oneTimeFor = q.value(27).toString();
    s.exemptionType = q.value(28).toString();
    s.exemptionNumber = q.value(29).toString();
    s.exemptionDate = q.value(30).toString();
    s.form5870Date = q.value(31).toString();
    s.form5871Date = q.value(32).toString();
    return r;
}

// A licence as the index matches it: number and issuing state, case and spaces aside;
// empty unless both are given.
QString licenceKey(const QString& number, const QString& state)
{
    const auto fold = [](const QString& text) {
        QString out;
        for (const QChar c : text) {
            if (!c.isSpace())
                out += c;
        }
        return out.toCaseFolded();
    };
    const QString n = fold(number), st = fold(state);
    return n.isEmpty() || st.isEmpty() ? QString() : n + u'\x1f' + st;
}

// Last name, first name and date of birth as the index matches them; empty unless all
// three are given.
QString personKey(const QString& lastName, const QString& firstName, const QString& dob)
{
    const QStringList parts{lastName.simplified().toCaseFolded(), firstName.simplified().toCaseFolded(), dob.trimmed()};
    return parts.contains(QString()) ? QString() : parts.join(u'\x1f');
}

} // namespace

// Everything that writes the index runs here, on the index's own thread.
class RecordIndex::Worker : public QObject
{
public:
    Worker(RecordIndex* owner, QString databasePath)
        : m_owner(owner), m_databasePath(std::move(databasePath)),
          m_connection(u"kestrova-index-writer-%1"_s.arg(quintptr(this), 0, 16))
    {
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> scanQueued{false};

    void open();
    void close();
    void scan(const QString& folder);
    void refresh(const QString& path);

private:
    struct Known {
        qint64 size;
        qint64 mtime;
    };

    bool openDatabase(bool& damaged, bool& busy);
    // The index is held by another program: tell the owner, and try again later.
    void retryLater();
    bool createSchema(bool& busy);
    void setAside();
    // Reads and parses one listed file; safe on any thread. Empty when the file is gone.
    static std::optional<IndexedRecord> readEntry(const Listed& info, QByteArray& buffer);
    // Indexes one file of the folder; false when it is gone (deleted meanwhile).
    bool indexFile(const Listed& info, bool known = true);
    void store(const IndexedRecord& entry, bool known);
    void removeEntry(const QString& path);
    void prepareStatements();
    template<typename F>
    void tellOwner(F f)
    {
        QMetaObject::invokeMethod(m_owner, std::move(f), Qt::QueuedConnection);
    }

    RecordIndex* m_owner;
    QString m_databasePath;
    QString m_connection;
    bool m_open = false;
    bool m_retryPending = false;
    QByteArray m_buffer;
    // Prepared once per connection: a first index runs them for every file.
    std::unique_ptr<QSqlQuery> m_removeText, m_removeRecord, m_insertRecord, m_insertText;
};

void RecordIndex::Worker::prepareStatements()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const auto prepared = [&db](const QString& text) {
        auto query = std::make_unique<QSqlQuery>(db);
        query->prepare(text);
        return query;
    };
    m_removeText = prepared(u"DELETE FROM records_text WHERE rowid IN (SELECT id FROM records WHERE path = ?)"_s);
    m_removeRecord = prepared(u"DELETE FROM records WHERE path = ?"_s);
    m_insertRecord = prepared(u"INSERT INTO records("_s + RecordColumns + u") VALUES (?"_s
                              + u", ?"_s.repeated(RecordColumnCount - 1) + u')');
    m_insertText = prepared(u"INSERT INTO records_text(rowid, names, employer) VALUES (?, ?, ?)"_s);
}

void RecordIndex::Worker::open()
{
    bool damaged = false;
    bool busy = false;
    bool ok = openDatabase(damaged, busy);
    if (!ok && damaged && !busy) {
        close();
        setAside();
        ok = openDatabase(damaged, busy);
    }
    if (!ok) {
        close();
        if (busy)
            retryLater();
        return;
    }
    m_open = ok;
    if (ok)
        prepareStatements();
    if (ok)
        tellOwner([owner = m_owner] {
            owner->m_ready = true;
            emit owner->ready();
        });
}

bool RecordIndex::Worker::openDatabase(bool& damaged, bool& busy)
{
    damaged = false;
    busy = false;
    // SQLite follows links: a link in the data folder's way, or at the index's own names,
    // would have the patients' names written wherever it points.
    const QString folderLink = TextFiles::linkInDataFolder(QFileInfo(m_databasePath).absolutePath());
    if (!folderLink.isEmpty()) {
        tellOwner([owner = m_owner, cause = PrivateFiles::linkRefused(folderLink)] { emit owner->unavailable(cause); });
        return false;
    }
    for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
        if (PrivateFiles::isLink(m_databasePath + suffix)) {
            damaged = true; // set aside: the link is moved, never followed, and the index made anew
            return false;
        }
    }
    const bool existed = QFileInfo::exists(m_databasePath);
    // Created 0600 before SQLite opens it; its -wal and -shm take the file's mode.
    QString cause;
    if (!PrivateFiles::makePrivateFile(m_databasePath, &cause)) {
        tellOwner([owner = m_owner, cause] { emit owner->unavailable(cause); });
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    db.setDatabaseName(m_databasePath);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(WriterBusyTimeoutMs));
    if (!db.open()) {
        busy = isBusy(db.lastError());
        damaged = existed;
        return false;
    }
    QSqlQuery check(db);
    if (!check.exec(u"PRAGMA quick_check"_s) || !check.next()) {
        busy = isBusy(check.lastError());
        damaged = existed;
        return false;
    }
    if (check.value(0).toString() != u"ok"_s) {
        damaged = existed;
        return false;
    }
    check.finish();
    int version = 0;
    QSqlQuery meta(db);
    if (meta.exec(u"SELECT value FROM meta WHERE key = 'schema'"_s) && meta.next())
        version = meta.value(0).toInt();
    else if (isBusy(meta.lastError()))
        busy = true;
    meta.finish();
    if (busy)
        return false;
    if (version != SchemaVersion) {
        // Another schema, or a new file: the cache is simply made again.
        if (!createSchema(busy)) {
            damaged = existed;
            return false;
        }
    }
    exec(db, u"PRAGMA journal_mode = WAL"_s);
    exec(db, u"PRAGMA synchronous = NORMAL"_s);
    exec(db, u"PRAGMA cache_size = -16384"_s);
    return true;
}

bool RecordIndex::Worker::createSchema(bool& busy)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!beginWriting(db, busy))
        return false;
    QSqlQuery drop(db);
    for (const QString& name : {u"records_text"_s, u"records"_s, u"meta"_s})
        drop.exec(u"DROP TABLE IF EXISTS "_s + name);
    for (const char* statement : SchemaStatements) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(statement))) {
            busy = isBusy(query.lastError());
            exec(db, u"ROLLBACK"_s);
            return false;
        }
    }
    QSqlQuery version(db);
    version.prepare(u"INSERT INTO meta(key, value) VALUES ('schema', ?)"_s);
    version.addBindValue(QString::number(SchemaVersion));
    if (!version.exec()) {
        busy = isBusy(version.lastError());
        exec(db, u"ROLLBACK"_s);
        return false;
    }
    return commitWriting(db, busy);
}

void RecordIndex::Worker::retryLater()
{
    tellOwner([owner = m_owner] { emit owner->indexBusy(); });
    if (m_retryPending)
        return;
    m_retryPending = true;
    QTimer::singleShot(RetryMs, this, [this] {
        m_retryPending = false;
        if (stop)
            return;
        if (!m_open)
            open();
        // The scan that could not run is asked for again, and counted as any other.
        if (m_open)
            tellOwner([owner = m_owner] { owner->rescan(); });
    });
}

void RecordIndex::Worker::close()
{
    m_removeText.reset();
    m_removeRecord.reset();
    m_insertRecord.reset();
    m_insertText.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

void RecordIndex::Worker::setAside()
{
    const QString aside = m_databasePath + u".damaged-"_s
                          + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QFile::remove(aside);
    if (!QFile::rename(m_databasePath, aside))
        QFile::remove(m_databasePath);
    // The journal files belong to the damaged file.
    QFile::remove(m_databasePath + u"-wal"_s);
    QFile::remove(m_databasePath + u"-shm"_s);
    tellOwner([owner = m_owner, aside] { emit owner->damagedIndexSetAside(aside); });
}

void RecordIndex::Worker::removeEntry(const QString& path)
{
    m_removeText->addBindValue(path);
    m_removeText->exec();
    m_removeRecord->addBindValue(path);
    m_removeRecord->exec();
}

std::optional<IndexedRecord> RecordIndex::Worker::readEntry(const Listed& info, QByteArray& buffer)
{
    const QString& path = info.path;
    IndexedRecord entry;
    entry.path = path;
    entry.size = info.size;
    entry.modifiedMs = info.mtimeMs;
    if (s_beforeRead)
        s_beforeRead(path);
    // A folder or a pipe named like a record is not opened: reading a pipe would wait.
    if (!info.regular) {
        entry.state = IndexedRecord::State::Unreadable;
        entry.size = 0;
    } else if (entry.size > TextFiles::MaxFileSize) {
        entry.state = IndexedRecord::State::TooLarge;
    } else {
        const qint64 read = readFile(fs::path(path.toStdU16String()), entry.size, TextFiles::MaxFileSize, buffer);
        if (read < 0 && !QFileInfo::exists(path))
            return std::nullopt;
        if (read < 0)
            entry.state = IndexedRecord::State::Unreadable;
        else if (read > TextFiles::MaxFileSize)
            entry.state = IndexedRecord::State::TooLarge;
        else if (!ReadRecordFacts(QByteArrayView(buffer.constData(), read), entry.summary))
            entry.state = IndexedRecord::State::NotARecord;
    }
    return entry;
}

bool RecordIndex::Worker::indexFile(const Listed& info, bool known)
{
    const std::optional<IndexedRecord> entry = readEntry(info, m_buffer);
    if (!entry) {
        removeEntry(info.path);
        return false;
    }
    store(*entry, known);
    return true;
}

void RecordIndex::Worker::store(const IndexedRecord& entry, bool known)
{
    const QString& path = entry.path;
    if (known)
        removeEntry(path);
    QSqlQuery& q = *m_insertRecord;
    const RecordFacts& s = entry.summary;
    const QString names = s.displayName();
    for (const QVariant& value : {QVariant(path), QVariant(entry.size), QVariant(entry.modifiedMs),
                                  QVariant(int(entry.state)), QVariant(s.lastName), QVariant(s.firstName),
                                  QVariant(s.middleInitial), QVariant(s.dob), QVariant(s.phone),
                                  QVariant(s.employeeId), QVariant(s.licenceNumber), QVariant(s.licenceState),
                                  QVariant(s.employer), QVariant(s.jobTitle), QVariant(s.visitDate),
                                  QVariant(s.reason), QVariant(s.nextAppointment),
                                  QVariant(s.forms.isEmpty() ? QString() : u' ' + s.forms.join(u' ') + u' '),
                                  QVariant(s.determination), QVariant(s.certificateExpiry),
                                  QVariant(s.dotFollowUp), QVariant(s.nationalRegistryReported ? 1 : 0),
                                  QVariant(names.toCaseFolded()), QVariant(s.employer.toCaseFolded()),
                                  QVariant(s.period), QVariant(s.periodOther), QVariant(s.certificateMonths),
                                  QVariant(s.oneTimeFor), QVariant(s.exemptionType), QVariant(s.exemptionNumber),
                                  QVariant(s.exemptionDate), QVariant(s.form5870Date), QVariant(s.form5871Date),
                                  QVariant(licenceKey(s.licenceNumber, s.licenceState)),
                                  QVariant(personKey(s.lastName, s.firstName, s.dob))})
        q.addBindValue(value);
    if (!q.exec())
        return;
    if (entry.state == IndexedRecord::State::Record) {
        const QVariant id = q.lastInsertId();
        QSqlQuery& text = *m_insertText;
        text.addBindValue(id);
        text.addBindValue(s.lastName + u' ' + s.firstName + u' ' + s.middleInitial);
        text.addBindValue(s.employer);
        text.exec();
    }
}

void RecordIndex::Worker::scan(const QString& folder)
{
    scanQueued = false;
    if (!m_open || folder.isEmpty()) {
        tellOwner([owner = m_owner] { emit owner->scanFinished(); });
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    bool busy = false;
    // What is known is read under the write lock, so that no other writer changes it meanwhile.
    if (!beginWriting(db, busy)) {
        if (busy)
            retryLater();
        tellOwner([owner = m_owner] { emit owner->scanFinished(); });
        return;
    }
    QHash<QString, Known> known;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(u"SELECT path, size, mtime FROM records"_s);
        while (q.next())
            known.insert(q.value(0).toString(), Known{q.value(1).toLongLong(), q.value(2).toLongLong()});
    }

    QList<Listed> changed;
    QSet<QString> present;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(folder.toStdU16String()), error), end; !error && it != end && !stop;
         it.increment(error)) {
        Listed file;
        if (!isRecordName(it->path()) || !stat(it->path(), file))
            continue;
        present.insert(file.path);
        const auto found = known.constFind(file.path);
        if (found == known.cend() || found->size != file.size || found->mtime != file.mtimeMs)
            changed << file;
    }
    // A folder that cannot be listed now (a shared drive away) keeps what it had.
    if (error) {
        exec(db, u"ROLLBACK"_s);
        tellOwner([owner = m_owner] { emit owner->scanFinished(); });
        return;
    }

    const int total = int(changed.size());
    int done = 0;
    for (auto k = known.cbegin(); k != known.cend(); ++k) {
        if (!present.contains(k.key()))
            removeEntry(k.key());
    }
    // The files are read and parsed on a second thread, a batch ahead of the writes:
    // on a first index the reading and the database cost about the same.
    const auto readBatch = [this, &changed](int from) {
        QByteArray buffer;
        std::vector<std::optional<IndexedRecord>> batch;
        for (int i = from; i < qMin(from + FilesPerBatch, int(changed.size())) && !stop; ++i)
            batch.push_back(readEntry(changed.at(i), buffer));
        return batch;
    };
    std::future<std::vector<std::optional<IndexedRecord>>> next;
    if (total > 0) {
        // Said at once, so that a search meanwhile can tell that more is coming.
        tellOwner([owner = m_owner, total] { emit owner->progress(0, total); });
        next = std::async(std::launch::async, readBatch, 0);
    }
    bool writing = true;
    for (int from = 0; from < total && !stop && writing; from += FilesPerBatch) {
        const std::vector<std::optional<IndexedRecord>> batch = next.get();
        if (from + FilesPerBatch < total)
            next = std::async(std::launch::async, readBatch, from + FilesPerBatch);
        for (size_t i = 0; i < batch.size(); ++i) {
            const QString& path = changed.at(from + int(i)).path;
            if (batch[i])
                store(*batch[i], known.contains(path));
            else
                removeEntry(path);
            ++done;
            if (done % FilesPerCommit == 0) {
                writing = commitWriting(db, busy) && beginWriting(db, busy);
                if (!writing)
                    break;
            }
        }
        if (writing && done < total)
            tellOwner([owner = m_owner, done, total] { emit owner->progress(done, total); });
    }
    if (next.valid())
        next.wait();
    // What was not written is read again once the index is free.
    if (!writing || !commitWriting(db, busy)) {
        if (busy)
            retryLater();
    }
    tellOwner([owner = m_owner, done, total] {
        if (total > 0)
            emit owner->progress(done, total);
        emit owner->scanFinished();
    });
}

void RecordIndex::Worker::refresh(const QString& path)
{
    if (!m_open)
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    bool busy = false;
    if (!beginWriting(db, busy)) {
        // The next scan finds the file changed.
        if (busy)
            retryLater();
        return;
    }
    Listed file;
    if (stat(fs::path(path.toStdU16String()), file))
        indexFile(file);
    else
        removeEntry(path);
    if (!commitWriting(db, busy) && busy)
        retryLater();
}

std::function<void(const QString&)> RecordIndex::s_beforeRead;

RecordIndex::RecordIndex(const QString& databasePath, QObject* parent)
    : QObject(parent), m_databasePath(databasePath), m_thread(new QThread(this)),
      m_worker(new Worker(this, databasePath)), m_watcher(new QFileSystemWatcher(this)), m_scanDelay(new QTimer(this)),
      m_readerName(u"kestrova-index-reader-%1"_s.arg(quintptr(this), 0, 16))
{
    m_thread->setObjectName(u"Records index"_s);
    m_worker->moveToThread(m_thread);
    m_thread->start();
    m_scanDelay->setSingleShot(true);
    m_scanDelay->setInterval(ScanDelayMs);
    connect(m_scanDelay, &QTimer::timeout, this, &RecordIndex::rescan);
    // A save elsewhere shows as a change of the folder (a file renamed into it).
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_scanDelay->start(); });
    connect(this, &RecordIndex::scanFinished, this, &RecordIndex::taskDone);
    connect(this, &RecordIndex::progress, this, [this](int done, int total) {
        m_progressDone = done;
        m_progressTotal = total;
    });
    connect(this, &RecordIndex::scanFinished, this, [this] { m_progressDone = m_progressTotal = 0; });
}

// Opening loads the database driver and checks the file: left until there is work, so
// that making an index costs nothing while the program starts.
void RecordIndex::openOnce()
{
    if (m_openAsked)
        return;
    m_openAsked = true;
    post([w = m_worker] { w->open(); });
}

RecordIndex::~RecordIndex()
{
    m_worker->stop = true;
    // The writer's connection belongs to its thread, and must be closed there.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    if (m_readerOpen) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_readerName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_readerName);
    }
}

void RecordIndex::post(std::function<void()> task)
{
    ++m_pendingTasks;
    QMetaObject::invokeMethod(
        m_worker,
        [this, task = std::move(task)] {
            task();
            QMetaObject::invokeMethod(this, &RecordIndex::taskDone, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QString RecordIndex::databasePath() const
{
    return m_databasePath;
}

QString RecordIndex::folder() const
{
    return m_folder;
}

void RecordIndex::setFolder(const QString& folder)
{
    openOnce();
    const QString absolute = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    m_folder = absolute;
    if (!absolute.isEmpty())
        m_watcher->addPath(absolute);
    rescan();
}

void RecordIndex::rescan()
{
    openOnce();
    if (m_worker->scanQueued.exchange(true))
        return;
    // A scan reports its end through scanFinished, which also counts it done.
    ++m_pendingTasks;
    const QString folder = m_folder;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, folder] { w->scan(folder); }, Qt::QueuedConnection);
}

void RecordIndex::refreshFile(const QString& path)
{
    if (m_folder.isEmpty() || QFileInfo(path).absolutePath() != m_folder)
        return;
    openOnce();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    post([w = m_worker, absolute] { w->refresh(absolute); });
}

bool RecordIndex::isReady() const
{
    return m_ready;
}

bool RecordIndex::isScanning() const
{
    return m_pendingTasks > 0;
}

bool RecordIndex::indexingProgress(int& done, int& total) const
{
    done = m_progressDone;
    total = m_progressTotal;
    return total > 0 && done < total;
}

void RecordIndex::taskDone()
{
    if (--m_pendingTasks == 0)
        emit idle();
}

bool RecordIndex::waitForIdle(int timeoutMs)
{
    if (m_pendingTasks == 0)
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &RecordIndex::idle, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    loop.exec();
    return m_pendingTasks == 0;
}

void RecordIndex::setBeforeReadHook(std::function<void(const QString&)> hook)
{
    s_beforeRead = std::move(hook);
}

bool RecordIndex::ensureReader() const
{
    if (!m_ready)
        return false;
    if (m_readerOpen)
        return true;
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_readerName);
    db.setDatabaseName(m_databasePath);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(ReaderBusyTimeoutMs));
    m_readerOpen = db.open();
    return m_readerOpen;
}

QString RecordIndex::ftsQuery(const QString& column, const QString& words)
{
    QStringList terms;
    for (const QString& word : searchWords(words))
        terms << column + u" : \""_s + QString(word).replace(u'"', u"\"\""_s) + u"\"*"_s;
    return terms.join(u" AND "_s);
}

namespace {

QString orderBy(const RecordQuery& query)
{
    const QString direction = query.descending ? u" DESC"_s : u" ASC"_s;
    QString column;
    switch (query.order) {
    case RecordQuery::Order::VisitDate: column = u"visit_date"_s; break;
    case RecordQuery::Order::Patient: column = u"names_folded"_s; break;
    case RecordQuery::Order::Dob: column = u"dob"_s; break;
    case RecordQuery::Order::Reason: column = u"reason"_s; break;
    case RecordQuery::Order::Forms: column = u"forms"_s; break;
    case RecordQuery::Order::CertificateExpiry: column = u"cert_expiry"_s; break;
    case RecordQuery::Order::Path: column = u"path"_s; break;
    }
    return column + direction + u", visit_date DESC, last_name, first_name, path"_s;
}

} // namespace

QList<IndexedRecord> RecordIndex::find(const RecordQuery& query, int* total) const
{
    QList<IndexedRecord> out;
    if (total)
        *total = 0;
    if (!ensureReader())
        return out;
    QStringList where{u"state = 0"_s};
    QVariantList values;
    const QString match = QStringList{ftsQuery(u"names"_s, query.name), ftsQuery(u"employer"_s, query.employer)}
                              .filter(QRegularExpression(u"."_s))
                              .join(u" AND "_s);
    if (!match.isEmpty()) {
        where << u"id IN (SELECT rowid FROM records_text WHERE records_text MATCH ?)"_s;
        values << match;
    }
    for (const QString& part : literalParts(query.name)) {
        where << u"instr(names_folded, ?) > 0"_s;
        values << part;
    }
    for (const QString& part : literalParts(query.employer)) {
        where << u"instr(employer_folded, ?) > 0"_s;
        values << part;
    }
    const auto equal = [&](const QString& column, const QString& value) {
        if (!value.isEmpty()) {
            where << column + u" = ?"_s;
            values << value;
        }
    };
    const auto range = [&](const QString& column, const QString& from, const QString& to) {
        if (!from.isEmpty()) {
            where << column + u" >= ?"_s;
            values << from;
        }
        if (!to.isEmpty()) {
            where << column + u" <> '' AND "_s + column + u" <= ?"_s;
            values << to;
        }
    };
    equal(u"dob"_s, query.dob);
    equal(u"reason"_s, query.reason);
    equal(u"determination"_s, query.determination);
    if (!query.form.isEmpty()) {
        where << u"instr(forms, ?) > 0"_s;
        values << u' ' + query.form + u' ';
    }
    range(u"visit_date"_s, query.visitFrom, query.visitTo);
    range(u"cert_expiry"_s, query.expiryFrom, query.expiryTo);
    range(u"next_appointment"_s, query.nextAppointmentFrom, query.nextAppointmentTo);

    const QString condition = u" FROM records WHERE "_s + where.join(u" AND "_s);
    QSqlQuery q(QSqlDatabase::database(m_readerName, false));
    q.setForwardOnly(true);
    q.prepare(u"SELECT "_s + RecordColumns + condition + u" ORDER BY "_s + orderBy(query) + u" LIMIT ?"_s);
    for (const QVariant& value : std::as_const(values))
        q.addBindValue(value);
    q.addBindValue(qMax(0, query.limit));
    if (!q.exec())
        return out;
    while (q.next())
        out << recordFrom(q);
    if (total)
        *total = int(out.size());
    if (total && out.size() >= query.limit) {
        QSqlQuery count(QSqlDatabase::database(m_readerName, false));
        count.prepare(u"SELECT count(*)"_s + condition);
        for (const QVariant& value : std::as_const(values))
            count.addBindValue(value);
        if (count.exec() && count.next())
            *total = qMax(*total, count.value(0).toInt());
    }
    return out;
}

QList<IndexedRecord> RecordIndex::earlierDotVisits(const DriverKey& key, const QString& excludePath) const
{
    QList<IndexedRecord> out;
    const QString licence = licenceKey(key.licenceNumber, key.licenceState);
    const QString person = personKey(key.lastName, key.firstName, key.dob);
    if ((licence.isEmpty() && person.isEmpty()) || !ensureReader())
        return out;
    // Each side of the OR is one index's lookup.
    QString driver;
    QVariantList values;
    if (!licence.isEmpty()) {
        driver = u"licence_key = ?"_s;
        values << licence;
        if (!person.isEmpty()) {
            driver += u" OR (person_key = ? AND ifnull(licence_key, '') = '')"_s;
            values << person;
        }
    } else {
        driver = u"person_key = ?"_s;
        values << person;
    }
    QSqlQuery q(QSqlDatabase::database(m_readerName, false));
    q.setForwardOnly(true);
    q.prepare(u"SELECT "_s + RecordColumns + u" FROM records WHERE ("_s + driver
              + u") AND state = 0 AND instr(forms, ' mcsa-5875 ') > 0 AND path <> ?"
                " ORDER BY visit_date DESC, path"_s);
    for (const QVariant& value : std::as_const(values))
        q.addBindValue(value);
    // Bound as text even when empty: a null would match no path at all.
    q.addBindValue(excludePath.isEmpty() ? u""_s : QDir::cleanPath(QFileInfo(excludePath).absoluteFilePath()));
    if (!q.exec())
        return out;
    while (q.next())
        out << recordFrom(q);
    return out;
}

QList<IndexedRecord> RecordIndex::problems() const
{
    QList<IndexedRecord> out;
    if (!ensureReader())
        return out;
    QSqlQuery q(QSqlDatabase::database(m_readerName, false));
    q.setForwardOnly(true);
    if (!q.exec(u"SELECT "_s + RecordColumns + u" FROM records WHERE state <> 0 ORDER BY path"_s))
        return out;
    while (q.next())
        out << recordFrom(q);
    return out;
}

int RecordIndex::count() const
{
    if (!ensureReader())
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_readerName, false));
    if (!q.exec(u"SELECT count(*) FROM records"_s) || !q.next())
        return 0;
    return q.value(0).toInt();
}
