#include "view/CKestrovaView.h"

#include "host/Prompts.h"
#include "view/ViewTexts.h"

#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// The record is opened, set and saved the usual way, so its lock, its recovery copy
// and the questions about unsaved work or another desk behave as for any save.
bool CKestrovaView::MarkReportedToRegistry(const QString& path)
{
    if (m_session.path().isEmpty() || QFileInfo(m_session.path()) != QFileInfo(path) || HasUnsavedWork() || IsReadOnly())
        OpenRecordFile(path);
    if (m_session.path().isEmpty() || QFileInfo(m_session.path()) != QFileInfo(path))
        return false;
    if (IsReadOnly()) {
        Prompts::showMessage(Prompts::Icon::Information, ViewTexts::appName(), ViewTexts::markReportedReadOnly());
        return false;
    }
    const QString when = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm"_s);
    if (!WriteNativeBuffer(when) || !ExecuteScript(ViewTexts::markReportedScript())) {
        Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(), ViewTexts::markReportedFailed());
        return false;
    }
    const FileStamp before = StampFile(path);
    SaveRecord(false);
    return !HasUnsavedWork() && StampFile(path) != before;
}
