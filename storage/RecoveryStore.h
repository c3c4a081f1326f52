#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// What a record file looked like at one moment: enough to tell whether anyone has
// written it since. Invalid when there was no readable regular file.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    QByteArray hash;

    bool isValid() const { return size >= 0; }
    bool operator==(const FileStamp& other) const = default;
};

FileStamp StampFile(const QString& path);

// A copy of a form's unsaved record text, with the file it belongs to (empty for a
// new record) as that file was when the form opened or last saved it.
struct RecoverySnapshot {
    QString recordPath;
    FileStamp base;
    QDateTime takenAt;
    QString text;
};

// The Recovery folder beside Records: one copy of the form's unsaved work ("current")
// and one of the form that New, Open or Test Data last replaced ("previous"). Every
// copy is written through the same atomic save as records, in the order asked, on a
// thread of its own so the window never waits for the disk.
class RecoveryStore
{
public:
    enum class Slot { Current, Previous };
    enum class Loaded { None, Ok, Unreadable };

    // The Recovery folder of the data folder.
    static QString defaultFolder();

    explicit RecoveryStore(const QString& folder);
    ~RecoveryStore();

    QString folder() const;
    QString path(Slot slot) const;
    bool exists(Slot slot) const;

    void save(Slot slot, const RecoverySnapshot& snapshot);
    void remove(Slot slot);
    // Blocks until every save and removal asked for so far is done.
    void waitForWrites();
    // True when the last save of that slot reached the disk.
    bool lastSaveSucceeded() const;

    // An unreadable copy is moved aside (never deleted) under a name of its own,
    // returned in `setAsidePath`.
    Loaded load(Slot slot, RecoverySnapshot& snapshot, QString* setAsidePath = nullptr);
    // Moves the slot's copy aside; returns where it is now.
    QString setAside(Slot slot);

    static bool parse(const QString& fileText, RecoverySnapshot& snapshot);
    static bool write(const QString& path, const RecoverySnapshot& snapshot, QString* error = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
