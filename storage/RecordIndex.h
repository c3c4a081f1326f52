#pragma once

#include "storage/RecordFacts.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QFileSystemWatcher;
class QThread;
class QTimer;

// One file of the records folder as the index knows it.
struct IndexedRecord {
    enum class State { Record = 0, NotARecord = 1, Unreadable = 2, TooLarge = 3 };
    QString path;
    qint64 size = 0;
    qint64 modifiedMs = 0; // the file's modification time, ms since the epoch (UTC)
    State state = State::Record;
    RecordFacts summary; // empty unless state is Record
};

// What to look for. Empty members ask for nothing; every given one must match.
struct RecordQuery {
    QString name;          // words of the patient's names, each a prefix ("sm jo" finds "SMITH, John")
    QString employer;      // words of the employer's name, each a prefix
    QString dob;           // YYYY-MM-DD
    QString visitFrom;     // YYYY-MM-DD, inclusive
    QString visitTo;       // YYYY-MM-DD, inclusive
    QString reason;        // a visit.reason value ("dot", "injury", ...)
    QString form;          // a form id ("mcsa-5875", ...)
    QString determination; // a mcsa-5875.determination value ("meets2y", ...)
    QString expiryFrom;    // certificate expiry, YYYY-MM-DD, inclusive
    QString expiryTo;
    QString nextAppointmentFrom; // visit.nextAppointment, inclusive
    QString nextAppointmentTo;
    // The order of the result, so that a limited result holds the first records of that
    // order; ties go newest visit first.
    enum class Order { VisitDate, Patient, Dob, Reason, Forms, CertificateExpiry, Path };
    Order order = Order::VisitDate;
    bool descending = true;
    int limit = 1000;
};

// Who a driver is, for finding the driver's earlier DOT exams: the licence (number and
// issuing state) when the record has one, else the name and the date of birth.
struct DriverKey {
    QString licenceNumber, licenceState, lastName, firstName, dob; // dob YYYY-MM-DD
};

// The records index: one SQLite file in the data folder, a cache of what the record
// files (.kiv) of the records folder hold. The files stay the only truth: deleting the
// index loses nothing, and the next start builds it again. A damaged index is set
// aside (renamed beside itself) and rebuilt; one held by another program is left as it
// is, and the work tried again shortly.
//
// The index file is opened at the first setFolder(), rescan() or refreshFile(), not
// before. Reading and writing happen on a worker thread of the index's own; find() reads on
// the caller's thread from a connection of its own, so a search never waits for a
// scan. The folder is read again at setFolder(), when the watcher sees it change, and
// by rescan(); a scan reads only the files whose size or time changed. A file that is
// over 32 MiB, cannot be read or is not a record is listed with that state and never
// stops the rest.
//
// Usage:
//     RecordIndex index(GetDataFolder() + "/records-index.sqlite");
//     index.setFolder(GetRecordsFolder());
//     // ... once ready() or scanFinished() came:
//     RecordQuery q; q.name = "sm";
//     for (const IndexedRecord& r : index.find(q)) ...
class RecordIndex : public QObject
{
    Q_OBJECT

public:
    explicit RecordIndex(const QString& databasePath, QObject* parent = nullptr);
    ~RecordIndex() override;

    QString databasePath() const;
    QString folder() const;
    // Watches `folder` (its own files, not its subfolders) and scans it.
    void setFolder(const QString& folder);
    void rescan();
    // Reads one file again now (after the program saved it). Files outside the folder
    // are left out.
    void refreshFile(const QString& path);

    // True once the index file is open and checked; find() answers from then on.
    // Making the index opens nothing: the first setFolder(), rescan() or refreshFile() does.
    bool isReady() const;
    // True while a scan runs.
    bool isScanning() const;
    // How far the running scan is: files read of those it reads; false when none is
    // reading files (the last progress() told).
    bool indexingProgress(int& done, int& total) const;

    // Records matching the query, in its order, at most its limit; `total` receives the
    // number of every record matching it.
    QList<IndexedRecord> find(const RecordQuery& query, int* total = nullptr) const;
    // The records of the same driver that hold a DOT exam (mcsa-5875), newest exam
    // first, leaving out the record at `excludePath`. Two records are of the same
    // driver when both name a licence and the licences match (case and spaces aside),
    // or, when either names none, when last name, first name and date of birth match.
    QList<IndexedRecord> earlierDotVisits(const DriverKey& key, const QString& excludePath) const;
    // Files of the folder that are not usable records (not a record, unreadable, too large).
    QList<IndexedRecord> problems() const;
    // Every record file's entry (records and problems).
    int count() const;

    // Blocks until the work asked for so far is done (tests and benchmarks).
    bool waitForIdle(int timeoutMs = 60000);

    // The text of a search box as an FTS5 query of prefix terms, each quoted; empty
    // when the text holds no letters or digits.
    static QString ftsQuery(const QString& column, const QString& words);

    // Test seam: called on the worker thread before each file is read.
    static void setBeforeReadHook(std::function<void(const QString& path)> hook);

signals:
    void ready();
    void progress(int done, int total);
    void scanFinished();
    // The index was damaged and set aside; `setAsidePath` is where it went.
    void damagedIndexSetAside(const QString& setAsidePath);
    // Another program holds the index file; the work is tried again shortly.
    void indexBusy();
    // The index cannot be opened where it belongs (a link in the way, say): why.
    void unavailable(const QString& cause);
    // Everything asked for so far is done.
    void idle();

private:
    class Worker;

    void post(std::function<void()> task);
    void openOnce();
    void taskDone();
    bool ensureReader() const;

    static std::function<void(const QString&)> s_beforeRead;

    QString m_databasePath;
    QString m_folder;
    QThread* m_thread;
    Worker* m_worker;
    QFileSystemWatcher* m_watcher;
    QTimer* m_scanDelay;
    QString m_readerName;
    mutable bool m_readerOpen = false;
    bool m_ready = false;
    bool m_openAsked = false;
    int m_pendingScans = 0;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    int m_pendingTasks = 0;
};
