#include "host/WebHost.h"

#include "host/PagePrinter.h"
#include "host/RendererWatch.h"

#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultScriptTimeoutMs = 15000;
// The longest piece of text sent in one script, each way. The engine's cost of a result
// grows faster than its size: 32 Mi units read in pieces of 4 Mi took 7 s, in pieces of
// 1 Mi under 1.2 s (bench_bridge).
constexpr qsizetype kWriteChunkUnits = 1024 * 1024;
constexpr qsizetype kReadChunkUnits = 1024 * 1024;

const QString kOk = u"kestrova:ok"_s;

void appendEscape(QString& out, char16_t u)
{
    static const char16_t hex[] = u"0123456789abcdef";
    const char16_t escape[] = {u'\\', u'u', hex[(u >> 12) & 0xf], hex[(u >> 8) & 0xf], hex[(u >> 4) & 0xf],
                               hex[u & 0xf]};
    out.append(reinterpret_cast<const QChar*>(escape), 6);
}

// A JavaScript string literal of the text that survives any transport. Controls, the
// quote, the backslash, line and paragraph separators, noncharacters and surrogates
// that are not half of a pair are written as \uXXXX; everything else goes as it is,
// so a record in a non-Latin script costs no more to send than an English one.
QString scriptLiteral(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8 + 2);
    out += u'\'';
    const QChar* const data = text.data();
    const qsizetype size = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = data[i].unicode();
        if (u >= 0x20 && u != u'\'' && u != u'\\' && u < 0x7f)
            continue;
        if (u >= 0xa0 && u != 0x2028 && u != 0x2029 && !QChar::isSurrogate(u) && !QChar::isNonCharacter(u))
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(data[i + 1].unicode())) {
            ++i;
            continue;
        }
        out.append(data + runStart, i - runStart);
        appendEscape(out, u);
        runStart = i + 1;
    }
    out.append(data + runStart, size - runStart);
    out += u'\'';
    return out;
}

QString upToFirstNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

// The element test shared by every buffer script, run in the program's own script
// world so that nothing the page defines can stand in for the element.
const QString kFindBuffer =
    u"var e=document.getElementById('nativeBuffer');"
    "if(!e)return 'kestrova:none';"
    "if(e.localName!=='textarea'||e.namespaceURI!=='http://www.w3.org/1999/xhtml')"
    "return 'kestrova:not-textarea';"_s;

} // namespace

class WebHost::Page : public QWebEnginePage
{
public:
    Page(WebHost* host, QWebEngineProfile* profile, QObject* parent, bool popup)
        : QWebEnginePage(profile, parent), m_host(host), m_popup(popup)
    {
        // With the scheme left unknown, every kiv: navigation reaches
        // acceptNavigationRequest, scripted ones included.
        settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override;

private:
    QPointer<WebHost> m_host;
    bool m_popup;
};

struct WebHost::Private {
    QWebEngineProfile* profile = nullptr;
    QPointer<QWebEngineView> view;
    Page* page = nullptr;
    QString reportToken;
    bool topReported = false;
    QUrl url;
    int callbackDepth = 0;
    int timeoutMs = kDefaultScriptTimeoutMs;
    bool loading = false;
    std::unique_ptr<RendererWatch> watch;
    std::unique_ptr<PagePrinter> printer;
};

namespace {

// Marks an engine notification on the stack; no synchronous wait may start inside one.
struct CallbackScope {
    explicit CallbackScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~CallbackScope() { --m_depth; }
    int& m_depth;
};

} // namespace

bool WebHost::Page::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (!m_host)
        return false;
    CallbackScope scope(m_host->d->callbackDepth);
    const QString text = url.toString(QUrl::FullyEncoded);
    const bool cancel = m_host->beforeNavigate && m_host->beforeNavigate(text, isMainFrame || m_popup);
    if (m_popup) {
        // A window the page tried to open: it exists only to catch this one
        // navigation; the program opens no second window.
        deleteLater();
        return false;
    }
    return !cancel;
}

QWebEnginePage* WebHost::Page::createWindow(WebWindowType)
{
    if (!m_host)
        return nullptr;
    auto* popup = new Page(m_host, profile(), m_host, true);
    QTimer::singleShot(30000, popup, &QObject::deleteLater);
    return popup;
}

