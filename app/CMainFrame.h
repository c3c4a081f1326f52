#pragma once

#include <QMainWindow>
#include <QPointer>

class CKestrovaView;
class DueListsWindow;
class RecordIndex;
class QAction;
class QMenu;
class RecordsDesk;

// The main window: the menu bar with its accelerators, the icon, the title, and the
// view filling the rest.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(CKestrovaView* view);

    QAction* action(int commandId) const;
    RecordsDesk* desk() const;
    // The records index starts reading and watching the records folder.
    void startRecordsDesk();
    // Tools > Due Lists (DueListsMenu.cpp).
    void showDueLists();
    DueListsWindow* dueLists() const;
    // The records folder once it can be reached, after asking while it cannot (at start,
    // Find Record, Due Lists); empty when the user cancels.
    QString reachRecordsFolder();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCreate();
    void createFileMenu();
    void createToolsMenu();
    void createHelpMenu();
    // The records desk's commands and their wiring (RecordsMenu.cpp).
    void createRecordsDesk();
    void addFindCommands(QMenu* menu);
    void addFolderCommands(QMenu* menu);
    void fillRecentMenu(QMenu* menu);
    void chooseRecordsFolder();
    QAction* addCommand(QMenu* menu, const QString& text, int commandId, const char* name,
                        const QKeySequence& shortcut = {});

    CKestrovaView* m_view;
    RecordsDesk* m_desk = nullptr;
    QPointer<DueListsWindow> m_dueLists;
};
