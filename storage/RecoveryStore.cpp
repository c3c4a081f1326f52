#include "storage/RecoveryStore.h"

#include "storage/PrivateFiles.h"
#include "storage/RecoveryJournal.h"
#include "storage/TextFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QThreadPool>

#include <atomic>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kMagic = u"KESTROVA-RECOVERY 1\n"_s;
const QString kCurrentName = u"unsaved-work.kivr"_s;
const QString kPreviousName = u"previous-form.kivr"_s;
const QString kJournalName = u"unsaved-work.kivj"_s;
const QString kSavingName = u"unsaved-work.saving"_s;
const QString kInstancePrefix = u"instance-"_s;
// Room for the header line beside the largest record.
constexpr qint64 kMaxSnapshotSize = TextFiles::MaxFileSize + 64 * 1024;
// A journal longer than this is not read (a full copy is taken long before).
constexpr qint64 kMaxJournalSize = 4 * TextFiles::MaxFileSize;

QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime timeFrom(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

// Moves a file (or a link, never what it points to) aside under a name that nothing
// else uses; returns where it is now.
QString moveAside(const QString& folder, const QString& source)
{
    const QString stem = folder + u"/unreadable-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    const QString suffix = u"."_s + QFileInfo(source).suffix();
    QString aside = stem + suffix;
    for (int n = 2; QFileInfo::exists(aside) || PrivateFiles::isLink(aside); ++n)
        aside = stem + u'-' + QString::number(n) + suffix;
    return QFile::rename(source, aside) ? aside : source;
}

bool holdsCopies(const QString& folder)
{
    return QFileInfo::exists(folder + u'/' + kCurrentName) || PrivateFiles::isLink(folder + u'/' + kCurrentName)
           || QFileInfo::exists(folder + u'/' + kPreviousName) || PrivateFiles::isLink(folder + u'/' + kPreviousName)
           || QFileInfo::exists(folder + u'/' + kJournalName);
}

} // namespace

FileStamp StampFile(const QString& path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.isFile())
        return stamp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toUTC();
    stamp.hash = hash.result().toHex();
    return stamp;
}

FileStamp StampWrittenFile(const QString& path, const QByteArray& hash)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.isFile())
        return stamp;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toUTC();
    stamp.hash = hash;
    return stamp;
}

struct RecoveryStore::Private {
    QString root;
    QString folder;
    std::unique_ptr<QLockFile> lock;
    QThreadPool writer;
    std::atomic<bool> lastSaveOk{true};
    std::atomic<bool> changedSinceCopy{false};
    mutable QMutex errorLock;
    QString lastError;

    // Touched only on the writer thread: the work as of the last full copy, and the
    // changes since, in order.
    RecoverySnapshot work;
    QList<QByteArray> changes;
    bool copyOnDisk = false;
    // The copy on disk holds no text: it names the record file the work stands on.
    bool copyNamesFile = false;
    quint64 generation = 0;
    QFile journal;

    void setResult(bool ok, const QString& cause)
    {
        QMutexLocker locker(&errorLock);
        lastSaveOk = ok;
        lastError = ok ? QString() : cause;
    }
    QString target(const QString& name) const { return folder + u'/' + name; }
    // A link in place of the Recovery folder, of a folder in it or of the data folder
    // would take the copies somewhere else: nothing is written or removed there.
    QString linkOnWay(const QString& path) const
    {
        const QString link = TextFiles::linkInDataFolder(path);
        return link.isEmpty() ? PrivateFiles::linkOnWay(QFileInfo(root).absolutePath(), path) : link;
    }
    // The way to a file of ours: never through a link found there. A link at the file's
    // own name is moved aside; one in the folders above it refuses the write.
    bool clearWay(const QString& path, QString& cause) const
    {
        const QString link = linkOnWay(QFileInfo(path).absolutePath());
        if (!link.isEmpty()) {
            cause = PrivateFiles::linkRefused(link);
            return false;
        }
        if (PrivateFiles::isLink(path))
            moveAside(folder, path);
        return true;
    }
    bool writeFull();
    void writeGround();
    QStringList goneFolders(std::vector<std::unique_ptr<QLockFile>>& locks) const;
    void removeIfEmpty(const QString& gone) const;
    bool startJournal(QString& cause);
    void appendChange(const QByteArray& payload);
    void dropCurrent();
};