void WebHost::Page::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                             int, const QString&)
{
    if (!m_host || m_popup)
        return;
    // Anyone may send this one: at worst it costs a recovery copy.
    if (message == u"kestrova:record-changed") {
        emit m_host->recordChanged();
        return;
    }
    // The cheapest way out of the page for a small text, and in order with the page's
    // other messages. The view checks what it holds.
    static const QString change = u"kestrova:change:"_s;
    if (message.startsWith(change)) {
        emit m_host->fieldChanged(message.mid(change.size()));
        return;
    }
    if (!message.startsWith(m_host->d->reportToken))
        return;
    const QStringView report = QStringView(message).mid(m_host->d->reportToken.size());
    if (report.startsWith(u'T')) {
        // The top document: reported once, by this or by loadFinished, whichever is first.
        if (m_host->d->topReported)
            return;
        m_host->d->topReported = true;
    }
    m_host->reportDocument(QUrl(report.mid(1).toString()));
}

void WebHost::reportDocument(const QUrl& url)
{
    QPointer<WebHost> host = this;
    QTimer::singleShot(0, this, [host, url] {
        if (host)
            emit host->documentComplete(url);
    });
}

WebHost::WebHost(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->reportToken = u"kestrova-document-complete-%1:"_s
                         .arg(QRandomGenerator::global()->generate64(), 0, 16);
    // An off-the-record profile: nothing of the patient's data goes to a disk cache.
    d->profile = new QWebEngineProfile(this);
    d->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    d->profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    d->view = new QWebEngineView;
    d->page = new Page(this, d->profile, d->view, false);
    d->view->setPage(d->page);
    d->view->setAcceptDrops(false);
    d->view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->view, &QWidget::customContextMenuRequested, d->view, [this](const QPoint& pos) {
        // Editing only: Back, Reload and the like would throw away the form.
        QMenu menu;
        for (auto action : {QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut,
                            QWebEnginePage::Copy, QWebEnginePage::Paste, QWebEnginePage::SelectAll})
            menu.addAction(d->page->action(action));
        menu.exec(d->view->mapToGlobal(pos));
    });
    installDocumentReporter();
    // The top document's load event report can go missing when the page comes back
    // after a renderer crash; a successful load of the top frame stands in for it.
    // A cancelled kiv: navigation ends in loadFinished(false) and reports nothing.
    connect(d->page, &QWebEnginePage::loadStarted, this, [this] {
        d->topReported = false;
        d->loading = true;
    });
    connect(d->page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        d->loading = false;
        if (ok)
            d->printer->prepareSpareSoon();
        if (!ok || d->topReported)
            return;
        d->topReported = true;
        reportDocument(d->page->url());
    });
    d->watch = std::make_unique<RendererWatch>(d->view, d->page);
    d->printer = std::make_unique<PagePrinter>(*d->watch);
    // Late enough to stay out of the program's start.
    d->printer->spareAfterMs = 3000;
    d->watch->pageIdle = [this] {
        return d->callbackDepth == 0 && !d->printer->isPrinting() && !d->loading && hasDocument();
    };
    d->watch->printing = [this] { return d->printer->isPrinting(); };
    d->watch->reloadPage = [this] {
        if (d->url.isEmpty())
            return false;
        navigate(d->url);
        return true;
    };
    connect(d->watch.get(), &RendererWatch::rendererRestarted, this, &WebHost::rendererRestarted);
    connect(d->watch.get(), &RendererWatch::rendererGaveUp, this, &WebHost::rendererGaveUp);
    connect(d->watch.get(), &RendererWatch::waitsEnded, this, &WebHost::waitsEnded);
    d->printer->insideCallback = [this] { return d->callbackDepth > 0; };
    d->printer->readPage = [this](QString& html, QUrl& address) {
        if (!hasDocument() || d->callbackDepth > 0)
            return false;
        address = d->page->url();
        if (d->printer->unprintedParts.isEmpty())
            return readValue(u"(function(){window.kestrovaValue='<!DOCTYPE html>'+document.documentElement.outerHTML;"
                             "return window.kestrovaValue.length;})()"_s,
                             html);
        // The body's parts that print: the rest would cost the copy time to load.
        return readValue(u"(function(){var b=document.body,p=[];"
                         "for(var n=b.firstElementChild;n;n=n.nextElementSibling)if(!n.matches(%1))p.push(n.outerHTML);"
                         "var h=document.documentElement.cloneNode(false).outerHTML,o=b.cloneNode(false).outerHTML;"
                         "window.kestrovaValue='<!DOCTYPE html>'+h.slice(0,h.lastIndexOf('</'))+document.head.outerHTML"
                         "+o.slice(0,o.lastIndexOf('</'))+p.join('')+'</body></html>';"
                         "return window.kestrovaValue.length;})()"_s.arg(scriptLiteral(d->printer->unprintedParts)),
                         html);
    };
    connect(d->printer.get(), &PagePrinter::printingCopy, this, &WebHost::printingCopy);
}

