#include "host/PagePrinter.h"

#include "host/HostTexts.h"
#include "host/PaperOutput.h"
#include "host/PreviewPages.h"
#include "host/RasterOutput.h"
#include "host/Prompts.h"
#include "host/RendererWatch.h"

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace PrintCopies {

// The print copy's page, in a profile of its own (so a renderer of its own), with
// scripts off.
struct CopyPage {
    explicit CopyPage(QObject* parent) : profile(new QWebEngineProfile(parent)), page(new QWebEnginePage(profile, profile))
    {
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        page->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }
    // The page goes before its profile.
    ~CopyPage()
    {
        delete page;
        delete profile;
    }
    QWebEngineProfile* const profile;
    QWebEnginePage* const page;
    // An empty local file the page shows while it waits as a spare: a copy is a local
    // file too, so the renderer it started serves the copy.
    std::unique_ptr<QTemporaryDir> blank;
};

} // namespace PrintCopies

using PrintCopies::CopyPage;

namespace {

QPageLayout letterLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

struct Flag {
    explicit Flag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Flag() { m_flag = false; }
    bool& m_flag;
};

void preparePrinter(QPrinter& printer)
{
    printer.setResolution(300);
    printer.setPageLayout(letterLayout());
}

// A copy whose job was cancelled while the engine prints it: an engine that is printing
// must not lose its page, so the copy goes once the engine is done, and what it wrote
// with it.
void leaveToFinish(std::unique_ptr<CopyPage> copy, const QString& filePath)
{
    CopyPage* left = copy.release();
    const auto done = [left, filePath] {
        QObject::disconnect(left->page, nullptr, left->profile, nullptr);
        QFile::remove(filePath);
        QMetaObject::invokeMethod(qApp, [left] { delete left; }, Qt::QueuedConnection);
    };
    QObject::connect(left->page, &QWebEnginePage::pdfPrintingFinished, left->profile, done);
    QObject::connect(left->page, &QWebEnginePage::renderProcessTerminated, left->profile, done);
}

bool writeCopy(const QString& html, const QString& filePath)
{
    QFile copy(filePath);
    return copy.open(QIODevice::WriteOnly) && copy.write(html.toUtf8()) >= 0 && copy.flush();
}

// The id of the style rules withStyle() puts in a copy.
const QString kAddedStyleId = u"kestrova-print-style"_s;

// Style rules first in the head, before any policy of the page's that would refuse them.
QString withStyle(QString html, const QString& rules)
{
    const qsizetype head = html.indexOf(u"<head>"_s, 0, Qt::CaseInsensitive);
    return head < 0 ? html
                    : html.insert(head + 6, u"<style id=\""_s + kAddedStyleId + u"\">"_s + rules + u"</style>"_s);
}

// A print copy made while the user goes on: printed to a PDF of its own, said once
// done, outside the engine's notification. Made from the markup, or from a copy page
// that already holds it with withStyle()'s rules, which are taken out first: the
// markup need not be loaded and laid out again.
class BackgroundCopy : public QObject
{
public:
    BackgroundCopy(const QString& html, const QPageLayout& layout, std::unique_ptr<CopyPage> loaded, QObject* parent)
        : QObject(parent), m_holdsCopy(loaded != nullptr),
          m_copy(loaded ? std::move(loaded) : std::make_unique<CopyPage>(this))
    {
        // Its own from now on, whoever made it.
        m_copy->profile->setParent(this);
        QWebEnginePage* page = m_copy->page;
        connect(page, &QWebEnginePage::pdfPrintingFinished, this, [this](const QString&, bool ok) { finish(ok); });
        connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { finish(false); });
        if (!m_folder.isValid()) {
            finish(false);
            return;
        }
        if (m_holdsCopy) {
            // The page's own scripts are off; this runs in a world of the program's.
            page->runJavaScript(u"(function(){var s=document.getElementById('%1');if(s)s.remove();return true;})()"_s
                                    .arg(kAddedStyleId),
                                QWebEngineScript::ApplicationWorld, [this, page, layout](const QVariant& done) {
                                    if (done.toBool() && !m_done)
                                        page->printToPdf(pdf(), layout);
                                    else
                                        finish(false);
                                });
            return;
        }
        connect(page, &QWebEnginePage::loadFinished, this, [this, page, layout](bool ok) {
            if (ok && !m_done)
                page->printToPdf(pdf(), layout);
            else
                finish(false);
        });
        const QString file = m_folder.filePath(u"print.html"_s);
        if (writeCopy(html, file))
            page->load(QUrl::fromLocalFile(file));
        else
            finish(false);
    }
    // A script's answer still to come is given as the page goes: it finds this done.
    ~BackgroundCopy() override
    {
        m_done = true;
        m_copy.reset();
    }
    QString pdf() const { return m_folder.filePath(u"whole.pdf"_s); }
    bool succeeded() const { return m_ok; }
    // Called once the PDF is made or has failed.
    std::function<void()> onDone;
    // Left to itself: it goes once done. An engine that is printing must not lose its page.
    void deleteWhenDone()
    {
        onDone = nullptr;
        m_orphan = true;
        if (m_done)
            deleteLater();
    }

private:
    void finish(bool ok)
    {
        if (m_done)
            return;
        m_done = true;
        m_ok = ok;
        QMetaObject::invokeMethod(this, [this] {
            // Taken out first: the call may leave this to itself, which lets go of it.
            const std::function<void()> done = std::exchange(onDone, nullptr);
            if (m_orphan)
                deleteLater();
            else if (done)
                done();
        }, Qt::QueuedConnection);
    }

