#include "storage/RecoveryStore.h"

#include "storage/TextFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

const QString kMagic = u"KESTROVA-RECOVERY 1\n"_s;
// Room for the header line beside the largest record.
constexpr qint64 kMaxSnapshotSize = TextFiles::MaxFileSize + 64 * 1024;

QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime timeFrom(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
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

struct RecoveryStore::Private {
    QString folder;
    QThreadPool writer;
    std::atomic<bool> lastSaveOk{true};
};

QString RecoveryStore::defaultFolder()
{
    return GetDataFolder() + u"/Recovery"_s;
}

RecoveryStore::RecoveryStore(const QString& folder) : d(std::make_unique<Private>())
{
    d->folder = folder;
    d->writer.setMaxThreadCount(1);
    // The writer is kept: a thread started for each snapshot would cost more than the write.
    d->writer.setExpiryTimeout(-1);
}

RecoveryStore::~RecoveryStore()
{
    waitForWrites();
}

QString RecoveryStore::folder() const
{
    return d->folder;
}

QString RecoveryStore::path(Slot slot) const
{
    return d->folder + (slot == Slot::Current ? u"/unsaved-work.kivr"_s : u"/previous-form.kivr"_s);
}

bool RecoveryStore::exists(Slot slot) const
{
    return QFileInfo::exists(path(slot));
}

bool RecoveryStore::write(const QString& path, const RecoverySnapshot& snapshot, QString* error)
{
    const QJsonObject header{
        {u"path"_s, snapshot.recordPath},
        {u"taken"_s, timeText(snapshot.takenAt)},
        {u"size"_s, double(snapshot.base.size)},
        {u"modified"_s, timeText(snapshot.base.modified)},
        {u"hash"_s, QString::fromLatin1(snapshot.base.hash)},
    };
    const QString headerLine =
        kMagic + QString::fromUtf8(QJsonDocument(header).toJson(QJsonDocument::Compact)) + u'\n';
    QDir().mkpath(QFileInfo(path).absolutePath());
    return TextFiles::writeUtf8Parts(path, {QStringView(headerLine), QStringView(snapshot.text)}, kMaxSnapshotSize,
                                     error);
}

bool RecoveryStore::parse(const QString& fileText, RecoverySnapshot& snapshot)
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
    result.text = fileText.mid(end + 1);
    snapshot = std::move(result);
    return true;
}

void RecoveryStore::save(Slot slot, const RecoverySnapshot& snapshot)
{
    const QString target = path(slot);
    d->writer.start([this, target, snapshot] { d->lastSaveOk = write(target, snapshot); });
}

void RecoveryStore::remove(Slot slot)
{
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

RecoveryStore::Loaded RecoveryStore::load(Slot slot, RecoverySnapshot& snapshot, QString* setAsidePath)
{
    waitForWrites();
    const QString source = path(slot);
    if (!QFileInfo::exists(source))
        return Loaded::None;
    QString text;
    if (TextFiles::readUtf8(source, text, kMaxSnapshotSize) && parse(text, snapshot))
        return Loaded::Ok;

    const QString aside = setAside(slot);
    if (setAsidePath)
        *setAsidePath = aside;
    return Loaded::Unreadable;
}

QString RecoveryStore::setAside(Slot slot)
{
    waitForWrites();
    const QString source = path(slot);
    // Kept for whoever can still make sense of it; a fresh copy must not write over it.
    const QString stem = d->folder + u"/unreadable-"_s
                         + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = stem + u".kivr"_s;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + u'-' + QString::number(n) + u".kivr"_s;
    return QFile::rename(source, aside) ? aside : source;
}