WebHost::~WebHost()
{
    d->printer.reset();
    d->watch.reset();
    // The page must go before its profile, and both before the application object.
    delete d->view.data();
}

void WebHost::installDocumentReporter()
{
    QWebEngineScript script;
    script.setName(u"kestrova-document-reporter"_s);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(true);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setSourceCode(u"window.addEventListener('load',function(){"
                             "console.log(%1+(window===window.top?'T':'F')+location.href);});"_s
                             .arg(scriptLiteral(d->reportToken)));
    d->page->scripts().insert(script);
}

QWidget* WebHost::widget() const
{
    return d->view;
}

void WebHost::navigate(const QUrl& url)
{
    d->url = url;
    d->watch->rendererStarting();
    d->page->load(url);
}

bool WebHost::hasDocument() const
{
    return d->watch->rendererAlive() && !d->page->url().isEmpty();
}

bool WebHost::showsNavigatedPage() const
{
    return !d->url.isEmpty()
           && d->page->url().adjusted(QUrl::RemoveFragment) == d->url.adjusted(QUrl::RemoveFragment);
}

bool WebHost::isWaiting() const
{
    return d->watch->isWaiting();
}

void WebHost::setScriptTimeout(int milliseconds)
{
    d->timeoutMs = milliseconds;
}

QVariant WebHost::runAndWait(const QString& script, bool mainWorld)
{
    if (!hasDocument() || d->callbackDepth > 0)
        return {};

    struct Wait {
        QEventLoop loop;
        QVariant result;
        bool done = false;
    };
    auto wait = std::make_shared<Wait>();
    std::weak_ptr<Wait> weak = wait;
    QPointer<WebHost> host = this;
    d->page->runJavaScript(script,
                           mainWorld ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld,
                           [weak, host](const QVariant& value) {
                               if (auto w = weak.lock()) {
                                   w->result = value;
                                   w->done = true;
                                   w->loop.quit();
                                   if (host)
                                       host->d->watch->answered();
                               }
                           });
    d->watch->waitPatiently(wait->loop, wait->done, d->timeoutMs);
    return wait->done ? wait->result : QVariant();
}

bool WebHost::runScript(const QString& text)
{
    const QString wrapped = u"try{\n"_s + text + u"\n;'kestrova:ok'}catch(e){'kestrova:threw'}"_s;
    return runAndWait(wrapped, true).toString() == kOk;
}

WebHost::BufferState WebHost::bufferState()
{
    if (!hasDocument())
        return BufferState::NoDocument;
    const QString answer = runAndWait(u"(function(){"_s + kFindBuffer + u"return 'kestrova:ok';})()"_s,
                                      false).toString();
    if (answer == kOk)
        return BufferState::Ready;
    if (answer == u"kestrova:not-textarea")
        return BufferState::NotTextArea;
    if (answer == u"kestrova:none")
        return BufferState::NoElement;
    return BufferState::NoDocument;
}