    QTemporaryDir m_folder;
    const bool m_holdsCopy;
    std::unique_ptr<CopyPage> m_copy;
    bool m_done = false;
    bool m_ok = false;
    bool m_orphan = false;
};

} // namespace

PagePrinter::PagePrinter(RendererWatch& watch, QObject* parent) : QObject(parent), m_watch(watch)
{
    m_spareTimer.setSingleShot(true);
    connect(&m_spareTimer, &QTimer::timeout, this, &PagePrinter::makeSpare);
}

// A whole job still being made in the background outlives the printer: an engine that
// is printing must not lose its page. It goes once done.
PagePrinter::~PagePrinter()
{
    for (QObject* child : children()) {
        if (auto* rest = dynamic_cast<BackgroundCopy*>(child)) {
            rest->setParent(nullptr);
            rest->deleteWhenDone();
        }
    }
}

void PagePrinter::prepareSpareSoon()
{
    if (spareAfterMs >= 0 && !m_spare && !m_spareTimer.isActive())
        m_spareTimer.start(spareAfterMs);
}

bool PagePrinter::hasSpare() const
{
    return m_spare && m_spareReady;
}

// Starting a renderer takes a good part of a second; the spare's is started while the
// user does nothing, so that a job finds one running. It waits on an empty local file.
void PagePrinter::makeSpare()
{
    if (m_spare)
        return;
    if (m_printing)
        return prepareSpareSoon();
    auto spare = std::make_unique<CopyPage>(this);
    spare->blank = std::make_unique<QTemporaryDir>();
    const QString file = spare->blank->filePath(u"blank.html"_s);
    if (!spare->blank->isValid() || !writeCopy(u"<!DOCTYPE html><html><head></head><body></body></html>"_s, file))
        return;
    QWebEnginePage* page = spare->page;
    m_spareReady = false;
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_spareReady = ok;
        if (!ok)
            dropSpare();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &PagePrinter::dropSpare);
    m_spare = std::move(spare);
    page->load(QUrl::fromLocalFile(file));
}

// Not from inside the page's own notification.
void PagePrinter::dropSpare()
{
    m_spareReady = false;
    if (!m_spare)
        return;
    disconnect(m_spare->page, nullptr, this, nullptr);
    m_dropped.push_back(std::move(m_spare));
    QMetaObject::invokeMethod(this, [this] { m_dropped.clear(); }, Qt::QueuedConnection);
}

