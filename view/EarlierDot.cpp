#include "view/CKestrovaView.h"

#include "storage/RecordIndex.h"
#include "view/ViewTexts.h"

void CKestrovaView::setRecordIndex(RecordIndex* index)
{
    m_earlierDot.setIndex(index);
}

// Runs as a queued page command, so the form is never held up by it; the index reads on
// a connection of its own. An index still opening answers once it is ready.
void CKestrovaView::LookUpEarlierDot()
{
    RecordIndex* index = m_earlierDot.index();
    if (index && !index->isReady()) {
        if (m_earlierDot.waitsForIndex())
            return;
        // Asked again once the index is ready; an index that cannot open is answered as
        // such, so the form never says it is looking for good.
        if (!m_earlierDot.indexFailed()) {
            m_earlierDot.setWaitsForIndex(true);
            const auto once = Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection);
            connect(index, &RecordIndex::ready, this, [this] {
                m_earlierDot.setWaitsForIndex(false);
                m_earlierDot.setIndexFailed(false);
                Post([this] { LookUpEarlierDot(); });
            }, once);
            connect(index, &RecordIndex::unavailable, this, [this] {
                m_earlierDot.setWaitsForIndex(false);
                m_earlierDot.setIndexFailed(true);
                Post([this] { LookUpEarlierDot(); });
            }, once);
            return;
        }
    }
    QString key;
    QString answer;
    if (!ExecuteScript(ViewTexts::driverKeyScript()) || !ReadNativeBuffer(key))
        return;
    if (m_earlierDot.answer(key, m_session.path(), answer) && WriteNativeBuffer(answer))
        ExecuteScript(ViewTexts::showEarlierDotScript());
}

// Only a file the last lookup offered is opened, as File > Open would.
void CKestrovaView::OpenEarlierDot()
{
    QString path;
    if (!ExecuteScript(ViewTexts::earlierDotChoiceScript()) || !ReadNativeBuffer(path))
        return;
    if (m_earlierDot.offered(path))
        OpenRecordFile(path);
}