bool RecoveryStore::Private::writeFull()
{
    RecoverySnapshot full = work;
    if (!RecoveryJournal::apply(full.text, changes)) {
        setResult(false, u"The form's record could not be read back."_s);
        return false;
    }
    full.takenAt = QDateTime::currentDateTimeUtc();
    const QString path = target(kCurrentName);
    QString cause;
    if (!clearWay(path, cause) || !RecoveryStore::write(path, full, &cause, generation + 1)) {
        setResult(false, cause);
        return false;
    }
    ++generation;
    work = std::move(full);
    changes.clear();
    copyOnDisk = true;
    copyNamesFile = false;
    if (!startJournal(cause)) {
        // The full copy holds everything; the next change tries the journal again.
        setResult(false, cause);
        return false;
    }
    setResult(true, {});
    return true;
}

bool RecoveryStore::Private::startJournal(QString& cause)
{
    journal.close();
    const QString path = target(kJournalName);
    if (!clearWay(path, cause) || !PrivateFiles::openForAppend(journal, path, true, &cause))
        return false;
    const QByteArray head = RecoveryJournal::header(generation);
    if (journal.write(head) != head.size()) {
        cause = journal.errorString();
        journal.close();
        return false;
    }
    return true;
}

void RecoveryStore::Private::appendChange(const QByteArray& payload)
{
    // Kept in memory in any case: a failed write is made good by the next full copy.
    if (!copyOnDisk && changes.isEmpty() && lastSaveOk && !work.recordPath.isEmpty() && work.base.isValid()) {
        // The ground is the record file as the form found it: a copy that names it is
        // written at once, whatever the record's size, and the full copy comes later.
        RecoverySnapshot reference = work;
        reference.text.clear();
        reference.takenAt = QDateTime::currentDateTimeUtc();
        const QString path = target(kCurrentName);
        QString cause;
        if (clearWay(path, cause) && RecoveryStore::write(path, reference, &cause, generation + 1, true)
            && (++generation, startJournal(cause))) {
            copyOnDisk = true;
            copyNamesFile = true;
            setResult(true, {});
        } else {
            setResult(false, cause);
        }
    }
    if (!copyOnDisk || !journal.isOpen() || !lastSaveOk) {
        changes.append(payload);
        writeFull();
        return;
    }
    changes.append(payload);
    const QByteArray entry = RecoveryJournal::entry(payload);
    if (journal.write(entry) != entry.size()) {
        const QString cause = journal.errorString();
        journal.close();
        setResult(false, cause.isEmpty() ? u"The journal could not be written."_s : cause);
        return;
    }
    // The change is on disk; the record file it stands on may be moved, replaced or
    // out of reach by the next start, so the text the form began from follows it.
    if (copyNamesFile && changes.size() == 1)
        writer.start([this] { writeGround(); });
}

// Replaces the copy that names the record file with one holding the text the form
// began from, under the same journal: a kill on either side of the rename leaves a copy
// the journal applies to.
void RecoveryStore::Private::writeGround()
{
    if (!copyNamesFile || work.text.isEmpty())
        return;
    RecoverySnapshot ground = work;
    ground.takenAt = QDateTime::currentDateTimeUtc();
    const QString path = target(kCurrentName);
    QString cause;
    if (!clearWay(path, cause) || !RecoveryStore::write(path, ground, &cause, generation)) {
        setResult(false, cause);
        return;
    }
    copyNamesFile = false;
}

void RecoveryStore::Private::dropCurrent()
{
    journal.close();
    changes.clear();
    copyOnDisk = false;
    copyNamesFile = false;
    QString cause;
    if (!clearWay(target(kCurrentName), cause)) {
        setResult(false, cause);
        return;
    }
    QFile::remove(target(kCurrentName));
    QFile::remove(target(kJournalName));
    // Last: while the copy is there, it says which save it led to.
    QFile::remove(target(kSavingName));
    setResult(true, {});
}

QString RecoveryStore::defaultFolder()
{
    return GetDataFolder() + u"/Recovery"_s;
}