// The spare when its renderer is up, else a page of its own; the next spare follows
// at idle.
std::unique_ptr<CopyPage> PagePrinter::takeCopyPage()
{
    std::unique_ptr<CopyPage> page;
    if (m_spare && m_spareReady) {
        page = std::move(m_spare);
        disconnect(page->page, nullptr, this, nullptr);
    } else {
        dropSpare();
        page = std::make_unique<CopyPage>(this);
    }
    m_spareReady = false;
    prepareSpareSoon();
    return page;
}

bool PagePrinter::isPrinting() const
{
    return m_printing;
}

bool PagePrinter::printToPdf(const QString& filePath)
{
    return printToPdf(filePath, letterLayout());
}

// The form's renderer stays out of the print job: Qt WebEngine 6.4 takes the whole
// program down when a renderer is lost while it prints. The page as prepared for print
// is copied into a page of its own, in a profile of its own (so a renderer of its own),
// with scripts off, and that copy is printed. The form can crash, hang or be reloaded
// meanwhile without harm to the job or the program.
bool PagePrinter::printToPdf(const QString& filePath, const QPageLayout& layout)
{
    // A job's Cancel belongs to that job alone.
    if (!m_progress)
        m_cancelled = false;
    QString html;
    return readCopy(layout, html) && printCopy(html, filePath, layout);
}

// The markup to print: the page as it stands, or the document's own.
bool PagePrinter::readCopy(const QPageLayout& layout, QString& html)
{
    QUrl address;
    if (m_document)
        html = m_document(layout, [this](const QString& markup, const QString& selector) {
            return measureHeights(markup, selector);
        });
    else if (!readPage || !readPage(html, address))
        return false;
    // Relative addresses (the style sheet) resolve as on the form. The base goes first
    // in the head, before any policy of the page's that would refuse it.
    const qsizetype head = html.indexOf(u"<head>"_s, 0, Qt::CaseInsensitive);
    if (head < 0)
        return false;
    html.insert(head + 6, u"<base href=\""_s + address.toString(QUrl::FullyEncoded).toHtmlEscaped() + u"\">"_s);
    return true;
}

bool PagePrinter::printCopy(const QString& html, const QString& filePath, const QPageLayout& layout,
                            std::unique_ptr<CopyPage>* keep)
{
    QTemporaryDir folder;
    const QString copyFile = folder.filePath(u"print.html"_s);
    if (m_cancelled || !folder.isValid() || !writeCopy(html, copyFile))
        return false;
    showProgress(1, HostTexts::makingPages());

    QEventLoop loop;
    bool loaded = false;
    bool loadOk = false;
    bool printing = false;
    bool finished = false;
    bool success = false;
    bool lost = false;
    std::unique_ptr<CopyPage> copy = takeCopyPage();
    QWebEnginePage* page = copy->page;
    connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = true;
        loadOk = ok;
        loop.quit();
    });
    connect(page, &QWebEnginePage::pdfPrintingFinished, &loop, [&](const QString&, bool ok) {
        finished = true;
        success = ok;
        loop.quit();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
        lost = true;
        loop.quit();
    });
    page->load(QUrl::fromLocalFile(copyFile));
    waitFor(loop, [&] { return loaded || lost; });
    // Made beside the copy, and put in place only once whole: a job cancelled or failed
    // on the way leaves nothing where it was to go.
    const QString made = folder.filePath(u"print.pdf"_s);
    if (loadOk && !lost && !m_cancelled) {
        page->printToPdf(made, layout);
        printing = true;
        showProgress(2, HostTexts::makingPages());
        if (!m_document)
            emit printingCopy();
        waitFor(loop, [&] { return finished || lost; });
    }
    if (m_cancelled && printing && !finished && !lost)
        leaveToFinish(std::move(copy), made);
    const bool ok = !m_cancelled && finished && success && (QFile::remove(filePath) || !QFile::exists(filePath))
                    && QFile::rename(made, filePath);
    if (ok && keep)
        *keep = std::move(copy);
    return ok;
}

