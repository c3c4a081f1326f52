#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QPageLayout;
class QPdfDocument;
class QPrinter;
class QPrintPreviewDialog;
class QProgressDialog;
class QEventLoop;
class RendererWatch;

namespace PrintCopies {
struct CopyPage;
}

// Prints the form: a copy of the page as prepared for print, laid out by the engine
// as a vector PDF, which goes to a PDF file as it is, or drawn onto paper or into the
// preview.
class PagePrinter : public QObject
{
    Q_OBJECT

public:
    explicit PagePrinter(RendererWatch& watch, QObject* parent = nullptr);
    ~PagePrinter() override;

    // Set by the page's owner. True while an engine notification is on the stack.
    std::function<bool()> insideCallback;
    // The page's whole document as markup, and its address; false when there is none.
    std::function<bool(QString& html, QUrl& address)> readPage;
    // Set by the page's owner: style rules that leave only the first sheet of the page
    // as prepared for print. The preview then shows that sheet at once, and the rest as
    // soon as they are made.
    QString firstSheetOnlyStyle;
    // Set by the page's owner: a selector for the body's parts that never print; the
    // copy is made without them.
    QString unprintedParts;

    // A job's copy page is taken from a spare whose renderer is already running, made
    // this long after the page's owner asks for one or a job takes it; none while
    // negative.
    int spareAfterMs = -1;
    void prepareSpareSoon();
    // Whether a spare's renderer is up, waiting for a job.
    bool hasSpare() const;

    // Print and preview with the toolkit's dialogs; both refuse to start while one is open.
    void print();
    void preview();
    bool isPrinting() const;
    // Writes a vector PDF of the page as the engine lays it out for print; Letter
    // paper unless a layout is given.
    bool printToPdf(const QString& filePath);
    bool printToPdf(const QString& filePath, const QPageLayout& layout);

    // A document of its own (a list, say) instead of the form: markup built for the paper
    // chosen, printed, previewed or written as PDF the same way, from a page of its own.
    // The builder may have markup laid out first: `measure` answers the heights, in CSS
    // pixels, of the elements the selector finds, in the document's order (nothing when
    // that failed or was cancelled). A document's job that takes longer than
    // `progressAfterMs` shows its progress, and can be cancelled there.
    using Measure = std::function<QList<double>(const QString& html, const QString& selector)>;
    using DocumentBuilder = std::function<QString(const QPageLayout& layout, const Measure& measure)>;
    int progressAfterMs = 1000;
    void printDocument(const DocumentBuilder& build);
    void previewDocument(const DocumentBuilder& build);
    bool printDocumentToPdf(const DocumentBuilder& build, const QString& filePath, const QPageLayout& layout);

signals:
    // The copy of the form made for a print job is being printed; the form itself is
    // no longer needed by the job.
    void printingCopy();

private:
    bool readCopy(const QPageLayout& layout, QString& html);
    // `keep`, when given, takes the copy page once the job succeeded.
    bool printCopy(const QString& html, const QString& filePath, const QPageLayout& layout,
                   std::unique_ptr<PrintCopies::CopyPage>* keep = nullptr);
    std::unique_ptr<PrintCopies::CopyPage> takeCopyPage();
    void makeSpare();
    void dropSpare();
    bool printOnPaper(QPrinter& printer, const QString& pdf, QString& error);
    void showWholePage(QPrintPreviewDialog& dialog);

    QList<double> measureHeights(const QString& html, const QString& selector);
    void waitFor(QEventLoop& loop, const std::function<bool()>& over);
    void startProgress();
    void showProgress(int step, const QString& text);
    void endProgress();

    template <typename Job>
    auto withDocument(const DocumentBuilder& build, Job job);

    RendererWatch& m_watch;
    bool m_printing = false;
    DocumentBuilder m_document;
    QPointer<QProgressDialog> m_progress;
    bool m_cancelled = false;
    std::unique_ptr<PrintCopies::CopyPage> m_spare;
    std::vector<std::unique_ptr<PrintCopies::CopyPage>> m_dropped;
    bool m_spareReady = false;
    QTimer m_spareTimer;
};