bool WebHost::writeBuffer(const QString& text)
{
    const QString value = upToFirstNul(text);
    // The pieces are gathered in the program's own script world and joined once, so
    // the element is set in one step and only if every piece arrived.
    if (runAndWait(u"(function(){"_s + kFindBuffer + u"window.kestrovaPieces=[];return 'kestrova:ok';})()"_s,
                   false).toString() != kOk)
        return false;
    for (qsizetype at = 0; at < value.size(); at += kWriteChunkUnits) {
        const QString piece = scriptLiteral(QStringView(value).mid(at, kWriteChunkUnits));
        if (runAndWait(u"window.kestrovaPieces.push("_s + piece + u");'kestrova:ok'"_s, false).toString() != kOk) {
            runAndWait(u"window.kestrovaPieces=null;'kestrova:ok'"_s, false);
            return false;
        }
    }
    return runAndWait(u"(function(){"_s + kFindBuffer
                          + u"e.value=window.kestrovaPieces.join('');window.kestrovaPieces=null;"
                            "return 'kestrova:ok';})()"_s,
                      false).toString() == kOk;
}

bool WebHost::readBuffer(QString& text)
{
    if (!readValue(u"(function(){"_s + kFindBuffer
                       + u"window.kestrovaValue=e.value;return window.kestrovaValue.length;})()"_s,
                   text))
        return false;
    text = upToFirstNul(text);
    return true;
}

// Runs `prepare`, which leaves a text in window.kestrovaValue of the program's script
// world and returns its length, and reads that text.
bool WebHost::readValue(const QString& prepare, QString& text)
{
    text.clear();
    const QVariant length = runAndWait(prepare, false);
    bool isNumber = false;
    const qsizetype total = length.toLongLong(&isNumber);
    if (!isNumber || length.typeId() == QMetaType::QString)
        return false;
    const bool complete = readUnits(total, false, text);
    runAndWait(u"window.kestrovaValue=null;'kestrova:ok'"_s, false);
    return complete;
}

bool WebHost::readResult(const QString& expression, QString& text)
{
    text.clear();
    const QVariant length = runAndWait(u"(function(){var v;try{v=("_s + expression
                                           + u");}catch(e){return 'kestrova:threw';}"
                                             "if(typeof v!=='string')return 'kestrova:not-text';"
                                             "window.kestrovaValue=v;return v.length;})()"_s,
                                       true);
    bool isNumber = false;
    const qsizetype total = length.toLongLong(&isNumber);
    if (!isNumber || length.typeId() == QMetaType::QString)
        return false;
    const bool complete = readUnits(total, true, text);
    runAndWait(u"window.kestrovaValue=null;'kestrova:ok'"_s, true);
    if (!complete)
        text.clear();
    return complete;
}

// Reads `total` UTF-16 units of the text in window.kestrovaValue, as the bytes of a
// Uint16Array: exact for every value, lone surrogates and NUL included, and with no
// text conversion on either side.
bool WebHost::readUnits(qsizetype total, bool mainWorld, QString& text)
{
    QString value(total, Qt::Uninitialized);
    for (qsizetype at = 0; at < total; at += kReadChunkUnits) {
        const qsizetype count = std::min(kReadChunkUnits, total - at);
        const QVariant piece = runAndWait(
            u"(function(){var v=window.kestrovaValue,s=%1,n=%2,a=new Uint16Array(n);"
            "for(var i=0;i<n;++i)a[i]=v.charCodeAt(s+i);return a.buffer;})()"_s.arg(at).arg(count),
            mainWorld);
        const QByteArray bytes = piece.toByteArray();
        if (piece.typeId() != QMetaType::QByteArray || bytes.size() != count * qsizetype(sizeof(char16_t)))
            return false;
        std::memcpy(value.data() + at, bytes.constData(), size_t(bytes.size()));
    }
    text = std::move(value);
    return true;
}

void WebHost::killRenderer()
{
    d->watch->killRenderer();
}

qint64 WebHost::rendererPid() const
{
    return d->watch->rendererPid();
}

void WebHost::print()
{
    d->printer->print();
}

void WebHost::preview()
{
    d->printer->preview();
}

bool WebHost::isPrinting() const
{
    return d->printer->isPrinting();
}

bool WebHost::printToPdf(const QString& filePath)
{
    return d->printer->printToPdf(filePath);
}

bool WebHost::printToPdf(const QString& filePath, const QPageLayout& layout)
{
    return d->printer->printToPdf(filePath, layout);
}

PagePrinter& WebHost::printer() const
{
    return *d->printer;
}