RecoveryStore::RecoveryStore(const QString& root) : d(std::make_unique<Private>())
{
    d->root = root;
    d->writer.setMaxThreadCount(1);
    // The writer is kept: a thread started for each change would cost more than the write.
    d->writer.setExpiryTimeout(-1);
    // Generations of different programs never meet, so a journal adopted from one that
    // is gone is never mistaken for the journal of a copy made here.
    d->generation = QRandomGenerator::global()->generate64() >> 16;
    d->folder = root; // until one of its own is made: the writes there fail and say why
    // Nothing is made through a link: the store then has no folder, and says so at the
    // first copy it cannot write.
    if (!d->linkOnWay(root).isEmpty())
        return;
    PrivateFiles::makeFolder(root);
    // The lock is taken before the folder is made: whoever sees the folder sees it held.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = kInstancePrefix + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s) + u'-'
                             + QString::number(QCoreApplication::applicationPid()) + u'-'
                             + QString::number(QRandomGenerator::global()->bounded(0x10000), 16);
        const QString folder = root + u'/' + name;
        auto lock = std::make_unique<QLockFile>(folder + u".lock"_s);
        lock->setStaleLockTime(0);
        if (QFileInfo::exists(folder) || PrivateFiles::isLink(folder) || !lock->tryLock(0))
            continue;
        if (!QDir().mkdir(folder))
            continue;
        PrivateFiles::makeOwnerOnly(folder, true);
        d->folder = folder;
        d->lock = std::move(lock);
        break;
    }
}

RecoveryStore::~RecoveryStore()
{
    waitForWrites();
    d->journal.close();
    if (d->lock) {
        QDir folder(d->folder);
        if (folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QDir(d->root).rmdir(QFileInfo(d->folder).fileName());
        d->lock->unlock();
    }
}

QString RecoveryStore::rootFolder() const
{
    return d->root;
}

QString RecoveryStore::folder() const
{
    return d->folder;
}

QString RecoveryStore::path(Slot slot) const
{
    return d->target(slot == Slot::Current ? kCurrentName : kPreviousName);
}

QString RecoveryStore::journalPath() const
{
    return d->target(kJournalName);
}

bool RecoveryStore::exists(Slot slot) const
{
    return QFileInfo::exists(path(slot)) || PrivateFiles::isLink(path(slot));
}

bool RecoveryStore::write(const QString& path, const RecoverySnapshot& snapshot, QString* error, quint64 generation,
                          bool groundIsFile)
{
    QJsonObject header{
        {u"path"_s, snapshot.recordPath},
        {u"taken"_s, timeText(snapshot.takenAt)},
        {u"size"_s, double(snapshot.base.size)},
        {u"modified"_s, timeText(snapshot.base.modified)},
        {u"hash"_s, QString::fromLatin1(snapshot.base.hash)},
    };
    if (generation > 0)
        header.insert(u"journal"_s, QString::number(generation));
    if (groundIsFile)
        header.insert(u"ground"_s, u"file"_s);
    const QString headerLine =
        kMagic + QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) + u'\n';
    PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
    return TextFiles::writeUtf8Parts(path, {QStringView(headerLine), QStringView(snapshot.text)}, kMaxSnapshotSize,
                                     error, true);
}