// The markup laid out in a copy page of its own, as printCopy lays it out, then asked
// for its elements' heights.
QList<double> PagePrinter::measureHeights(const QString& html, const QString& selector)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"measure.html"_s);
    if (m_cancelled || !folder.isValid() || !writeCopy(html, file))
        return {};
    showProgress(0, HostTexts::measuringRows());
    QEventLoop loop;
    bool loaded = false;
    bool loadOk = false;
    bool answered = false;
    bool lost = false;
    QVariant answer;
    const std::unique_ptr<CopyPage> taken = takeCopyPage();
    CopyPage& copy = *taken;
    connect(copy.page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = true;
        loadOk = ok;
        loop.quit();
    });
    connect(copy.page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
        lost = true;
        loop.quit();
    });
    copy.page->load(QUrl::fromLocalFile(file));
    waitFor(loop, [&] { return loaded || lost; });
    if (!loadOk || lost || m_cancelled)
        return {};
    // The page's own scripts are off; this runs in a world of the program's.
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact));
    copy.page->runJavaScript(u"Array.from(document.querySelectorAll(%1[0]),"
                             " function (e) { return e.getBoundingClientRect().height; })"_s.arg(quoted),
                             QWebEngineScript::ApplicationWorld, [&](const QVariant& result) {
                                 answer = result;
                                 answered = true;
                                 loop.quit();
                             });
    waitFor(loop, [&] { return answered || lost; });
    QList<double> heights;
    if (!answered || lost || m_cancelled)
        return heights;
    for (const QVariant& height : answer.toList())
        heights << height.toDouble();
    return heights;
}

