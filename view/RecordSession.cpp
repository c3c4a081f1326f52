#include "view/RecordSession.h"

#include "host/Prompts.h"
#include "storage/PlainText.h"
#include "view/ViewTexts.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

enum InUseAnswer { OpenReadOnly, OpenAnyway, CancelOpen };
enum SaveInUseAnswer { SaveAnyway, CancelSave };

// Each part of the name in an isolate of its own, as on the page: no character in one
// reorders the other, the comma or the rest of the title, and none cuts the title.
QString titleName(const RecordSummary& summary)
{
    const QString last = PlainText::isolated(summary.lastName);
    const QString first = PlainText::isolated(summary.firstName);
    if (!last.isEmpty() && !first.isEmpty())
        return last + u", "_s + first;
    return last.isEmpty() ? first : last;
}

QString holderText(const LockHolder& holder)
{
    return holder.readable ? ViewTexts::lockHolder(holder.user, holder.host) : ViewTexts::unknownLockHolder();
}

QString sinceText(const LockHolder& holder)
{
    return holder.since.toLocalTime().toString(ViewTexts::snapshotTimeFormat());
}

bool sameLock(const LockHolder& a, const LockHolder& b)
{
    return a.token == b.token && a.since == b.since && a.readable == b.readable;
}

bool sameTitle(const RecordSummary& a, const RecordSummary& b)
{
    return a.lastName == b.lastName && a.firstName == b.firstName && a.visitDate == b.visitDate;
}

} // namespace

bool RecordSession::noteSummary(const RecordSummary& summary)
{
    if (sameTitle(summary, m_summary))
        return false;
    m_summary = summary;
    return true;
}

bool RecordSession::followField(const QString& fieldPath, const QString& value)
{
    RecordSummary summary = m_summary;
    if (fieldPath == u"patient.lastName"_s)
        summary.lastName = value.simplified();
    else if (fieldPath == u"patient.firstName"_s)
        summary.firstName = value.simplified();
    else if (fieldPath == u"visit.examDate"_s)
        summary.visitDate = QDate::fromString(value, Qt::ISODate).isValid() ? value : QString();
    else
        return false;
    return noteSummary(summary);
}

// One form for every state: the patient, the visit date and the file, then the program.
QString RecordSession::titleText() const
{
    QString title = m_summary.hasPatient() ? titleName(m_summary) : ViewTexts::newRecordTitle();
    const QDate visit = QDate::fromString(m_summary.visitDate, Qt::ISODate);
    if (visit.isValid())
        title += ViewTexts::titleVisit().arg(visit.toString(ViewTexts::visitDateFormat()));
    const QString file = m_path.isEmpty() ? m_namedFile : m_path;
    if (!file.isEmpty())
        title += ViewTexts::titleSeparator() + PlainText::isolated(QFileInfo(file).fileName());
    if (m_readOnly)
        title += ViewTexts::readOnlyTitle();
    return ViewTexts::literalTitle(title) + ViewTexts::modifiedMark() + ViewTexts::titleSeparator()
           + ViewTexts::appName();
}

bool RecordSession::claimLock(const QString& path, RecordLock& lock, bool& readOnly)
{
    readOnly = false;
    m_toldLock = LockHolder();
    LockHolder holder;
    if (lock.acquire(path, &holder) != RecordLock::Result::HeldByOther)
        return true;
    const QString question =
        ViewTexts::recordInUse().arg(QFileInfo(path).fileName(), holderText(holder), sinceText(holder));
    switch (Prompts::ask(Prompts::Icon::Warning, ViewTexts::appName(), question, ViewTexts::recordInUseAnswers(),
                         CancelOpen)) {
    case OpenReadOnly:
        readOnly = true;
        return true;
    case OpenAnyway:
        // Told once: the same desk's lock is not asked about again at each save.
        m_toldLock = holder;
        return true;
    default:
        return false;
    }
}

void RecordSession::keepLock(RecordLock&& lock, bool readOnly)
{
    m_lock = std::move(lock);
    m_readOnly = readOnly;
}

void RecordSession::dropLock()
{
    m_lock.release();
    m_readOnly = false;
    m_toldLock = LockHolder();
}

void RecordSession::holdLock(const QString& path)
{
    m_readOnly = false;
    if (m_lock.isHeld() && QFileInfo(m_lock.recordPath()) == QFileInfo(path))
        return;
    RecordLock lock;
    if (lock.acquire(path) == RecordLock::Result::Acquired)
        m_lock = std::move(lock);
    else
        m_lock.release();
}

bool RecordSession::mayWrite(const QString& target)
{
    LockHolder holder;
    if (!RecordLock::heldByOther(target, holder))
        return true;
    if (!m_readOnly && QFileInfo(target) == QFileInfo(m_path) && sameLock(holder, m_toldLock))
        return true;
    const QString question = ViewTexts::savingRecordInUse().arg(QDir::toNativeSeparators(target),
                                                                holderText(holder), sinceText(holder));
    if (Prompts::ask(Prompts::Icon::Warning, ViewTexts::appName(), question, ViewTexts::savingRecordInUseAnswers(),
                     CancelSave)
        != SaveAnyway)
        return false;
    m_toldLock = holder;
    return true;
}

bool RecordSession::readOnlyBandChanges()
{
    if (m_readOnly == m_readOnlyShown)
        return false;
    m_readOnlyShown = m_readOnly;
    return true;
}