bool RecoveryStore::parse(const QString& fileText, RecoverySnapshot& snapshot, quint64* generation)
{
    if (!fileText.startsWith(kMagic))
        return false;
    const qsizetype end = fileText.indexOf(u'\n', kMagic.size());
    if (end < 0)
        return false;
    QJsonParseError error;
    const QJsonDocument header =
        QJsonDocument::fromJson(QStringView(fileText).mid(kMagic.size(), end - kMagic.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !header.isObject())
        return false;
    const QJsonObject object = header.object();
    RecoverySnapshot result;
    result.recordPath = object.value(u"path"_s).toString();
    result.takenAt = timeFrom(object.value(u"taken"_s));
    result.base.size = qint64(object.value(u"size"_s).toDouble(-1));
    result.base.modified = timeFrom(object.value(u"modified"_s));
    result.base.hash = object.value(u"hash"_s).toString().toLatin1();
    if (!result.takenAt.isValid())
        return false;
    if (generation)
        *generation = object.value(u"journal"_s).toString().toULongLong();
    result.text = fileText.mid(end + 1);
    // A copy that stands on the record file as the form found it (or, changed since, as
    // it is now: the restore then names no file).
    if (object.value(u"ground"_s).toString() == u"file"
        && !TextFiles::readUtf8(result.recordPath, result.text, TextFiles::MaxFileSize))
        return false;
    snapshot = std::move(result);
    return true;
}

void RecoveryStore::begin(const RecoverySnapshot& work, bool unsaved)
{
    d->changedSinceCopy = false;
    d->writer.start([this, work, unsaved] {
        if (!unsaved) {
            d->dropCurrent();
            d->work = work;
            return;
        }
        // The new copy replaces the old in one step; the journal starts again after it.
        d->journal.close();
        d->changes.clear();
        d->work = work;
        if (d->writeFull())
            QFile::remove(d->target(kSavingName));
    });
}

void RecoveryStore::change(const QByteArray& payload)
{
    d->changedSinceCopy = true;
    d->writer.start([this, payload] { d->appendChange(payload); });
}

void RecoveryStore::takeFullCopy(bool evenIfUnchanged)
{
    d->changedSinceCopy = false;
    d->writer.start([this, evenIfUnchanged] {
        if (evenIfUnchanged || !d->changes.isEmpty() || !d->lastSaveOk)
            d->writeFull();
    });
}

bool RecoveryStore::hasChangesSinceFullCopy() const
{
    return d->changedSinceCopy;
}

void RecoveryStore::keepCurrentAsPrevious()
{
    d->writer.start([this] {
        RecoverySnapshot previous = d->work;
        previous.takenAt = QDateTime::currentDateTimeUtc();
        if (!RecoveryJournal::apply(previous.text, d->changes))
            return;
        const QString path = d->target(kPreviousName);
        QString cause;
        const bool ok = d->clearWay(path, cause) && write(path, previous, &cause);
        d->setResult(ok, cause);
    });
}

void RecoveryStore::save(Slot slot, const RecoverySnapshot& snapshot)
{
    if (slot == Slot::Current)
        return begin(snapshot, true);
    d->writer.start([this, snapshot] {
        const QString path = d->target(kPreviousName);
        QString cause;
        const bool ok = d->clearWay(path, cause) && write(path, snapshot, &cause);
        d->setResult(ok, cause);
    });
}

void RecoveryStore::expectSave(const QString& recordPath, const QByteArray& fileHash)
{
    // Whatever is queued goes first: a save note must not be removed by the end of an
    // earlier save.
    waitForWrites();
    const QString path = d->target(kSavingName);
    QString cause;
    if (!d->clearWay(path, cause))
        return;
    if (!exists(Slot::Current)) {
        QFile::remove(path);
        return;
    }
    const QJsonObject note{{u"path"_s, recordPath}, {u"hash"_s, QString::fromLatin1(fileHash)}};
    const QString line = QString::fromUtf8(QJsonDocument(note).toJson(QJsonDocument::Compact));
    // Without the note a kill after the save brings the work back as a new record, as
    // before: nothing is lost, so a failure here stops no save.
    TextFiles::writeUtf8Parts(path, {QStringView(line)}, 64 * 1024, nullptr, true);
}

InterruptedSave RecoveryStore::interruptedSave() const
{
    const QString path = d->target(kSavingName);
    QString text;
    if (PrivateFiles::isLink(path) || !QFileInfo::exists(path) || !TextFiles::readUtf8(path, text, 64 * 1024))
        return {};
    const QJsonObject note = QJsonDocument::fromJson(text.toUtf8()).object();
    return {note.value(u"path"_s).toString(), note.value(u"hash"_s).toString().toLatin1()};
}

void RecoveryStore::remove(Slot slot)
{
    if (slot == Slot::Current) {
        d->writer.start([this] { d->dropCurrent(); });
        return;
    }
    const QString target = path(slot);
    d->writer.start([target] { QFile::remove(target); });
}

void RecoveryStore::waitForWrites()
{
    d->writer.waitForDone();
}

bool RecoveryStore::lastSaveSucceeded() const
{
    return d->lastSaveOk;
}

QString RecoveryStore::lastError() const
{
    QMutexLocker locker(&d->errorLock);
    return d->lastError;
}

RecoveryStore::Loaded RecoveryStore::load(Slot slot, RecoverySnapshot& snapshot, QString* setAsidePath)
{
    waitForWrites();
    const QString source = path(slot);
    // What sits behind a link was never written here.
    if (!exists(slot) || !d->linkOnWay(d->folder).isEmpty())
        return Loaded::None;
    const auto unreadable = [&] {
        const QString aside = setAside(slot);
        if (setAsidePath)
            *setAsidePath = aside;
        return Loaded::Unreadable;
    };
    if (PrivateFiles::isLink(source))
        return unreadable();
    QString text;
    quint64 generation = 0;
    if (!TextFiles::readUtf8(source, text, kMaxSnapshotSize) || !parse(text, snapshot, &generation))
        return unreadable();
    if (slot == Slot::Previous)
        return Loaded::Ok;
    const QString journal = journalPath();
    if (PrivateFiles::isLink(journal)) {
        moveAside(d->folder, journal);
        return Loaded::Ok;
    }
    QFile file(journal);
    if (generation == 0 || file.size() > kMaxJournalSize || !file.open(QIODevice::ReadOnly))
        return Loaded::Ok;
    RecoveryJournal::Contents contents;
    // A journal of another generation belongs to an older full copy, already in this one.
    if (RecoveryJournal::read(file.readAll(), contents) && contents.generation == generation
        && !RecoveryJournal::apply(snapshot.text, contents.changes))
        return unreadable();
    return Loaded::Ok;
}

QString RecoveryStore::setAside(Slot slot)
{
    waitForWrites();
    const QString source = path(slot);
    // Kept for whoever can still make sense of it; a fresh copy must not write over it.
    if (slot == Slot::Current && (QFileInfo::exists(journalPath()) || PrivateFiles::isLink(journalPath()))) {
        d->journal.close();
        moveAside(d->folder, journalPath());
    }
    if (slot == Slot::Current)
        QFile::remove(d->target(kSavingName));
    return moveAside(d->folder, source);
}

// Folders of programs that are gone, oldest first, each held under its lock by `locks`;
// copies an earlier version of the program left in the Recovery folder itself first.
QStringList RecoveryStore::Private::goneFolders(std::vector<std::unique_ptr<QLockFile>>& locks) const
{
    QStringList gone;
    if (!linkOnWay(root).isEmpty())
        return gone;
    if (holdsCopies(root))
        gone << root;
    const QStringList folders = QDir(root).entryList({kInstancePrefix + u'*'},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : folders) {
        const QString other = root + u'/' + name;
        if (other == folder)
            continue;
        auto held = std::make_unique<QLockFile>(other + u".lock"_s);
        held->setStaleLockTime(0);
        if (!held->tryLock(0))
            continue; // a live program's
        locks.push_back(std::move(held));
        gone << other;
    }
    return gone;
}

void RecoveryStore::Private::removeIfEmpty(const QString& gone) const
{
    if (gone == root || holdsCopies(gone))
        return;
    QFile::remove(gone + u'/' + kSavingName); // left by a kill at the end of a save
    QDir(root).rmdir(QFileInfo(gone).fileName());
}

bool RecoveryStore::adoptGoneInstance(int* stillWaiting)
{
    waitForWrites();
    std::vector<std::unique_ptr<QLockFile>> locks;
    int waiting = 0;
    bool adopted = false;
    for (const QString& folder : d->goneFolders(locks)) {
        const bool hasWork = QFileInfo::exists(folder + u'/' + kCurrentName)
                             || PrivateFiles::isLink(folder + u'/' + kCurrentName)
                             || QFileInfo::exists(folder + u'/' + kJournalName);
        if (hasWork && adopted) {
            ++waiting;
        } else if (hasWork) {
            for (const QString& name : {kCurrentName, kJournalName, kSavingName}) {
                const QString source = folder + u'/' + name;
                if (QFileInfo::exists(source) || PrivateFiles::isLink(source))
                    QFile::rename(source, d->target(name));
            }
            adopted = true;
        }
        d->removeIfEmpty(folder);
    }
    if (stillWaiting)
        *stillWaiting = waiting;
    return adopted;
}

void RecoveryStore::keepReplacedForms(const KeepPrevious& keepPrevious)
{
    std::vector<std::unique_ptr<QLockFile>> locks;
    for (const QString& folder : d->goneFolders(locks)) {
        const QString previous = folder + u'/' + kPreviousName;
        RecoverySnapshot form;
        QString text;
        if (QFileInfo::exists(previous) && !PrivateFiles::isLink(previous)
            && TextFiles::readUtf8(previous, text, kMaxSnapshotSize) && parse(text, form) && keepPrevious(form))
            QFile::remove(previous);
        d->removeIfEmpty(folder);
    }
}