// A document's job shows its own progress, and the user may cancel it there; a form's
// holds the user's input for the form meanwhile. A loop that will not run (the
// application is quitting) ends the wait rather than spinning.
void PagePrinter::waitFor(QEventLoop& loop, const std::function<bool()>& over)
{
    if (!m_progress)
        m_watch.beginWait(HostTexts::preparingPrint());
    QMetaObject::Connection cancel;
    if (m_progress)
        cancel = connect(m_progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    while (!over() && !m_cancelled) {
        if (loop.exec() < 0)
            break;
    }
    disconnect(cancel);
    if (!m_progress)
        m_watch.endWait();
}

// Shown only once the job has taken longer than a moment.
void PagePrinter::startProgress()
{
    m_cancelled = false;
    if (!m_document)
        return;
    m_progress = new QProgressDialog(HostTexts::measuringRows(), QProgressDialog::tr("Cancel"), 0, 3, Prompts::owner());
    m_progress->setWindowTitle(HostTexts::appName());
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(progressAfterMs);
    connect(m_progress, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    m_progress->setValue(0);
}

void PagePrinter::showProgress(int step, const QString& text)
{
    if (!m_progress || m_cancelled)
        return;
    m_progress->setLabelText(text);
    m_progress->setValue(step);
}

void PagePrinter::endProgress()
{
    delete m_progress;
}

// Paper gets the engine's vector pages as a PDF, the way the printer takes it.
bool PagePrinter::printOnPaper(QPrinter& printer, const QString& pdf, QString& error)
{
    const std::unique_ptr<PaperOutput> output = PaperOutput::forPrinter(printer);
    if (output->sendsPdf())
        return output->print(pdf, printer, error);
    // Drawing a long packet at the printer's resolution takes a moment of its own.
    m_watch.showBusy(HostTexts::preparingPrint());
    m_watch.repaintBusy();
    const auto done = qScopeGuard([this] {
        if (!m_watch.isWaiting())
            m_watch.hideBusy();
    });
    return output->print(pdf, printer, error);
}

void PagePrinter::print()
{
    if (m_printing || (insideCallback && insideCallback()))
        return;
    Flag busy(m_printing);
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintDialog dialog(&printer, Prompts::owner());
    if (!Prompts::execDialog(dialog))
        return;
    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"print.pdf"_s);
    startProgress();
    const bool made = folder.isValid() && printToPdf(pdf, printer.pageLayout());
    // Once the pages go to the printer, the job can no longer be taken back.
    endProgress();
    QString error;
    if (!made && m_cancelled)
        Prompts::showMessage(Prompts::Icon::Information, HostTexts::appName(), HostTexts::printCancelled());
    else if (!made || !printOnPaper(printer, pdf, error))
        Prompts::showMessage(Prompts::Icon::Error, HostTexts::appName(), error.isEmpty() ? HostTexts::printFailed() : error);
}

// The preview opens on a whole page at a size that can be read: a window about as tall
// as the screen allows and a Letter page wide, zoomed to fit the page.
void PagePrinter::showWholePage(QPrintPreviewDialog& dialog)
{
    if (const QScreen* screen = Prompts::owner() ? Prompts::owner()->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        const int height = room.height() * 9 / 10;
        dialog.resize(std::min(room.width() * 9 / 10, height * 85 / 100), height);
    }
    if (auto* fitPage = dialog.findChild<QAction*>(u"fitPageAction"_s))
        fitPage->trigger();
    else if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
        preview->fitInView();
}

void PagePrinter::preview()
{
    if (m_printing || (insideCallback && insideCallback()))
        return;
    Flag busy(m_printing);
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    // The pages are made once, before the preview opens; the preview draws only the ones
    // in sight, at the size they are shown. A long job opens on its first sheet, made
    // alone, while the whole job is made behind it. The pages are made again only when
    // the page setup changes in the preview.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"preview.pdf"_s);
    const QString wholePdf = folder.filePath(u"whole.pdf"_s);
    QPdfDocument document;
    QString documentFile; // the file `document` holds
    QPageLayout madeFor;
    bool whole = false;
    BackgroundCopy* rest = nullptr;
    QEventLoop* waitingForRest = nullptr;
    QPrintPreviewWidget* widget = nullptr;
    PreviewPages* preview = nullptr;
    bool painting = false;
    const auto failed = [this] {
        if (m_cancelled)
            Prompts::showMessage(Prompts::Icon::Information, HostTexts::appName(), HostTexts::previewCancelled());
        else
            Prompts::showMessage(Prompts::Icon::Error, HostTexts::appName(), HostTexts::printFailed());
    };
    const auto forgetRest = [&] {
        if (rest)
            std::exchange(rest, nullptr)->deleteWhenDone();
    };
    const auto dropRest = qScopeGuard(forgetRest);
    // The whole job in place of its first sheet, and the preview shows every page.
    const auto takeRest = [&] {
        BackgroundCopy* done = std::exchange(rest, nullptr);
        const bool ok = done->succeeded() && (QFile::remove(wholePdf) || !QFile::exists(wholePdf))
                        && QFile::rename(done->pdf(), wholePdf);
        done->deleteWhenDone();
        // Paper waiting for it makes the whole job itself when this failed, and says
        // whether that worked.
        const bool paperWaits = waitingForRest != nullptr;
        if (paperWaits)
            waitingForRest->quit();
        if (!ok)
            return paperWaits ? void() : failed();
        document.close();
        if (document.load(wholePdf) != QPdfDocument::Error::None || document.pageCount() < 1) {
            document.close();
            return paperWaits ? void() : failed();
        }
        whole = true;
        documentFile = wholePdf;
        if (preview)
            preview->setComplete(true);
        // Not from inside a paint of the preview's own: paper gets the whole job as it is.
        if (widget && !painting)
            widget->updatePreview();
    };
    const auto waitForRest = [&] {
        if (!rest)
            return;
        m_watch.beginWait(HostTexts::preparingPrint());
        QEventLoop loop;
        waitingForRest = &loop;
        while (rest) {
            if (loop.exec() < 0)
                break;
        }
        waitingForRest = nullptr;
        m_watch.endWait();
    };
    const auto makePages = [&](const QPageLayout& layout, bool firstSheetFirst) {
        if (document.pageCount() > 0 && layout.isEquivalentTo(madeFor) && (whole || rest))
            return true;
        forgetRest();
        document.close();
        QString html;
        const bool quick = firstSheetFirst && !m_document && !firstSheetOnlyStyle.isEmpty();
        // The first sheet's copy page goes on to print the whole job.
        std::unique_ptr<CopyPage> loaded;
        if (!folder.isValid() || !readCopy(layout, html)
            || !printCopy(quick ? withStyle(html, firstSheetOnlyStyle) : html, pdf, layout, quick ? &loaded : nullptr)
            || document.load(pdf) != QPdfDocument::Error::None || document.pageCount() < 1) {
            document.close();
            return false;
        }
        madeFor = layout;
        documentFile = pdf;
        // A job the style found no more sheets in is whole already.
        whole = !quick || document.pageCount() > 1;
        if (preview)
            preview->setComplete(whole);
        if (!whole) {
            rest = new BackgroundCopy(html, layout, std::move(loaded), this);
            rest->onDone = takeRest;
        }
        return true;
    };
    startProgress();
    const bool made = makePages(printer.pageLayout(), true);
    endProgress();
    if (!made)
        return failed();
    QPrintPreviewDialog dialog(&printer, Prompts::owner());
    widget = dialog.findChild<QPrintPreviewWidget*>();
    PreviewPages pages(dialog, document);
    pages.setComplete(whole);
    preview = &pages;
    // On paper (the preview's own Print button) every page is drawn at the printer's
    // full resolution. Pages that cannot be made again for a new page setup, or a
    // printer that fails on the way, are said: the preview would otherwise show blank
    // sheets, or the dialog close as though the pages had gone to the printer.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* target) {
        const Flag inPaint(painting);
        const bool onScreen = target->paintEngine() && target->paintEngine()->type() == QPaintEngine::Picture;
        if (!onScreen)
            waitForRest();
        if (!makePages(target->pageLayout(), false))
            return failed();
        if (!onScreen) {
            QString error;
            if (!whole || !printOnPaper(*target, documentFile, error))
                Prompts::showMessage(Prompts::Icon::Error, HostTexts::appName(),
                                     error.isEmpty() ? HostTexts::printFailed() : error);
            return;
        }
        if (!pages.drawsInSight()) {
            RasterOutput::drawPages(*target, document, int(target->resolution()) / 2);
            return;
        }
        // Empty sheets, one for each page; the pages themselves are drawn over them as
        // they come into sight.
        QPainter painter;
        if (!painter.begin(target))
            return;
        for (int index = 1; index < document.pageCount(); ++index)
            target->newPage();
        painter.end();
    });
    showWholePage(dialog);
    Prompts::execDialog(dialog);
    widget = nullptr;
    preview = nullptr;
}

template <typename Job>
auto PagePrinter::withDocument(const DocumentBuilder& build, Job job)
{
    m_document = build;
    const auto back = qScopeGuard([this] { m_document = nullptr; });
    return job();
}

void PagePrinter::printDocument(const DocumentBuilder& build)
{
    if (!m_printing)
        withDocument(build, [this] { print(); });
}

void PagePrinter::previewDocument(const DocumentBuilder& build)
{
    if (!m_printing)
        withDocument(build, [this] { preview(); });
}

bool PagePrinter::printDocumentToPdf(const DocumentBuilder& build, const QString& filePath, const QPageLayout& layout)
{
    if (m_printing)
        return false;
    Flag busy(m_printing);
    return withDocument(build, [&] {
        startProgress();
        const auto done = qScopeGuard([this] { endProgress(); });
        return printToPdf(filePath, layout);
    });
}
