#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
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
// The stamp of a file just written with bytes of the given hash, without reading it back.
FileStamp StampWrittenFile(const QString& path, const QByteArray& hash);

// A copy of a form's unsaved record text, with the file it belongs to (empty for a
// new record) as that file was when the form opened or last saved it.
struct RecoverySnapshot {
    QString recordPath;
    FileStamp base;
    QDateTime takenAt;
    QString text;
};

// A save the program was making when it went: the file it was writing, and the hash
// that file has once the save is whole.
struct InterruptedSave {
    QString recordPath;
    QByteArray hash;
};

// The Recovery folder beside Records holds one folder per running program, kept under a
// lock file while it runs, so two programs on one data folder never share a copy. In it:
// a full copy of the form's unsaved work ("current") with the journal of the changes
// made since, and a copy of the form that New, Open or Test Data last replaced
// ("previous"). Everything is written in the order asked, on a thread of its own, so
// the window never waits for the disk; the full copies are made there too, from the
// last one and the journal, never from the form.
class RecoveryStore
{
public:
    enum class Slot { Current, Previous };
    enum class Loaded { None, Ok, Unreadable };

    // The Recovery folder of the data folder.
    static QString defaultFolder();

    // Takes a folder of its own under `root`, locked for as long as the store lives.
    explicit RecoveryStore(const QString& root);
    // Leaves the copies of unsaved work for the next start; an empty folder goes.
    ~RecoveryStore();

    QString rootFolder() const;
    // This program's own folder.
    QString folder() const;
    QString path(Slot slot) const;
    QString journalPath() const;
    bool exists(Slot slot) const;

    // The form now holds `work`. Saved work (unsaved false) is only remembered, as the
    // ground the next changes stand on; unsaved work is copied at once.
    void begin(const RecoverySnapshot& work, bool unsaved);
    // One change of one field, the page's JSON [path, value]: appended to the journal at
    // once (after a full copy of the ground, the first time).
    void change(const QByteArray& payload);
    // A full copy of the work as it stands, when it changed since the last one (or in any
    // case, with `evenIfUnchanged`); the journal starts again after it.
    void takeFullCopy(bool evenIfUnchanged = false);
    // True once changes came since the last full copy was asked for.
    bool hasChangesSinceFullCopy() const;
    // The work as it stands becomes the "previous" copy.
    void keepCurrentAsPrevious();
    void save(Slot slot, const RecoverySnapshot& snapshot);
    // The work is about to be saved in `recordPath` as bytes of `fileHash` (the hash
    // TextFiles::utf8FileHash gives of the text): said beside the copy
    // before the file is written, so that a copy a kill leaves behind a finished save is
    // known for the save's own ground, not for work the file lost.
    void expectSave(const QString& recordPath, const QByteArray& fileHash);
    // The save under way when the copy in this folder was left; empty without one.
    InterruptedSave interruptedSave() const;
    void remove(Slot slot);
    // Blocks until every write asked for so far is done.
    void waitForWrites();
    // True when the last write reached the disk; otherwise why it did not.
    bool lastSaveSucceeded() const;
    QString lastError() const;

    // Current: the full copy with the journal replayed over it. An unreadable copy, or a
    // link where a copy belongs, is moved aside (never deleted, never followed) under a
    // name of its own, returned in `setAsidePath`.
    Loaded load(Slot slot, RecoverySnapshot& snapshot, QString* setAsidePath = nullptr);
    // Moves the slot's copy aside; returns where it is now.
    QString setAside(Slot slot);

    // At start-up: the unsaved work of the oldest program that is gone (no lock held)
    // moves into this folder, to be restored here. Folders of live programs are never
    // touched. Returns true when work came; `stillWaiting` counts gone programs whose
    // unsaved work waits for a later start. The forms they replaced stay where they are.
    bool adoptGoneInstance(int* stillWaiting = nullptr);
    // Takes a form a gone program replaced; true once it is kept elsewhere.
    using KeepPrevious = std::function<bool(const RecoverySnapshot&)>;
    // The forms gone programs replaced go to `keepPrevious`; one it does not take, or
    // that cannot be read, stays where it is. None of them is work waiting to come back.
    void keepReplacedForms(const KeepPrevious& keepPrevious);

    static bool parse(const QString& fileText, RecoverySnapshot& snapshot, quint64* generation = nullptr);
    // With `groundIsFile`, the copy holds no text: it stands on the record file.
    static bool write(const QString& path, const RecoverySnapshot& snapshot, QString* error = nullptr,
                      quint64 generation = 0, bool groundIsFile = false);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
