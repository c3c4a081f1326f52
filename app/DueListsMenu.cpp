#include "app/CMainFrame.h"

#include "desk/DueListsWindow.h"
#include "desk/RecordsDesk.h"
#include "storage/RecordIndex.h"
#include "storage/TextFiles.h"
#include "view/CKestrovaView.h"

using namespace Qt::StringLiterals;

void CMainFrame::showDueLists()
{
    RecordIndex* index = m_desk->index();
    if (!m_dueLists) {
        m_dueLists = new DueListsWindow(index, this);
        // Opened the way File > Open opens a record, after what runs now.
        connect(m_dueLists, &DueListsWindow::openRequested, this, [this](const QString& path) {
            m_view->Post([view = m_view, path] { view->OpenRecordFile(path); });
            activateWindow();
        });
        connect(m_dueLists, &DueListsWindow::markReportedRequested, this, [this, index](const QString& path) {
            m_view->Post([this, index, path] {
                if (m_view->MarkReportedToRegistry(path))
                    index->refreshFile(path);
            });
        });
    }
    m_dueLists->show();
    m_dueLists->raise();
    m_dueLists->activateWindow();
    // A shared folder changed from another computer raises no watcher event: look again.
    index->rescan();
}

DueListsWindow* CMainFrame::dueLists() const
{
    return m_dueLists;
}
