// The records desk in the main window: Find Record, Recent Records and Records Folder
// in the File menu, and what the desk asks of the view.
#include "app/CMainFrame.h"

#include "app/AppTexts.h"
#include "desk/DeskTexts.h"
#include "desk/RecentRecords.h"
#include "desk/RecordsDesk.h"
#include "host/Prompts.h"
#include "storage/PlainText.h"
#include "storage/RecordIndex.h"
#include "storage/TextFiles.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"
#include "view/RecordsFolderAccess.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTextDocument>

using namespace Qt::StringLiterals;

void CMainFrame::createRecordsDesk()
{
    m_desk = new RecordsDesk(this, GetDataFolder());
    CKestrovaView* view = m_view;
    connect(m_desk, &RecordsDesk::openRequested, this,
            [view](const QString& path) { view->Post([view, path] { view->OpenRecordFile(path); }); });
    connect(m_desk, &RecordsDesk::newVisitRequested, this,
            [view](const QString& path) { view->Post([view, path] { view->NewVisitForPatient(path); }); });
    connect(m_view, &CKestrovaView::recordFileUsed, m_desk, &RecordsDesk::recordUsed);
    connect(m_desk, &RecordsDesk::notice, this, [](const QString& text) {
        Prompts::showMessage(Prompts::Icon::Information, AppTexts::appName(), text);
    }, Qt::QueuedConnection);
    m_view->setRecordIndex(m_desk->index());
}

// Reading the whole folder waits until the first form is up (see CKestrovaApp); Find
// Record and the due lists follow the folder themselves when asked for sooner.
void CMainFrame::startRecordsDesk()
{
    m_desk->followRecordsFolder(GetRecordsFolder());
}

RecordsDesk* CMainFrame::desk() const
{
    return m_desk;
}

void CMainFrame::addFindCommands(QMenu* menu)
{
    // Ctrl+F: the forms page has no find of its own, and at the front desk finding
    // means finding the patient.
    QAction* find = menu->addAction(AppTexts::findRecordCommand());
    find->setObjectName(u"ID_FILE_FIND_RECORD"_s);
    find->setData(int(ID_FILE_FIND_RECORD));
    find->setShortcut(QKeySequence(u"Ctrl+F"_s));
    find->setShortcutContext(Qt::WindowShortcut);
    connect(find, &QAction::triggered, this, [this] {
        // An unconnected share would give "0 found", a false answer.
        if (!reachRecordsFolder().isEmpty())
            m_desk->showFindRecord();
    });

    QMenu* recent = menu->addMenu(AppTexts::recentRecordsMenu());
    recent->setObjectName(u"RecentRecords"_s);
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentMenu(recent); });
    fillRecentMenu(recent);
}

void CMainFrame::fillRecentMenu(QMenu* menu)
{
    menu->clear();
    const QStringList files = RecentRecords::list();
    if (files.isEmpty()) {
        menu->addAction(DeskTexts::recentEmpty())->setEnabled(false);
        return;
    }
    int number = 0;
    for (const QString& path : files) {
        ++number;
        const QString name = PlainText::isolated(QFileInfo(path).fileName()).replace(u'&', u"&&"_s);
        QAction* entry = menu->addAction(u"&%1 %2"_s.arg(number).arg(name));
        entry->setToolTip(Qt::convertFromPlainText(QDir::toNativeSeparators(path), Qt::WhiteSpaceNoWrap));
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] {
            if (!QFileInfo(path).isFile()) {
                RecentRecords::remove(path);
                Prompts::showMessage(Prompts::Icon::Warning, AppTexts::appName(),
                                     DeskTexts::recentGone().arg(QDir::toNativeSeparators(path)));
                return;
            }
            CKestrovaView* view = m_view;
            view->Post([view, path] { view->OpenRecordFile(path); });
        });
    }
}

void CMainFrame::addFolderCommands(QMenu* menu)
{
    menu->addSeparator();
    QAction* folder = menu->addAction(AppTexts::recordsFolderCommand());
    folder->setObjectName(u"ID_FILE_RECORDS_FOLDER"_s);
    folder->setData(int(ID_FILE_RECORDS_FOLDER));
    connect(folder, &QAction::triggered, this, &CMainFrame::chooseRecordsFolder);
}

void CMainFrame::chooseRecordsFolder()
{
    if (RecordsFolderAccess::choose())
        m_desk->followRecordsFolder(GetRecordsFolder());
}

QString CMainFrame::reachRecordsFolder()
{
    const bool reachable = RecordsFolderReachable();
    const QString folder = RecordsFolderAccess::reach();
    // Back, another one, or not yet followed: the index reads it again and watches it.
    if (!folder.isEmpty() && (!reachable || m_desk->index()->folder() != QDir(folder).absolutePath()))
        m_desk->followRecordsFolder(folder);
    return folder;
}
