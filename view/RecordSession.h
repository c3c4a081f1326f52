#pragma once

#include "storage/RecordLock.h"
#include "storage/RecordSummary.h"
#include "storage/RecoveryStore.h"

#include <QString>

// The record open on the form: its file and that file's stamp as opened or saved, the
// lock on it and whether it is read-only, the file named at start-up, who the form is
// about, whether it holds unsaved work, and the window title all this makes.
class RecordSession
{
public:
    // Full path of the record file last opened or saved; empty for a new record.
    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    // The record file as this form opened or last saved it.
    const FileStamp& base() const { return m_base; }
    void setBase(const FileStamp& base) { m_base = base; }
    bool isUnsaved() const { return m_unsaved; }
    void setUnsaved(bool unsaved) { m_unsaved = unsaved; }

    // The file named when the program was started: shown in the title, not loaded, until
    // the first New, Open, Save or restored work.
    const QString& namedFile() const { return m_namedFile; }
    void setNamedFile(const QString& path) { m_namedFile = path; }

    // Who the form is about, as last read from it: for the title.
    const RecordSummary& summary() const { return m_summary; }
    void setSummary(const RecordSummary& summary) { m_summary = summary; }
    // Takes the patient and visit date from the summary; true when the title changes.
    bool noteSummary(const RecordSummary& summary);
    // A reported change of field `fieldPath`; true when the title changes.
    bool followField(const QString& fieldPath, const QString& value);

    // The window title, with Qt's unsaved-changes mark in place.
    QString titleText() const;

    // Claim asks the user when another desk has the file (false: do not open it); a
    // read-only record saves only under another name. MayWrite asks before writing a
    // file another desk has open.
    bool claimLock(const QString& path, RecordLock& lock, bool& readOnly);
    void keepLock(RecordLock&& lock, bool readOnly);
    void holdLock(const QString& path);
    void dropLock();
    bool mayWrite(const QString& target);
    bool isReadOnly() const { return m_readOnly; }

    // The page's read-only band follows isReadOnly(), as the title does. True when the
    // band must change; readOnlyShown() is then what it must show.
    bool readOnlyBandChanges();
    bool readOnlyShown() const { return m_readOnlyShown; }
    // A page just loaded shows no read-only band yet.
    void pageLoaded() { m_readOnlyShown = false; }

private:
    QString m_path;
    FileStamp m_base;
    bool m_unsaved = false;
    QString m_namedFile;
    RecordSummary m_summary;
    RecordLock m_lock;
    bool m_readOnly = false;
    bool m_readOnlyShown = false;
    // The other desk's lock the user was told of and chose to work beside.
    LockHolder m_toldLock;
};
