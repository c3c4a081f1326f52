#include "view/CKestrovaView.h"

using namespace Qt::StringLiterals;

void CKestrovaView::ValidateRecord()
{
    ExecuteScript(u"validateRecord(true);"_s);
}

void CKestrovaView::FillTestData()
{
    // Test data over a patient's record is no longer that patient's record: a plain Save
    // must not write the mixture into the file. The form as it was stays one step back.
    if (!AskToSaveChanges())
        return;
    const bool kept = m_work.keepFormAsPrevious(true);
    if (!ExecuteScript(u"fillTestData();"_s))
        return;
    m_work.startCleanForm(QString(), FileStamp(), kept);
    OnRecordChanged();
}
